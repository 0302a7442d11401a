// The status list's rows, the log file and its rotation, and the state file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "archiver/backup_log.h"
#include "archiver/backup_state_file.h"
#include "archiver/status_rows.h"
#include "common/records/backup_state.h"
#include "platform/win/file_lock.h"
#include "platform/win/tests/temp_root.h"

namespace archiver {
namespace {

namespace fs = std::filesystem;

// Checks how backup progress is shown and kept: status rows in memory, a log file and a state
// file. CStatusRows::Add edits the rows by kind and hands back its first text for kinds 0, 2 and
// 3, but nullopt for kind 1 and the unknown 7. CBackupLog turns a text and a time into one line
// and appends it, rotating the file by size. The log and state tests each hold a TempRoot while
// they touch files.
TEST(StatusRows, RowKinds) {
  CStatusRows list;
  EXPECT_EQ(list.Add(1, "nothing to change", "Kam=01"), std::nullopt);
  EXPECT_TRUE(list.rows().empty()) << "kind 1 on an empty list";
  EXPECT_EQ(list.Add(0, "Backup start", "x"), "Backup start");
  EXPECT_EQ(list.Add(1, "2026-10-26 10:01:02 000", "Kam=01"), std::nullopt);
  EXPECT_EQ(list.Add(1, "2026-10-26 10:01:03 000", ""), std::nullopt);
  ASSERT_EQ(list.rows().size(), 1u);
  EXPECT_EQ(list.rows()[0].status, "2026-10-26 10:01:03 000");
  EXPECT_EQ(list.rows()[0].camera, "Kam=01") << "an empty second text keeps the column";
  EXPECT_EQ(list.Add(2, "done", "ignored"), "done");
  EXPECT_EQ(list.rows()[0].status, "done");
  EXPECT_EQ(list.Add(0, "second", ""), "second");
  EXPECT_EQ(list.Add(3, "logged", "shown"), "logged");
  ASSERT_EQ(list.rows().size(), 1u);
  EXPECT_EQ(list.rows()[0].status, "shown");
  EXPECT_EQ(list.Add(7, "unknown", "kind"), std::nullopt);
  EXPECT_EQ(list.rows().size(), 1u);
}

TEST(BackupLog, LineAndRotationPastFiveMillionBytes) {
  TempRoot root("archiver-log");
  const fs::path file = win::SystemRoot() / "Backup_Manual.Wri";
  const CBackupLog log(file);
  std::tm t{};
  // tm counts years from 1900 and months from 0, so 126 and 9 give October 2026; tm_isdst = -1
  // leaves mktime to work out daylight saving.
  t.tm_year = 126, t.tm_mon = 9, t.tm_mday = 26, t.tm_hour = 2, t.tm_min = 30, t.tm_sec = 5;
  t.tm_isdst = -1;
  const std::time_t now = std::mktime(&t);
  const std::string line = CBackupLog::FormatLine("Backup start", now);
  EXPECT_EQ(line, "02:30:05 2026-10-26 [Backup start]\r\n");
  // A text far longer than any fixed line buffer is written whole.
  const std::string deep(600, 'x');
  // 20 for time and date with a space after each, 2 brackets, the text, then CR and LF.
  EXPECT_EQ(CBackupLog::FormatLine(deep, now).size(), 20 + 2 + 600 + 2);

  // Exactly the limit: appended to.
  std::string filler(kBackupLogLimit, '.');
  ASSERT_TRUE(win::WriteFileAtomically(file, filler));
  ASSERT_TRUE(log.Write("Backup start", now));
  EXPECT_EQ(fs::file_size(file), kBackupLogLimit + line.size());
  EXPECT_FALSE(fs::exists(fs::path(file.string() + "_bak")));
  // Past it: the file is kept as "_bak" and starts again with the line.
  std::ofstream(fs::path(file.string() + "_bak")) << "older copy";
  // The size is tested before writing, so the previous write could leave the file one line past
  // the limit and only this one rotates. The older copy must be replaced.
  ASSERT_TRUE(log.Write("Backup start", now));
  EXPECT_EQ(fs::file_size(fs::path(file.string() + "_bak")), kBackupLogLimit + line.size());
  EXPECT_EQ(win::ReadWholeFile(file), line);
  EXPECT_EQ(CBackupLog::DefaultPath().filename(), "Backup_Manual.Wri");
  EXPECT_TRUE(CBackupLog::DefaultPath().is_absolute()) << "not relative to the current folder";
}

TEST(BackupState, FileUnderRunHoldsTheQueryAnswer) {
  TempRoot root("archiver-state");
  for (int state : {dvr::records::kBackupIdle, dvr::records::kBackupWorking, dvr::records::kBackupEnded}) {
    ASSERT_TRUE(WriteBackupState(state));
    const auto text = win::ReadWholeFile(win::RunDirectory() / "backup.state");
    // The optional is dereferenced below, so a missing file has to end the test here.
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, std::to_string(state) + "\n");
    EXPECT_EQ(dvr::records::ParseBackupState(*text), state);
  }
  for (const char* bad : {"", "2\n", "13\n", "x"}) EXPECT_EQ(dvr::records::ParseBackupState(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace archiver
