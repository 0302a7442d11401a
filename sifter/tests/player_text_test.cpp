// The texts of the frames the player steps over, on a small database written
// here: a text the 5,120-byte buffer holds is shown, a longer one is left
// out (and never read past the buffer).
#include <map>
#include <string>

#include "sifter/search_engine.h"
#include "sifter/tests/small_store.h"

namespace sifter {
namespace {

using recstore::testing::MakeTime;

constexpr int kFrames = 6;  // 5 s apart from 10:00:00, a key frame first

class PlayerText : public recstore::testing::StoreTest {
 protected:
  // The frames, with a text on some of them (by frame number).
  void Record(const std::map<int, std::string>& texts) {
    ASSERT_NO_FATAL_FAILURE(testing::WriteFrames(0, kFrames, kFrames, texts));
  }
};

TEST_F(PlayerText, ATextTheBufferCannotHoldIsLeftOut) {
  const std::string shortText = "Kasa 3: 12,50";
  const std::string fits(kMaxTextBytes - 1, 'f');
  Record({{1, std::string(kMaxTextBytes, 'x')}, {2, std::string(3 * kMaxTextBytes, 'y')},
          {3, fits}, {4, shortText}});
  CSearchEngine engine;
  ASSERT_EQ(engine.Init(352, 240), 1);
  MotionSearch search;
  search.start = MakeTime(2026, 3, 28, 10, 0, 0);
  search.end = MakeTime(2026, 3, 28, 10, 1, 0);
  std::string reason;
  ASSERT_TRUE(engine.StartMotionSearch(search, {}, {}, &reason)) << reason;
  engine.WaitForEnd();

  ASSERT_TRUE(engine.SeekToFrameTime(search.start, 0));
  EXPECT_EQ(engine.playerText(), "");
  const std::string expected[] = {"", "", fits, shortText, ""};
  for (int i = 1; i < kFrames; ++i) {
    ASSERT_TRUE(engine.StepNext(-1)) << i;
    EXPECT_EQ(engine.player().header().time.wSecond, i * 5);
    EXPECT_EQ(engine.playerText(), expected[i - 1]) << i;
    EXPECT_EQ(engine.player().frameText(), expected[i - 1]) << i;  // drawn over its picture
  }
  for (int i = kFrames - 2; i >= 1; --i) {
    ASSERT_TRUE(engine.StepPrevious(-1)) << i;
    EXPECT_EQ(engine.playerText(), expected[i - 1]) << i;
  }
}

}  // namespace
}  // namespace sifter
