// The arguments of dvrclient's commands on the recordings, checked before
// anything is sent.

#include <gtest/gtest.h>

#include <sstream>

#include "tools/dvrclient/recorded_commands.h"

namespace {

// Checks the parser of dvrclient's recording commands on its own, without a server or a
// connection. A table of command lines is split at white space and given to ParseRecordedCommand,
// which either returns a command and moves the index past the words it used, or returns nothing
// and sets a message. A last case looks at the values stored in a parsed motion search.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

TEST(RecordedCommandArguments, RefusedBeforeConnecting) {
  struct Case {
    const char* line;
    const char* error;  // the start of the message, empty when accepted
    size_t next;        // the word after the command when accepted
  } const cases[] = {
      {"calendar 2026-03-28", "", 2},
      {"calendar 2026-03-28 12 3 hello", "", 4},
      {"calendar 2026-3-28", "calendar: needs a date", 0},
      {"calendar 1999-03-28", "calendar: needs a date", 0},
      {"calendar 2026-03-28 24 1", "calendar: takes an hour", 0},
      {"calendar 2026-03-28 12 32", "calendar: takes an hour", 0},
      {"step 2026-03-28 12:00 0 40 3 out.m4v", "", 7},
      {"step 2026-03-28 12:00 0 40 echo", "", 5},
      {"step 2026-03-28 12:60 0 4", "step: needs a time HH:MM", 0},
      {"play 2026-03-28 12:00 1 30", "play: needs a time HH:MM:SS", 0},
      {"play 2026-03-28 12:00:05 1", "play: needs a number of steps", 0},
      {"download 2026-03-28 3 out", "download: needs the form 1 or 2", 0},
      {"download 2026-03-28 1", "download: needs a folder", 0},
      {"download 2026-03-28 1 out 40", "download: takes a camera", 0},
      {"msearch 2026-03-28 12:00:00 12:10:00 1 90 45,1,66,88 0,0,10,10", "", 8},
      {"msearch 2026-03-28 12:00:00 1", "msearch: needs a start and an end time", 0},
      {"msearch 2026-03-28 12:00:00 12:10:00 1 101", "msearch: takes a sensitivity", 0},
      {"msearch 2026-03-28 12:00:00 12:10:00 1 80 1,2,3", "msearch: takes at most 7 zones", 0},
      {"msearch 2026-03-28 12:00:00 12:10:00 1 80 1,2,3,256", "msearch: takes at most 7 zones", 0},
  };
  // Several refused lines sit just past a limit: hour 24, minute 60, camera 32, sensitivity 101
  // and zone value 256.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<std::string> words = Words(c.line);
    // The index goes in pointing at the command word and comes out at the first unused word. For
    // "calendar 2026-03-28 12 3 hello" that is 4, so "hello" is left for whatever follows.
    size_t i = 0;
    std::string error;
    const auto command = dvrclient::ParseRecordedCommand(words, i, error);
    if (*c.error == '\0') {
      ASSERT_TRUE(command) << error;
      EXPECT_EQ(i, c.next);
    } else {
      EXPECT_FALSE(command);
      // rfind with position 0 can match at the very start only, which makes this a prefix test;
      // the rest of the message may change freely.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
  std::vector<std::string> words = Words("msearch 2026-03-28 12:00:00 12:10:30 7 90 45,1,66,88");
  size_t i = 0;
  std::string error;
  const auto search = dvrclient::ParseRecordedCommand(words, i, error);
  ASSERT_TRUE(search);
  EXPECT_EQ(search->toMinute, 10);
  EXPECT_EQ(search->toSecond, 30);
  EXPECT_EQ(search->camera, 7);
  EXPECT_EQ(search->sensitivity, 90);
  // Must stop the test on failure, since the next line indexes the first zone.
  ASSERT_EQ(search->zones.size(), 1u);
  EXPECT_EQ(search->zones[0][2], 66);
}

}  // namespace
