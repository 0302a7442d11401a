// The status list as the jobs fill it: engine notices turned into rows, and
// the skinned list following the row kinds.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "archiver/app/job_rows.h"
#include "archiver/app/status_list.h"
#include "common/shell/tests/qt_test_app.h"
#include "platform/win/tests/temp_root.h"

namespace archiver {
namespace {

// The last four pairs pin codes without a text: 0, and 4, 36 and 42, which come right after the
// mapped 3, 35 and 41. Each gives text 0.
TEST(JobRows, StatusCodesNameTheirSkinTexts) {
  const std::pair<int, int> cases[] = {{3, 7}, {21, 11}, {22, 12}, {23, 13}, {31, 14}, {32, 15},
                                       {34, 17}, {35, 18}, {41, 19}, {1, 5},  {33, 16}, {0, 0},
                                       {4, 0},  {36, 0},  {42, 0}};
  for (const auto& [code, text] : cases) EXPECT_EQ(StatusCodeText(code), text) << code;
}

// One CProgressRows runs through all the cases, so their order matters: the expected kind depends
// on the notice before. A new minute gives kind 0 with no camera text, a second notice in the same
// minute kind 1 with the camera counted from one, so camera 2 reads Kam=03. The fourth case keeps
// 10:06 but moves from the 25th to the 26th and still opens a row, so the date counts as well.
TEST(JobRows, ProgressMakesOneRowAMinute) {
  CProgressRows progress;
  struct Case {
    win::SYSTEMTIME saved;
    int camera;
    int kind;
    const char* first;
    const char* second;
  } cases[] = {
      {{2026, 10, 0, 25, 10, 5, 1, 40}, 0, 0, "2026-10-25 10:05:01 040", ""},
      {{2026, 10, 0, 25, 10, 5, 59, 999}, 2, 1, "2026-10-25 10:05:59 999", "Kam=03"},
      {{2026, 10, 0, 25, 10, 6, 0, 0}, 2, 0, "2026-10-25 10:06:00 000", ""},
      {{2026, 10, 0, 26, 10, 6, 0, 0}, 31, 0, "2026-10-26 10:06:00 000", ""},
      {{2026, 10, 0, 26, 10, 6, 3, 0}, 31, 1, "2026-10-26 10:06:03 000", "Kam=32"},
  };
  for (const Case& c : cases) {
    const JobRow row = progress.Next(c.saved, c.camera);
    EXPECT_EQ(row.kind, c.kind) << c.first;
    EXPECT_EQ(row.first, c.first);
    EXPECT_EQ(row.second, c.second);
  }
}

// Kind 3 empties the list and shows its second text while logging the first, kind 0 appends, and
// kinds 1 and 2 rewrite the last row. An empty second text leaves that column alone, which is why
// a3 keeps Kam=01. Kind 7 changes nothing.
TEST(JobRows, TheListFollowsTheRowKinds) {
  // Qt needs its application object before the first widget is built.
  shell::testing::App();
  TempRoot root("status-list");
  QWidget parent;
  CStatusList list(root.path() / "Backup_Manual.Wri");
  list.Create(&parent, QImage());
  // Kind 1 rewrites the last row, and an empty list has none, so no row may appear.
  list.AddRow(1, "nothing to change");
  EXPECT_EQ(list.topLevelItemCount(), 0);
  struct Step {
    int kind;
    const char *first, *second;
    std::vector<std::pair<const char*, const char*>> rows;
  } steps[] = {
      {3, "logged start", "Backup started", {{"Backup started", ""}}},
      {0, "a", "", {{"Backup started", ""}, {"a", ""}}},
      {1, "a2", "Kam=01", {{"Backup started", ""}, {"a2", "Kam=01"}}},
      {1, "a3", "", {{"Backup started", ""}, {"a3", "Kam=01"}}},
      {2, "b", "", {{"Backup started", ""}, {"b", "Kam=01"}}},
      {7, "ignored", "", {{"Backup started", ""}, {"b", "Kam=01"}}},
      {3, "again", "shown", {{"shown", ""}}},
  };
  for (const Step& s : steps) {
    list.AddRow(s.kind, s.first, s.second);
    std::vector<std::pair<std::string, std::string>> shown, wanted;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
      shown.push_back({list.topLevelItem(i)->text(0).toStdString(), list.topLevelItem(i)->text(1).toStdString()});
    // Copied into strings, since pairs of const char* would compare addresses and not text.
    for (const auto& [a, b] : s.rows) wanted.push_back({a, b});
    EXPECT_EQ(shown, wanted) << s.first;
    EXPECT_EQ(list.currentItem(), list.topLevelItem(list.topLevelItemCount() - 1)) << s.first;
  }
  // The list is still alive here, so its rows must have reached the file without waiting for its
  // destructor.
  std::ifstream file(root.path() / "Backup_Manual.Wri");
  std::stringstream text;
  text << file.rdbuf();
  for (const char* logged : {"[logged start]", "[a]", "[b]", "[again]"})
    EXPECT_NE(text.str().find(logged), std::string::npos) << logged;
  // Searched without brackets, so that the text fails the test wherever it turns up in the log.
  for (const char* notLogged : {"a2", "a3", "ignored", "shown", "nothing"})
    EXPECT_EQ(text.str().find(notLogged), std::string::npos) << notLogged;
}

}  // namespace
}  // namespace archiver
