// The jump text and the playback and search programs' command lines: what
// one side builds the other reads back, fields out of range give no text,
// and a user name with blanks or slashes stays whole.
#include <gtest/gtest.h>

#include "common/records/program_arguments.h"

namespace dvr::records {
namespace {

TEST(JumpText, FieldsInRangeGiveSixteenDigitsAndReadBack) {
  const JumpTime t{2026, 12, 19, 10, 5, 9, 5};
  ASSERT_EQ(JumpText(t), std::optional<std::string>("2026121910050905"));
  EXPECT_EQ(ParseJumpText("2026121910050905"), t);
  struct Case {
    const char* name;
    JumpTime time;
  } bad[] = {
      {"year of five digits", {10000, 1, 1, 0, 0, 0, 0}}, {"negative year", {-1, 1, 1, 0, 0, 0, 0}},
      {"month 0", {2026, 0, 1, 0, 0, 0, 0}},             {"month 13", {2026, 13, 1, 0, 0, 0, 0}},
      {"day 32", {2026, 1, 32, 0, 0, 0, 0}},             {"hour 24", {2026, 1, 1, 24, 0, 0, 0}},
      {"minute -1", {2026, 1, 1, 0, -1, 0, 0}},          {"second 60", {2026, 1, 1, 0, 0, 60, 0}},
      {"camera 100", {2026, 1, 1, 0, 0, 0, 100}},        {"camera -1", {2026, 1, 1, 0, 0, 0, -1}},
  };
  for (const Case& c : bad) EXPECT_FALSE(JumpText(c.time)) << c.name;
  for (const char* text : {"202612191005090", "20261219100509051", "2026121910050a05", "2026131910050905"})
    EXPECT_FALSE(ParseJumpText(text)) << text;
}

TEST(ProgramArguments, ReplayAndSifterCommandLinesRoundTrip) {
  const ReplayCommand replay{.jump = "2026121910050905", .user = "Anna Maria/Nacht"};
  const auto args = ReplayArguments(replay);
  EXPECT_EQ(args, (std::vector<std::string>{"/d2026121910050905", "/uAnna Maria/Nacht"}));
  EXPECT_EQ(ParseReplayArguments(args), replay);
  EXPECT_EQ(ReplayArguments({.jump = std::nullopt, .user = ""}), std::vector<std::string>{"/u"});
  // Either case, any order, other switches skipped, the lengths bounded.
  const ReplayCommand read = ParseReplayArguments({"/X1", "/U" + std::string(120, 'n'), "/D12345678901234567"});
  EXPECT_EQ(read.jump, std::optional<std::string>("1234567890123456"));
  EXPECT_EQ(read.user, std::optional<std::string>(std::string(99, 'n')));

  const SifterCommand sifter{.cameraMask = 0xA5F0, .searchDatabase = true, .exportAllowed = true};
  EXPECT_EQ(SifterArguments(sifter), (std::vector<std::string>{"/aa5f0", "/f", "/o1"}));
  EXPECT_EQ(ParseSifterArguments(SifterArguments(sifter)), sifter);
  EXPECT_EQ(ParseSifterArguments({"/O0", "/AFFFFFFFF"}),
            (SifterCommand{.cameraMask = 0xFFFFFFFF, .searchDatabase = false, .exportAllowed = false}));
}

}  // namespace
}  // namespace dvr::records

namespace dvr::records {
namespace {

// Every program's command line as it arrives on argv: a switch's value is
// the rest of its argument, so the blanks and slashes of POSIX paths stay.
TEST(ProgramArguments, CommandLinesOfEveryProgram) {
  struct ReplayCase {
    std::vector<std::string> args;
    int startMode;
    std::optional<std::string> jump, user;
  } replay[] = {
      {{}, 0, std::nullopt, std::nullopt},
      {{"1"}, 1, std::nullopt, std::nullopt},
      {{"1", "x"}, 0, std::nullopt, std::nullopt},  // "1" with more is switches
      {{"/d2026032823595902", "07", "/uadam"}, 3, "2026032823595902", "adam"},
      {{"/D", "/uX"}, 3, "", "X"},                   // "/D" alone: an empty jump
      {{"/x", "/Uanna/nacht schicht"}, 2, std::nullopt, "anna/nacht schicht"},
      {{"/d20260328235959021234"}, 1, "2026032823595902", std::nullopt},
  };
  for (const ReplayCase& c : replay) {
    const ReplayCommand read = ParseReplayArguments(c.args);
    EXPECT_EQ(StartMode(read, IsHandOver(c.args)), c.startMode) << ::testing::PrintToString(c.args);
    EXPECT_EQ(read.jump, c.jump) << ::testing::PrintToString(c.args);
    EXPECT_EQ(read.user, c.user) << ::testing::PrintToString(c.args);
  }
  const ReplayCommand clip = ParseEventPlayerArguments({"/d" + std::string(300, '1'), "/uop"});
  EXPECT_EQ(clip.jump->size(), kMaxSwitchValue);
  EXPECT_EQ(StartMode(clip, false), 3);

  const std::vector<std::string> sifterArgs{"/AfF", "/c3", "/D20260328235959", "/P/srv/dvr backup/2026", "/O0", "/f"};
  const SifterCommand sifter = ParseSifterArguments(sifterArgs);
  EXPECT_EQ(sifter.cameraMask, 0xFFu);
  EXPECT_EQ(ParseSifterStart(sifterArgs),
            (SifterStart{.startCamera = 3, .date = "20260328235959", .backupFolder = "/srv/dvr backup/2026"}));
  EXPECT_FALSE(sifter.exportAllowed);
  EXPECT_TRUE(sifter.searchDatabase);
  EXPECT_TRUE(ParseSifterArguments({"/o2"}).exportAllowed);

  const JournalCommand journal = ParseJournalArguments({"/Aadmin", "/D/var/dvr/logs/", "/Fmy log.dat"});
  EXPECT_EQ(journal, (JournalCommand{.access = "admin", .folder = "/var/dvr/logs/", .fileName = "my log.dat"}));

  EXPECT_TRUE(ArchiverStartsHidden({"/A"}));
  EXPECT_TRUE(ArchiverStartsHidden({"/Anything", "more"}));
  EXPECT_FALSE(ArchiverStartsHidden({"/a"}));
  EXPECT_FALSE(ArchiverStartsHidden({"-A"}));
  EXPECT_FALSE(ArchiverStartsHidden({}));
}

// The jump a playback program carries out: 16 digits of a day that exists,
// an hour of the day and one of the 32 cameras.
TEST(JumpText, PlaybackJumpNeedsARealDayAndCamera) {
  EXPECT_EQ(ParsePlaybackJump("2024022923595931"), (JumpTime{2024, 2, 29, 23, 59, 59, 31}));
  for (const char* text : {"2026022900000000", "2026043100000000", "2026032824000000",
                           "2026032800000032", "0000010100000000", "202603282359590", "2026-03-28000000"}) {
    EXPECT_FALSE(ParsePlaybackJump(text)) << text;
  }
}

}  // namespace
}  // namespace dvr::records
