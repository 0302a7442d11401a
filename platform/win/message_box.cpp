/*
 * Offers each box to the installed presenter, if there is one, and otherwise answers it from the
 * type bits and logs it. The low four bits choose a list of buttons, and bits 8 to 11 choose the
 * default by its position in that list.
 */
#include "platform/win/message_box.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace win {
namespace {

std::mutex g_mutex;
MessageBoxPresenter g_presenter;

std::vector<int> Buttons(UINT type) {
  switch (type & 0xF) {
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    default: return {IDOK};
  }
}

const char* AnswerName(int answer) {
  static const char* const names[] = {"", "OK", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No"};
  return answer >= IDOK && answer <= IDNO ? names[answer] : "?";
}

// One line: breaks inside the text are written as "\n".
std::string OneLine(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c != '\r')
      out += c;
  }
  return out;
}

}  // namespace

int DefaultAnswer(UINT type) {
  std::vector<int> buttons = Buttons(type);
  // MB_YESNO | MB_DEFBUTTON2 is 0x104: index 1 gives IDNO. With MB_DEFBUTTON3 the index 2 is past
  // the two buttons, so the first is taken.
  size_t index = (type >> 8) & 0xF;
  return index < buttons.size() ? buttons[index] : buttons[0];
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
  std::lock_guard lock(g_mutex);
  g_presenter = std::move(presenter);
}

int MessageBox(std::string_view text, std::string_view caption, UINT type) {
  MessageBoxPresenter presenter;
  {
    // The presenter is copied here and called without the lock, so it may itself open a box or
    // replace the presenter without a deadlock.
    std::lock_guard lock(g_mutex);
    presenter = g_presenter;
  }
  if (presenter)
    if (auto answer = presenter(text, caption, type)) return *answer;
  int answer = DefaultAnswer(type);
  std::string line = "message box \"" + OneLine(caption) + "\": " + OneLine(text) +
                     " [" + AnswerName(answer) + "]\n";
  std::fputs(line.c_str(), stderr);
  return answer;
}

}  // namespace win
