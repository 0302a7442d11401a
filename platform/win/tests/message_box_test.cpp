/*
 * Checks what a message box answers when nobody can see it and when a presenter is installed. The
 * default button follows from the type flags, and MessageBox falls back to it, with a line on
 * standard error, if the presenter is absent or declines. The presenter is shared by the whole
 * process, so a test that sets one must clear it again.
 */
#include "platform/win/message_box.h"

#include <gtest/gtest.h>

TEST(MessageBox, UnseenBoxesGiveTheirDefaultButton) {
  struct Case {
    win::UINT type;
    int answer;
  } cases[] = {
      {win::MB_OK, win::IDOK},
      {win::MB_OKCANCEL | win::MB_ICONQUESTION, win::IDOK},
      {win::MB_YESNO | win::MB_DEFBUTTON2, win::IDNO},
      {win::MB_YESNOCANCEL | win::MB_DEFBUTTON3, win::IDCANCEL},
      {win::MB_RETRYCANCEL | win::MB_DEFBUTTON3, win::IDRETRY},  // no third button
      {win::MB_ABORTRETRYIGNORE | win::MB_DEFBUTTON2, win::IDRETRY},
  };
  for (const auto& c : cases) EXPECT_EQ(win::DefaultAnswer(c.type), c.answer) << c.type;
}

TEST(MessageBox, WithoutPresenterTheBoxIsOneLoggedLine) {
  testing::internal::CaptureStderr();
  int answer = win::MessageBox("Unknown Error Happen!\nApplication will be closed.", "DVR",
                               win::MB_OK | win::MB_ICONSTOP);
  // The line break in the text is written as a backslash and an n, which keeps the box on one
  // line; the brackets hold the answer given.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "message box \"DVR\": Unknown Error Happen!\\nApplication will be closed. [OK]\n");
  EXPECT_EQ(answer, win::IDOK);
}

TEST(MessageBox, PresenterAnswersOrDeclines) {
  std::optional<int> answer = win::IDNO;
  win::SetMessageBoxPresenter([&](std::string_view, std::string_view, win::UINT) { return answer; });
  EXPECT_EQ(win::MessageBox("Exit?", "", win::MB_YESNO), win::IDNO);
  // An empty optional means the presenter declines, so the box falls back to Yes, the first button
  // of MB_YESNO.
  answer.reset();
  testing::internal::CaptureStderr();
  EXPECT_EQ(win::MessageBox("Exit?", "", win::MB_YESNO), win::IDYES);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  // The lambda refers to the local variable answer, so it must be removed before the test returns.
  win::SetMessageBoxPresenter({});
}
