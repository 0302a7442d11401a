// The TEXT panel's rows turned into search parameters and a query, the item
// lists of a device type, and the device type of an all-camera search.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/win/tests/temp_root.h"
#include "sifter/text_query.h"

namespace sifter {
namespace {

// The shift binds before the or, so the low 16 bits hold index 3 and the kind sits above them,
// giving 0x20003.
constexpr uint32_t kNumberItem = 3 | kKindRange << 16;  // an item taking a value and a range end

TEST(TextQuery, RowsBecomeParameters) {
  struct Case {
    const char* name;
    // The fields in order are the item data, the range box, the typed value and the typed range
    // end.
    ConditionRow row;
    int item;
    const char* value;
    // 2 marks the value as the lower end of a range and is expected only with the box ticked and a
    // value typed; otherwise it stays 0.
    int valueOperator;
    const char* rangeEnd;
    int rangeOperator;
  } cases[] = {
      {"value only", {kNumberItem, false, "12", ""}, 3, "12", 0, "", 0},
      {"range end only", {kNumberItem, true, "", "20"}, 3, "", 0, "20", 4},
      {"value and range end", {kNumberItem, true, "5", "20"}, 3, "5", 2, "20", 4},
      {"the box with a value only", {kNumberItem, true, "5", ""}, 3, "5", 2, "", 0},
      {"a range end without the box", {kNumberItem, false, "5", "20"}, 3, "5", 0, "", 0},
      {"nothing typed", {kNumberItem, true, "", ""}, 3, "", 0, "", 0},
      {"[No Select]", {kNoSelectData, true, "5", "20"}, -2, "", 0, "", 0},
      {"Full Text Search", {kFullTextData, false, "TOTAL", ""}, -1, "TOTAL", 0, "", 0},
  };
  for (const Case& c : cases) {
    const _tagSEARCHPARAM p = ParamOfRow(c.row);
    EXPECT_EQ(p.item, c.item) << c.name;
    // The string comparison reads up to the terminator, so it also relies on the field being
    // terminated.
    EXPECT_STREQ(p.value, c.value) << c.name;
    EXPECT_EQ(p.valueOperator, c.valueOperator) << c.name;
    EXPECT_STREQ(p.rangeEnd, c.rangeEnd) << c.name;
    EXPECT_EQ(p.rangeOperator, c.rangeOperator) << c.name;
  }
  // Typed values fit the 50-byte fields: 49 characters and the terminator.
  const _tagSEARCHPARAM p = ParamOfRow({kNumberItem, true, std::string(60, 'v'), std::string(49, 'r')});
  // 60 typed characters are cut to 49, while the range end of exactly 49 below comes through
  // whole.
  EXPECT_EQ(std::strlen(p.value), 49u);
  EXPECT_EQ(std::string(p.rangeEnd), std::string(49, 'r'));
  // The offsets pin the byte layout: a 4-byte item and 50 bytes of value end at 54, then one
  // operator byte and 50 bytes of range end reach 105. Padding between these fields would break
  // both checks.
  EXPECT_EQ(offsetof(_tagSEARCHPARAM, valueOperator), 54u);
  EXPECT_EQ(offsetof(_tagSEARCHPARAM, rangeOperator), 105u);
}

TEST(TextQuery, ParametersBecomeRecordKitConditions) {
  std::array<_tagSEARCHPARAM, kTextConditions> params{};
  params[0] = ParamOfRow({kNumberItem, false, "12", ""});   // exactly 12
  params[1] = ParamOfRow({kFullTextData, false, "x' OR '1'='1", ""});
  params[2] = ParamOfRow({kNoSelectData, false, "", ""});
  // The [No Select] row yields nothing, so three rows give two conditions and the full text one
  // moves up to position 1.
  const std::vector<recordkit::_tagSEARCHPARAM> kit = RecordKitParams(params);
  ASSERT_EQ(kit.size(), 2u);
  EXPECT_EQ(kit[0].index, 3);
  EXPECT_STREQ(kit[0].value1, "12");
  // A value without the range box is handed on as both ends of the range, 12 to 12, which is how
  // an exact match is expressed.
  EXPECT_STREQ(kit[0].value2, "12");
  EXPECT_EQ(kit[1].index, -1);
  EXPECT_STREQ(kit[1].text, "x' OR '1'='1");
  params[0] = ParamOfRow({kNumberItem, true, "5", ""});  // from 5 on
  // With the box ticked and no range end typed the upper end stays empty, which leaves the range
  // open.
  EXPECT_STREQ(RecordKitParams(params)[0].value2, "");
  params[1] = ParamOfRow({kFullTextData, false, "", ""});  // full text with nothing typed: no condition
  EXPECT_EQ(RecordKitParams(params).size(), 1u);
}

class TextQueryFiles : public ::testing::Test {
 protected:
  // The parent folder is made first because an output stream does not create folders. The stream
  // is a temporary, so the file is closed and complete when the statement ends.
  void Write(const std::string& name, const std::string& text) {
    std::filesystem::create_directories((root.path() / name).parent_path());
    std::ofstream(root.path() / name) << text;
  }
  TempRoot root{"dvr-sifter-query"};
};

TEST_F(TextQueryFiles, ItemListsFollowTheDeviceType) {
  Write("DV/devtype5.ini", "[ITEM_SEARCH]\nLEN=2\nDATA1=Total,2,TOTAL\nDATA2=Cashier,1,CASHIER\n");
  // Type 1 gets a valid file with an item, so its short list below comes from the rule on the type
  // and not from missing definitions.
  Write("DV/devtype1.ini", "[ITEM_SEARCH]\nLEN=1\nDATA1=Total,2,TOTAL\n");
  recordkit::CRecordKitExt kit(root.path() / "DV");
  const auto names = [&](int type) {
    std::vector<std::pair<std::string, uint32_t>> out;
    for (const ItemEntry& e : ItemEntries(kit, type, "[No Select]", "Full Text Search")) out.emplace_back(e.name, e.data);
    return out;
  };
  using Entries = std::vector<std::pair<std::string, uint32_t>>;
  // The data is the index with the kind in the upper bits: Total is index 0 of kind 2, so 0x20000,
  // and Cashier is index 1 of kind 1, so 0x10001. Full text is 254 with kind 1, hence 0x100FE.
  EXPECT_EQ(names(5), (Entries{{"[No Select]", 255}, {"Full Text Search", 0x100FE}, {"Total", 0x20000}, {"Cashier", 0x10001}}));
  EXPECT_EQ(names(1), (Entries{{"[No Select]", 255}}));   // types 0 and 1: no conditions
  EXPECT_EQ(names(-1), (Entries{{"[No Select]", 255}}));  // a camera bound to no device
  EXPECT_EQ(names(7), (Entries{{"[No Select]", 255}, {"Full Text Search", 0x100FE}}));  // no file
}

TEST_F(TextQueryFiles, BuildQueryNeedsTheDefinitionsAndTakesTheSpanAsText) {
  Write("DV/devtype5.ini", "[ITEM_SEARCH]\nLEN=1\nDATA1=Total,2,TOTAL\n");
  Write("DV/recordkit.ini", "[DATABASE]\nCONNECTION=Provider=SQLite;Initial Catalog=postext\n");
  recordkit::CRecordKitExt kit(root.path() / "DV");
  // The third field is the day of the week, left at 0 because the time text does not use it. The
  // milliseconds are given to show that they are dropped.
  const win::SYSTEMTIME start{2026, 3, 0, 28, 9, 5, 7, 123}, end{2026, 3, 0, 28, 23, 59, 59, 999};
  const std::array<ConditionRow, kTextConditions> rows{
      ConditionRow{kFullTextData, false, "TOTAL", ""}, ConditionRow{}, ConditionRow{}};
  std::string connection;
  TextQuery query;
  ASSERT_TRUE(BuildQuery(kit, 5, kAllCameras, start, end, rows, connection, query));
  EXPECT_EQ(connection, "Provider=SQLite;Initial Catalog=postext");
  // Single digits are padded with zeros, so 9:05:07 becomes 090507 and the text always has the
  // same width.
  EXPECT_EQ(query.start, "20260328090507");
  EXPECT_EQ(query.end, "20260328235959");
  EXPECT_EQ(query.camera, kAllCameras);
  EXPECT_EQ(query.params[0].item, -1);
  // A row left at its defaults counts as no condition.
  EXPECT_EQ(query.params[1].item, -2);
  // The typed value is a bound value, never part of the statement.
  recordkit::SelectStatement statement;
  ASSERT_TRUE(QueryPage(kit, query, {}, statement));
  EXPECT_EQ(statement.sql.find("TOTAL"), std::string::npos) << statement.sql;
  EXPECT_EQ(statement.sql.find("f_cam ="), std::string::npos) << "every camera";

  // Type 6 has no file here, so loading the definitions fails before a query is built.
  EXPECT_FALSE(BuildQuery(kit, 6, 0, start, end, rows, connection, query)) << "no definitions of type 6";
  EXPECT_FALSE(BuildQuery(kit, -1, 0, start, end, rows, connection, query)) << "a camera bound to no device";
}

TEST_F(TextQueryFiles, AllCameraDeviceTypeFromDevmap) {
  struct Case {
    const char* devmap;
    // Only LEN=1 yields a type: a map with TYPE1 missing then gives the default 0, while two types
    // or none give -1.
    int type;
  } cases[] = {{nullptr, -1},
               {"[TYPES]\nLEN=1\nTYPE1=5\n", 5},
               {"[TYPES]\nLEN=1\n", 0},
               {"[TYPES]\nLEN=2\nTYPE1=5\nTYPE2=6\n", -1},
               {"[TYPES]\nLEN=0\nTYPE1=5\n", -1}};
  for (const Case& c : cases) {
    // Each case must start without the map of the case before. Removing a file that is not there
    // only returns false.
    std::filesystem::remove(root.path() / "devmap.ini");
    if (c.devmap) Write("devmap.ini", c.devmap);
    EXPECT_EQ(AllCameraDeviceType(root.path()), c.type) << (c.devmap ? c.devmap : "no file");
    EXPECT_EQ(DeviceTypeOfCamera(kAllCameras, root.path()), c.type);
  }
}

}  // namespace
}  // namespace sifter
