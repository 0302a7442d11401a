// The window over a small skin file: which groups and types the tree shows
// in each mode (log mode filters by the access text), the hand-off image of
// a type by its own code, when a group's data file is read, and a skin
// without groups.
#include <gtest/gtest.h>

#include <QTreeWidget>
#include <fstream>

#include "common/shell/tests/qt_test_app.h"
#include "journal/main_frame.h"
#include "platform/win/tests/temp_root.h"

namespace journal {
namespace {

namespace fs = std::filesystem;
using dvr::eventlog::MakeLogHeader;
using dvr::eventlog::MakeLogRecord;
using dvr::eventlog::tagLOGRECORD;

// Builds the real main window over a skin and log files written to a temporary folder, then checks
// what selecting codes does. The skin must be on disk before the window is built; the window works
// on the document itself, so the document's counts show what a selection loaded. In each LOGDATA
// section Data_1 is the group's own entry, so Count=3 gives two types. Data_n of POPUP_1 is the
// flag of code 100+n: 101 has 1, 105 has 0.
constexpr const char* kSkin = R"([TREE_DATA]
Count=2
[LOGDATA_1]
Count=3
Data_1=100,Recorder log
Data_2=101,-a,System,the system
Data_3=105,-u,Video loss,the cameras
[LOGDATA_2]
Count=2
Data_1=200,Setting log
Data_2=201,-u,Setting changes,the settings
[BUFFER_1]
Count=2
Data_1=101
Data_2=105
[BUFFER_2]
Count=1
Data_1=201
[POPUP_1]
Count=5
Data_1=1
Data_5=0
[COLUM_DATA_105]
Count=1
Colum_1=L,190,Time
[COLUM_INFO_105]
Count=1
Colum_1=4
)";

class Frame : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget is made.
  void SetUp() override { shell::testing::App(); }
  void WriteSkin(const std::string& text, int mode) {
    // The name must be the one CSkinFile picks for the mode. The temporary stream closes at the
    // end of the statement, so the text is on disk before anything reads it.
    std::ofstream(root_.path() / (mode == kLogMode ? "DvrLog.ini" : "DvrEvent.ini")) << text;
  }
  // Writes the header, itself a tagLOGRECORD, then one record for each type in the given order. An
  // existing file of that name is replaced, which lets a test change a log while the window is
  // open.
  fs::path WriteLog(const std::string& name, const std::vector<int32_t>& types) {
    const fs::path file = root_.path() / name;
    std::ofstream out(file, std::ios::binary);
    const tagLOGRECORD header = MakeLogHeader();
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    for (int32_t type : types) {
      const tagLOGRECORD r = MakeLogRecord(type, 1, 0, win::MakeSystemTime(2007, 6, 20, 15, 48), 2, "x");
      out.write(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return file;
  }
  // Flattens the tree depth first, each parent ahead of its children. The iterator takes only a
  // non-const tree, hence the cast; nothing is changed.
  static QStringList Tree(const QTreeWidget* tree) {
    QStringList shown;
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) shown << (*it)->text(0);
    return shown;
  }

  TempRoot root_{"journal-frame"};
};

TEST_F(Frame, TheTreeShowsTheSkinsGroupsAndTypesByMode) {
  for (int mode : {kLogMode, kEventMode}) {
    WriteSkin(kSkin, mode);
    CJournalDoc doc(CSkinFile(root_.path(), mode), AccessText(std::nullopt));
    CMainFrame frame(doc, {}, root_.path());
    if (mode == kLogMode) {
      EXPECT_EQ(Tree(frame.tree()),
                (QStringList{"LOG DATA", "Recorder log", "Video loss", "Setting log", "Setting changes"}));
    } else {
      EXPECT_EQ(Tree(frame.tree()), (QStringList{"EVENT DATA", "Recorder log", "System", "Video loss",
                                                 "Setting log", "Setting changes"}));
    }
    // Video loss (sub-number 5, flag 0) never takes the flag of the first
    // type (1), whichever child it is.
    EXPECT_EQ(frame.HandOffFlag(105), 0);
    // Asked in log mode too, where the filter -a keeps 101 out of the tree, so the flag cannot
    // depend on the item being shown.
    EXPECT_EQ(frame.HandOffFlag(101), 1);
    EXPECT_EQ(frame.HandOffFlag(199), 0);
    EXPECT_EQ(frame.HandOffFlag(1105), 0);
    const auto items = frame.tree()->findItems("Video loss", Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items[0]->toolTip(0).isEmpty()) << mode;
  }
}

TEST_F(Frame, AGroupsFileIsReadWhenTheSelectionMovesToThatGroup) {
  WriteSkin(kSkin, kEventMode);
  const CSkinFile skin(root_.path(), kEventMode);
  const fs::path recorder = WriteLog("recorder.dat", {101, 105, 101});
  // The path goes into the skin file on disk, where the document finds it, as each read is made
  // afresh.
  skin.SetGroupDataFile(false, 1, recorder.string());
  skin.SetGroupDataFile(false, 2, WriteLog("settings.dat", {201, 101}).string());
  CJournalDoc doc(skin, AccessText(std::nullopt));
  CMainFrame frame(doc, {}, root_.path());
  ASSERT_TRUE(frame.SelectCode(101));
  EXPECT_EQ(doc.RecordCount(101), 2);
  WriteLog("recorder.dat", {105});
  ASSERT_TRUE(frame.SelectCode(105));  // the same group: not read again
  EXPECT_EQ(doc.RecordCount(101), 2);
  // Both versions of the file hold one 105 record, so only the count of 101 above tells the old
  // content from the new.
  EXPECT_EQ(frame.list()->topLevelItemCount(), 1);
  ASSERT_TRUE(frame.SelectCode(201));
  EXPECT_EQ(doc.RecordCount(201), 1);
  EXPECT_EQ(doc.RecordCount(101), 0);  // not a code of group 2
  ASSERT_TRUE(frame.SelectCode(105));
  EXPECT_EQ(doc.RecordCount(105), 1);
  EXPECT_EQ(doc.RecordCount(101), 0);
}

TEST_F(Frame, ASkinWithoutGroupsShowsOnlyTheRoot) {
  WriteSkin("[TREE_DATA]\nCount=0\n", kLogMode);
  CJournalDoc doc(CSkinFile(root_.path(), kLogMode), AccessText(std::nullopt));
  CMainFrame frame(doc, {}, root_.path());
  EXPECT_EQ(Tree(frame.tree()), QStringList{"LOG DATA"});
  ASSERT_TRUE(frame.SelectCode(0));
  EXPECT_EQ(frame.list()->topLevelItemCount(), 0);
  EXPECT_EQ(frame.pageEnables(), PageEnables{});
}

}  // namespace
}  // namespace journal
