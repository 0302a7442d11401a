/*
 * Checks how the search program reads its arguments: the switches into options, then the camera
 * mask, the start date and the start camera taken from them. The tables put malformed values
 * beside good ones, because a bad value has to end in a defined fallback and not in a half-read
 * one.
 */
#include <gtest/gtest.h>

#include "sifter/app/sifter_command.h"

namespace sifter::app {
namespace {

// The mask is hexadecimal with bit n for camera n: 10 is bit 4, so camera 4, while 30000 sets only
// bits 16 and 17 and leaves none of 16 channels.
TEST(SifterCommandLine, CameraMaskAllowsExactlyItsCameras) {
  struct Case {
    std::vector<std::string> args;
    std::vector<int> cameras;  // of 16 channels
  } cases[] = {
      {{"/a10"}, {4}},
      {{"/A0000FFFF"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
      {{"/a30000"}, {}},          // beyond the channel count
      {{"/a"}, {}},               // empty: none
      {{"/a12zz"}, {}},           // malformed: none, not camera 1 and 4
      {{"/a00000FFFF0"}, {}},     // ten digits
      {{"/a123456789"}, {}},      // more than 32 bits
      {{"/a00000FFFF"}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},  // nine digits
      {{"/a/c3"}, {}},            // a switch inside a value stays part of it
  };
  for (const Case& c : cases) {
    const std::optional<SifterOptions> options = ParseSifterCommandLine(c.args);
    // Stops here on a refused line, as the next check reads through the optional.
    ASSERT_TRUE(options) << c.args[0];
    EXPECT_EQ(AllowedCameras(options->cameraMask, 16), c.cameras) << c.args[0];
  }
  EXPECT_FALSE(ParseSifterCommandLine({}));
  // A date and a camera alone give no options, and a10 with a dash or without a slash does not
  // count as the mask switch.
  EXPECT_FALSE(ParseSifterCommandLine({"/d20050317", "/c2", "-a10", "a10"}));
}

TEST(SifterCommandLine, SwitchesOneArgumentEach) {
  // The folder holds text that looks like switches. Were it split at the blanks, /f would turn the
  // start mode to 2.
  const std::optional<SifterOptions> replay =
      ParseSifterCommandLine({"/d20260328143000", "/c2", "/a0000000F", "/p/srv/dvr backup/a /o0 /f", "/o1"});
  ASSERT_TRUE(replay);
  EXPECT_EQ(replay->startCamera, 2);
  EXPECT_EQ(replay->date, "20260328143000");
  EXPECT_EQ(replay->backupFolder, "/srv/dvr backup/a /o0 /f");
  EXPECT_EQ(replay->startMode, 1);
  EXPECT_TRUE(replay->exportRight);

  const std::optional<SifterOptions> recorder = ParseSifterCommandLine({"/p/x", "/af", "/F", "/O0"});
  ASSERT_TRUE(recorder);
  EXPECT_EQ(recorder->startMode, 2);  // the later of /p and /f
  EXPECT_FALSE(recorder->exportRight);
  EXPECT_TRUE(ParseSifterCommandLine({"/a1"})->exportRight);  // the default
}

// Too few digits for a time still keep the date, but an impossible hour such as 25 drops the date
// as well and gives the current time.
TEST(SifterCommandLine, StartTimeFromTheDateSwitch) {
  // The odd 27 seconds and 300 milliseconds show that the fallback is cut to the whole minute,
  // 16:41:00.
  const win::SYSTEMTIME now = win::MakeSystemTime(2026, 12, 19, 16, 41, 27, 300);
  struct Case {
    std::string date;
    win::SYSTEMTIME start;
    bool withTime;
  } cases[] = {
      {"20050317", win::MakeSystemTime(2005, 3, 17), false},
      {"20050317143000", win::MakeSystemTime(2005, 3, 17, 14, 30, 0), true},
      {"2005031714300099999", win::MakeSystemTime(2005, 3, 17, 14, 30, 0), true},
      {"200503171430", win::MakeSystemTime(2005, 3, 17), false},  // 12 digits: the date only
      {"", win::MakeSystemTime(2026, 12, 19, 16, 41), false},
      {"2005031", win::MakeSystemTime(2026, 12, 19, 16, 41), false},
      {"20051317", win::MakeSystemTime(2026, 12, 19, 16, 41), false},  // no 13th month
      {"2005x317", win::MakeSystemTime(2026, 12, 19, 16, 41), false},
      {"20050317256000", win::MakeSystemTime(2026, 12, 19, 16, 41), false},
  };
  for (const Case& c : cases) {
    const StartTime start = StartTimeOf(c.date, now);
    EXPECT_EQ(win::FormatTimeStamp14(start.time), win::FormatTimeStamp14(c.start)) << c.date;
    // The 14-digit stamp ends at the seconds, so the milliseconds need their own check.
    EXPECT_EQ(start.time.wMilliseconds, 0) << c.date;
    EXPECT_EQ(start.withTime, c.withTime) << c.date;
  }
}

// Cameras count from 0, so 16 of 16 is already one too many and falls back to camera 0.
TEST(SifterCommandLine, StartCameraBelowTheChannelCount) {
  EXPECT_EQ(StartCameraOf(3, 16), 3);
  EXPECT_EQ(StartCameraOf(16, 16), 0);
  EXPECT_EQ(StartCameraOf(-1, 16), 0);
}

}  // namespace
}  // namespace sifter::app
