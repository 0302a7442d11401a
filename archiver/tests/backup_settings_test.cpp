/*
 * Each settings test writes a small profile file into a temporary folder, has CBackupSettings read
 * it, and compares the parsed schedule and general values with what the text should give. Saving
 * is checked the other way round: positions are stored through one object, then read back with raw
 * profile calls and through a second object. The time helpers are static and need no file.
 */
#include "archiver/backup_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "platform/win/profile.h"
#include "platform/win/tests/temp_root.h"

namespace archiver {
namespace {

struct FlagCase {
  const char* text;
  std::vector<int> set;
};

// Turns a flag array into the ascending list of indexes that are non-zero, so {0,1,0,1} becomes
// {1,3} and a failed comparison prints positions.
std::vector<int> SetFlags(const int* flags, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i)
    if (flags[i]) out.push_back(i);
  return out;
}

class BackupSettingsTest : public ::testing::Test {
 protected:
  // The unnamed stream is closed at the end of the statement, so the text is on disk before a Load
  // that follows; an earlier file is overwritten.
  void Write(const std::string& text) { std::ofstream(file_) << text; }
  TempRoot root_{"archiver"};
  // Built from root_, so it must stay declared after it: members are initialised in declaration
  // order.
  std::filesystem::path file_ = root_.path() / "halvane.dat";
};

TEST_F(BackupSettingsTest, WeekdayAndCameraListsSetOnlyTheirRange) {
  // Numbers outside the range are dropped, while an item with no leading digits counts as 0:
  // "2x,," sets 2 from "2x" and 0 from an empty item.
  const FlagCase weeks[] = {{"1,3,5", {1, 3, 5}}, {"7", {7}}, {"-1,9", {}}, {"", {}}, {"2x,,", {0, 2}}};
  const FlagCase cameras[] = {{"0,,31", {0, 31}}, {"32,5", {5}}, {"abc", {0}}};
  std::string text = "[BACKUP]\nLEN=5\n";
  // Keys count from 1 and schedule() from 0, so WEEK1 ends up in schedule()[0].
  for (int i = 0; i < 5; ++i) text += "WEEK" + std::to_string(i + 1) + "=" + weeks[i].text + "\n";
  for (int i = 0; i < 3; ++i)
    text += "CAMERA" + std::to_string(i + 1) + "=" + cameras[i].text + "\n";
  Write(text);
  CBackupSettings settings(file_);
  ASSERT_TRUE(settings.Load());
  ASSERT_EQ(settings.schedule().size(), 5u);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(SetFlags(settings.schedule()[i].weekdays.data(), kWeekdayFlags), weeks[i].set)
        << weeks[i].text;
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(SetFlags(settings.schedule()[i].cameras.data(), kBackupCameras), cameras[i].set)
        << cameras[i].text;
}

TEST_F(BackupSettingsTest, EntryValuesAndDefaults) {
  Write(
      "[BACKUP]\nLEN=2\nTIME1=2,30\nPATH1=E:\\Backups\nBACKUP_METHOD1=1\nBACKUP_FOLDER_SIZE1=100\n"
      "TIME2=7\nBACKUP_LASTPOS1=4102444800\nBACKUP_LASTPOS_TOTAL=99\n"
      "[General_Setup]\nSTARTUP=1\nOVERWRITE=1\n");
  CBackupSettings settings(file_);
  settings.Load();
  ASSERT_EQ(settings.schedule().size(), 2u);
  const tagBACKUP_SCHEDULE& a = settings.schedule()[0];
  EXPECT_EQ(a.number, 1);
  EXPECT_TRUE(a.hasStart);
  EXPECT_EQ(a.hour, 2);
  EXPECT_EQ(a.minute, 30);
  EXPECT_EQ(a.root, "E:\\Backups");
  EXPECT_EQ(a.method, kMethodDatabase);
  EXPECT_EQ(a.folderSizeMB, 100);
  EXPECT_EQ(a.resume, 4102444800);  // 2100: past 32 bits
  EXPECT_EQ(a.active, 1);
  // The text gives no end date, and the entry is expected to carry today's.
  const win::SYSTEMTIME today = win::GetLocalTime();
  EXPECT_EQ(a.endYear, today.wYear);
  EXPECT_EQ(a.endDay, today.wDay);
  const tagBACKUP_SCHEDULE& b = settings.schedule()[1];
  EXPECT_FALSE(b.hasStart);  // "7" gives no minute: the entry never starts
  EXPECT_EQ(b.folderSizeMB, 640);
  EXPECT_EQ(b.resume, 0);
  EXPECT_EQ(settings.totalResume, 99);
  EXPECT_EQ(settings.autoStart, 1);
  EXPECT_EQ(settings.overwrite, 1);
  // Not in the text, so this is the default: 128 MB, as 128 * 1024 = 131072.
  EXPECT_EQ(settings.freeSpaceKB, 131072);
  EXPECT_EQ(settings.LastBackupPath(), "C:\\");
}

TEST_F(BackupSettingsTest, NoEntriesWithoutLength) {
  // LEN alone decides how many entries exist: with LEN=0 the TIME1 line is ignored, and a negative
  // length counts as none.
  for (const char* text : {"[BACKUP]\nLEN=0\nTIME1=1,1\n", "[BACKUP]\nLEN=-3\n", ""}) {
    Write(text);
    CBackupSettings settings(file_);
    settings.Load();
    EXPECT_TRUE(settings.schedule().empty()) << text;
  }
}

TEST_F(BackupSettingsTest, PositionsRoundTripAsSixtyFourBitNumbers) {
  Write("[BACKUP]\nLEN=1\nTIME1=1,0\n");
  CBackupSettings settings(file_);
  // Nothing saves this field by itself; the two position saves below must carry it into the file.
  settings.autoStart = 1;
  settings.SavePosition(1, 4102444800);
  // Like 4102444800, this is above 2147483647, so passing through a signed 32-bit number would
  // change it.
  settings.totalResume = 2200000000;
  settings.SaveTotal(1);
  EXPECT_EQ(win::GetPrivateProfileString("Backup", "BACKUP_LASTPOS1", "", file_), "4102444800");
  EXPECT_EQ(win::GetPrivateProfileInt("General_Setup", "STARTUP", 0, file_), 1);
  EXPECT_NE(win::GetPrivateProfileString("Backup", "LAST_SUCCEED_TIME1", "", file_), "");
  CBackupSettings again(file_);
  again.Load();
  EXPECT_EQ(again.schedule()[0].resume, 4102444800);
  EXPECT_EQ(again.totalResume, 2200000000);
}

TEST(BackupTimes, ConversionsAndStamps) {
  EXPECT_EQ(CBackupSettings::TimeToSystemTime(0).wYear, 0);
  EXPECT_EQ(CBackupSettings::TimeToSystemTime(-5).wYear, 0);
  // The third field is the weekday, so this is 3 February 2040, 04:05:06, which is also past the
  // 2038 limit of signed 32-bit time.
  const int64_t later = CBackupSettings::SystemTimeToTime({2040, 2, 0, 3, 4, 5, 6, 0});
  const win::SYSTEMTIME back = CBackupSettings::TimeToSystemTime(later);
  EXPECT_EQ(CBackupSettings::FormatStamp(back), "20400203_040506");
  // Weekday, seconds and milliseconds differ here, yet the minute is the same; in the next pair
  // only the minute differs.
  EXPECT_FALSE(CBackupSettings::IsOtherMinute({2026, 1, 0, 1, 1, 1, 5, 0}, {2026, 1, 3, 1, 1, 1, 59, 9}));
  EXPECT_TRUE(CBackupSettings::IsOtherMinute({2026, 1, 0, 1, 1, 1, 5, 0}, {2026, 1, 0, 1, 1, 2, 5, 0}));
}

}  // namespace
}  // namespace archiver
