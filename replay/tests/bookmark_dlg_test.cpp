// Bookmarks on the shared recording: a frame bookmarked (the question
// answered yes) is listed by the dialog of a later run of the window and a
// jump to it shows the same frame again; a second add of it is refused; a
// bookmark of a camera the user may not see gives skin text 61 and no jump;
// the time column sorts ascending, then descending.
#include <gtest/gtest.h>

#include <QHeaderView>

#include "replay/tests/recorded_window.h"
#include "replay/ui/bookmark_dlg.h"

namespace replay {
namespace {


class Bookmarks : public testing::RecordedWindowTest {
 protected:
  static std::string Time(const recstore::tagSAVEPARAM& h) {
    char text[40];
    std::snprintf(text, sizeof text, "%02d %02d:%02d:%02d.%03d cam %d", h.time.wDay, h.time.wHour, h.time.wMinute,
                  h.time.wSecond, h.time.wMilliseconds, h.camera);
    return text;
  }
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

  EXPECT_TRUE(dialog.grab().toImage().save(QString::fromStdString((Artefacts() / "replay-bookmarks.png").string())));
}

TEST_F(Bookmarks, ACameraTheUserMayNotSeeIsNotJumpedTo) {
  {
    auto main = Make();
    ASSERT_EQ(main->ReceiveJump("2026032823591001"), JumpResult::kShown);
    main->AddBookmark();
  }
  AddCameraZeroUser();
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
