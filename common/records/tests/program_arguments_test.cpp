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
