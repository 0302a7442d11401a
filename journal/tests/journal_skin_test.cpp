// The skin files the log viewer ships with: for every code the recorder and
// the network server write, each mode's file has the group that keeps it,
// its tree entry, its search choice, its hand-off flag and its columns with
// a kind for each; the lists' own columns; and the search dialogs' captions,
// none of which may fall back to its key or to ERR_DATA.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/eventlog/log_kinds.h"
#include "common/shell/tests/qt_test_app.h"
#include "journal/skin_file.h"

namespace journal {
namespace {

bool HasDefaultCaption(const std::vector<ColumnSpec>& columns) {
  return columns.empty() || std::any_of(columns.begin(), columns.end(), [](const ColumnSpec& c) {
           return c.caption.empty() || c.caption == "ERR_DATA";
         });
}

TEST(ShippedSkins, EveryCodeWrittenHasItsGroupEntryChoiceFlagAndColumns) {
  std::vector<int> written{201};
  for (int kind = 1; kind <= 8; ++kind) written.push_back(dvr::eventlog::FindLogKind(kind)->typeCode);
  for (int mode : {kLogMode, kEventMode}) {
    const CSkinFile skin(shell::testing::TestBin() / "skin", mode);
    ASSERT_EQ(skin.TreeGroupCount(), 2) << skin.file();
    for (int code : written) {
      const int group = code / 100;
      SCOPED_TRACE(skin.file().filename().string() + " " + std::to_string(code));
      const auto codes = skin.GroupTypeCodes(group);
      EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end());
      const auto entries = skin.GroupEntries(group);
      ASSERT_FALSE(entries.empty());
      EXPECT_EQ(SplitFields(entries[0])[0], std::to_string(group * 100));
      EXPECT_TRUE(std::any_of(entries.begin() + 1, entries.end(), [&](const std::string& e) {
        const auto fields = SplitFields(e);
        return fields[0] == std::to_string(code) && fields.size() >= 3;
      }));
      const std::string combo = "COMBO_" + std::to_string(group);
      bool choice = false;
      for (int k = 1; k <= skin.Int(combo, "Count"); ++k) {
        const auto fields = SplitFields(skin.Text(combo, "Data_" + std::to_string(k)));
        choice = choice || (fields[0] == std::to_string(code) && fields.size() == 3 && !fields[2].empty());
      }
      EXPECT_TRUE(choice);
      EXPECT_LE(code % 100, static_cast<int>(skin.PopupFlags(group).size()));
      const auto columns = skin.ItemColumns(code);
      EXPECT_FALSE(HasDefaultCaption(columns));
      EXPECT_EQ(skin.ColumnKinds(code).size(), columns.size());
    }
    EXPECT_FALSE(HasDefaultCaption(skin.ItemColumns(0)));
    EXPECT_FALSE(HasDefaultCaption(skin.GroupViewColumns()));
    // The log search fills three columns, the event search four.
    const auto search = skin.SearchColumns(mode == kEventMode);
    EXPECT_FALSE(HasDefaultCaption(search));
    EXPECT_EQ(search.size(), mode == kEventMode ? 4u : 3u);
    for (const char* key : {"DATA_1", "DATA_6"}) EXPECT_NE(skin.Text("LOGDATA_STRING", key), key);
    EXPECT_NE(skin.Text("SUB MENU", "Open"), "Open");
  }
  // The dialogs' captions, from the event mode's file in either mode.
  const CSkinFile captions(shell::testing::TestBin() / "skin", kEventMode);
  for (auto [section, key] : std::vector<std::pair<const char*, const char*>>{
           {"STATIC_LAB", "Typ log\xC3\xB3w  "}, {"STATIC_LAB", "Wzorzec"}, {"BUTTON", "Szukaj"},
           {"BUTTON", "Data"}, {"SEARCH", "LAB_EVENT"}, {"SEARCH", "CHK_IP_ADDRESS"},
           {"SEARCH", "CHK_CAMERA"}, {"SEARCH", "CHK_TIME"}, {"SEARCH", "BTN_SEARCH"},
           {"SEARCH", "BTN_STOP"}, {"SEARCH", "BTN_CLOSE"}})
    EXPECT_NE(captions.Text(section, key), key) << section << " " << key;
}

}  // namespace
}  // namespace journal
