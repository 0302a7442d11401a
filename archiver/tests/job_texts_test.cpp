// The jobs' row texts: the program's source first, the English stand-in
// for a number it has no text for.
#include "archiver/job_texts.h"

#include <gtest/gtest.h>

namespace archiver {
namespace {

TEST(JobTexts, TheSourceFirstThenTheStandIn) {
  SetJobTextSource({});
  EXPECT_EQ(JobText(kTextNoSpace), "No space can be freed on the backup target.");
  EXPECT_EQ(JobText(99), "");
  SetJobTextSource([](int number) { return number == kTextNoSpace ? std::string("Brak miejsca") : std::string(); });
  EXPECT_EQ(JobText(kTextNoSpace), "Brak miejsca");
  EXPECT_EQ(JobText(kTextOldestDeleted), "The oldest backup folder was deleted.");
  SetJobTextSource({});
}

}  // namespace
}  // namespace archiver
