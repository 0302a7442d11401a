/*
 * Pins down what other readers of the log rely on: the byte layout of a record, the table of kinds
 * and the form of backup names. Records are checked through raw offsets rather than members, so a
 * moved field fails even if writer and reader moved together. The other tests compare fixed tables
 * with the lookup and name functions, including inputs just outside the valid range.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/eventlog/backup_names.h"
#include "common/eventlog/log_kinds.h"
#include "common/eventlog/log_record.h"

namespace dvr::eventlog {

namespace {

// Copying with memcpy reads a value at any offset without breaking alignment or aliasing rules.
template <typename T>
T At(const tagLOGRECORD& r, size_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const char*>(&r) + offset, sizeof value);
  return value;
}

TEST(LogRecordTest, FieldsLieAtTheirOffsetsAndTheTextIsCut) {
  win::SYSTEMTIME t{2007, 12, 1, 3, 6, 58, 7, 123};
  // 400 characters are more than the field holds, so 299 must remain and byte 403 must stay zero.
  std::string longText(400, 'x');
  tagLOGRECORD r = MakeLogRecord(103, 0x8, 5, t, kRecorderOrigin, longText);
  EXPECT_EQ(At<uint32_t>(r, 52), 0x8u);
  EXPECT_EQ(At<int32_t>(r, 56), 5);
  EXPECT_EQ(At<int32_t>(r, 60), 103);
  EXPECT_EQ(At<uint16_t>(r, 64), 2007);
  // The time starts at 64 with two-byte fields: year 64, month 66, day of week 68, day 70.
  EXPECT_EQ(At<uint16_t>(r, 70), 3);   // day
  EXPECT_EQ(At<uint16_t>(r, 78), 123); // milliseconds
  EXPECT_EQ(At<uint32_t>(r, 80), 2u);
  EXPECT_EQ(FieldText(r.text, sizeof r.text).size(), 299u);
  const auto* bytes = reinterpret_cast<const unsigned char*>(&r);
  // Bytes 0 to 51 are siteKey and source, and 84 to 103 are site; MakeLogRecord takes no values
  // for them.
  for (size_t i = 0; i < 52; ++i) EXPECT_EQ(bytes[i], 0) << i;
  for (size_t i = 84; i < 104; ++i) EXPECT_EQ(bytes[i], 0) << i;
  EXPECT_EQ(bytes[403], 0);
  EXPECT_TRUE(IsPlausibleRecord(r));
  EXPECT_FALSE(IsPlausibleRecord(MakeLogHeader()));
  EXPECT_EQ(At<uint32_t>(MakeLogHeader(), 0), 1u);
}

TEST(LogKindsTest, KindsMapToCodesTitlesAndSwitches) {
  struct Row { int kind; int code; const char* title; dvr::config::LogKindSlot option; };
  using namespace dvr::config;
  // Written out again instead of taken from the source table, so an accidental change there shows
  // up here.
  const Row rows[] = {{1, 101, "SYSTEM", LOG_SYSTEM}, {2, 102, "SENSOR", LOG_SENSOR},
                      {3, 103, "MOTION", LOG_MOTION}, {4, 104, "USER", LOG_USER},
                      {5, 106, "DISK", LOG_DISK},     {6, 105, "LOSS", LOG_LOSS},
                      {7, 107, "ETC", LOG_OTHER},     {8, 102, "RELAY", LOG_SENSOR}};
  for (const auto& row : rows) {
    const tagLOG_KIND* k = FindLogKind(row.kind);
    ASSERT_TRUE(k) << row.kind;
    EXPECT_EQ(k->typeCode, row.code);
    EXPECT_STREQ(k->title, row.title);
    EXPECT_EQ(k->option, row.option);
  }
  EXPECT_FALSE(FindLogKind(0));
  EXPECT_FALSE(FindLogKind(9));
}

TEST(BackupNamesTest, OnlyTheLogsOwnBackupNamesMatch) {
  win::SYSTEMTIME t{2007, 12, 1, 3, 6, 58, 7, 0};
  EXPECT_EQ(LogBackupName(LogBaseName("RecorderLog.dat"), t), "RecorderLog20071203 065807.bak");
  EXPECT_EQ(LogBaseName("EVENTS"), "EVENTS");
  // The base ends at the first dot, not the last.
  EXPECT_EQ(LogBaseName("a.b.c"), "a");
  struct Case { const char* name; bool match; };
  // Letter case is ignored, but the stamp needs eight digits, a space and six digits, with nothing
  // before the base or after ".bak".
  const Case cases[] = {{"RecorderLog20071203 065807.bak", true},
                        {"recorderlog20071203 065807.BAK", true},
                        {"RecorderLog.bak", false},
                        {"RecorderLogistics.bak", false},
                        {"RecorderLog20071203065807.bak", false},
                        {"RecorderLog2007120x 065807.bak", false},
                        {"RecorderLog20071203 065807.bak.old", false},
                        {"XRecorderLog20071203 065807.bak", false}};
  for (const auto& c : cases) EXPECT_EQ(IsLogBackupName(c.name, "RecorderLog"), c.match) << c.name;
  // A name starting with a dot has an empty base: still only stamped names.
  EXPECT_TRUE(IsLogBackupName("20071203 065807.bak", ""));
  EXPECT_FALSE(IsLogBackupName("other.bak", ""));
}

}  // namespace

}  // namespace dvr::eventlog
