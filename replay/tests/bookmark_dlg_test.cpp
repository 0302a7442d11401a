// Bookmarks on the shared recording: a frame bookmarked (the question
// answered yes) is listed by the dialog of a later run of the window and a
// jump to it shows the same frame again; a second add of it is refused; a
// bookmark of a camera the user may not see gives skin text 61 and no jump;
// the time column sorts ascending, then descending.
#include <gtest/gtest.h>

#include <QHeaderView>

#include "common/bookmarks/bookmark_file.h"
#include "platform/facekit/skin_access.h"
#include "platform/win/message_box.h"
#include "replay/engine_adapter.h"
#include "replay/replay_login.h"
#include "replay/tests/replay_fixture.h"
#include "replay/ui/bookmark_dlg.h"
#include "replay/ui/replay_dlg.h"

namespace replay {
namespace {

namespace bm = dvr::bookmarks;
using testing::App;
using testing::TestBin;

class Bookmarks : public testing::PrivateRecordingTest {
 protected:
  void SetUp() override {
    testing::PrivateRecordingTest::SetUp();
    App();
    win::SetMessageBoxPresenter([this](std::string_view text, std::string_view, win::UINT type) {
      messages.emplace_back(text);
      return std::optional<int>(type == win::MB_YESNO ? answer : win::IDOK);
    });
  }
  void TearDown() override {
    win::SetMessageBoxPresenter({});
    testing::PrivateRecordingTest::TearDown();
  }
  std::unique_ptr<CReplayDlg> Make(const std::string& user = "admin") {
    ReplayOptions options;
    options.command.user = user;
    options.programFolder = TestBin();
    auto dialog = std::make_unique<CReplayDlg>(std::make_unique<CEngineAdapter>(), options);
    EXPECT_TRUE(dialog->StartUp());
    return dialog;
  }
  bool Said(int text) const {
    return std::find(messages.begin(), messages.end(), facekit::GetSkinText(text)) != messages.end();
  }
  static std::string Time(const recstore::tagSAVEPARAM& h) {
    char text[40];
    std::snprintf(text, sizeof text, "%02d %02d:%02d:%02d.%03d cam %d", h.time.wDay, h.time.wHour, h.time.wMinute,
                  h.time.wSecond, h.time.wMilliseconds, h.camera);
    return text;
  }
  std::vector<std::string> messages;
  int answer = win::IDYES;
};

TEST_F(Bookmarks, AddedListedAndJumpedToAfterARestart) {
  recstore::tagSAVEPARAM marked{};
  {
    auto main = Make();
    ASSERT_EQ(main->ReceiveJump("2026032823591001"), JumpResult::kShown);
    marked = main->display().GetSelectedFrame()->header;
    answer = win::IDNO;
    main->AddBookmark();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().rfind(facekit::GetSkinText(71) + " (cam =2,time=2026-3-28 23:59:10 ", 0), 0u)
        << messages.back();
    {
      CBookmarkDlg list(*main, main.get());
      EXPECT_EQ(list.list().topLevelItemCount(), 0);  // no said no
    }
    answer = win::IDYES;
    main->AddBookmark();
    main->AddBookmark();
    EXPECT_TRUE(Said(72)) << "the second add of the same frame";
  }
  auto main = Make();  // as after a restart of the program
  ASSERT_EQ(main->ReceiveJump("2026032900010000"), JumpResult::kShown);
  CBookmarkDlg dialog(*main, main.get());
  ASSERT_EQ(dialog.list().topLevelItemCount(), 1);
  QTreeWidgetItem* row = dialog.list().topLevelItem(0);
  EXPECT_EQ(row->text(0), "1");
  EXPECT_EQ(row->text(1), "2");
  EXPECT_TRUE(row->text(2).startsWith("2026-03-28 23:59:")) << row->text(2).toStdString();
  dialog.list().setCurrentItem(row);
  ASSERT_TRUE(dialog.JumpToBookmark()) << ::testing::PrintToString(messages);
  const ShownFrame* shown = main->display().GetSelectedFrame();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(Time(shown->header), Time(marked));
  EXPECT_EQ(main->selectedDay(), 28);
  EXPECT_EQ(main->currentCamera(), 1);
  EXPECT_EQ(main->timeline().selectedHour(), 23);
  EXPECT_TRUE(main->frameShown());

  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(dialog.grab().toImage().save(QString::fromStdString((folder / "replay-bookmarks.png").string())));
}

TEST_F(Bookmarks, ACameraTheUserMayNotSeeIsNotJumpedTo) {
  {
    auto main = Make();
    ASSERT_EQ(main->ReceiveJump("2026032823591001"), JumpResult::kShown);
    main->AddBookmark();
  }
  dvr::config::UserStore users = ReplayUserStore();
  std::vector<std::string> table;
  for (int i = 0; i < users.TotalUser(); ++i) table.push_back(users.Record(i).value_or(""));
  table.push_back("one," + dvr::config::ScramblePassword("pw") + ",0100000000000001,0");
  ASSERT_TRUE(users.WriteTable(table, 1));
  auto main = Make("one");
  ASSERT_EQ(main->ReceiveJump("2026032900010000"), JumpResult::kShown);
  CBookmarkDlg dialog(*main, main.get());
  ASSERT_EQ(dialog.list().topLevelItemCount(), 1);
  dialog.list().setCurrentItem(dialog.list().topLevelItem(0));
  EXPECT_FALSE(dialog.JumpToBookmark());
  EXPECT_TRUE(Said(61));
  EXPECT_EQ(main->currentCamera(), 0);
  EXPECT_EQ(main->selectedDay(), 29);
}

TEST_F(Bookmarks, TheTimeColumnSortsAscendingThenDescending) {
  auto main = Make();
  for (const char* jump : {"2026032900010000", "2026032823590002", "2026032900003003"}) {
    ASSERT_EQ(main->ReceiveJump(jump), JumpResult::kShown);
    main->AddBookmark();
  }
  CBookmarkDlg dialog(*main, main.get());
  ASSERT_EQ(dialog.list().topLevelItemCount(), 3) << ::testing::PrintToString(messages);
  auto column = [&](int c) {
    std::vector<std::string> texts;
    for (int i = 0; i < dialog.list().topLevelItemCount(); ++i) {
      texts.push_back(dialog.list().topLevelItem(i)->text(c).toStdString());
    }
    return texts;
  };
  const std::vector<std::string> added = column(2);
  dialog.list().header()->sectionClicked(2);
  std::vector<std::string> ascending = added;
  std::sort(ascending.begin(), ascending.end());
  EXPECT_EQ(column(2), ascending);
  EXPECT_TRUE(dialog.ascending());
  dialog.list().header()->sectionClicked(2);
  EXPECT_EQ(column(2), std::vector<std::string>(ascending.rbegin(), ascending.rend()));
  EXPECT_FALSE(dialog.ascending());
  EXPECT_EQ(column(1), (std::vector<std::string>{"1", "4", "3"}));  // the rows moved whole

  // A deletion writes the rows' order back.
  dialog.list().setCurrentItem(dialog.list().topLevelItem(0));
  dialog.DeleteSelected();
  CBookmarkDlg again(*main, main.get());
  ASSERT_EQ(again.list().topLevelItemCount(), 2);
  EXPECT_EQ(again.list().topLevelItem(0)->text(1), "4");
  EXPECT_EQ(again.list().topLevelItem(1)->text(1), "3");
}

}  // namespace
}  // namespace replay
