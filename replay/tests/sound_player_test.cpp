// The sound thread's output: when the wave output is opened again, what
// each codec hands it, and the gap that follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay/sound_player.h"

namespace replay {
namespace {

// Runs CSoundPlayer over a sink and a converter that make no sound but note what they are given,
// so opens, closes and lengths can be compared with fixed lists. A test builds a header with
// Sound, passes it with the bytes to Play, then reads the notes. The clock can be handed in too,
// which lets two minutes pass at once.
struct RecordingSink : SoundSink {
  std::vector<std::string> calls;
  std::vector<size_t> played;
  bool opens = true;
  int OpenOutput(int buffers, int bits, int rate) override {
    calls.push_back("open " + std::to_string(buffers) + " " + std::to_string(bits) + " " + std::to_string(rate));
    return opens ? 1 : 0;
  }
  void CloseOutput() override { calls.push_back("close"); }
  int PlayBuffer(const void*, size_t length) override {
    played.push_back(length);
    return 1;
  }
};

// A started 508-byte block counts as a whole one and yields 2018 bytes, so 509 bytes give 4036. A
// result beyond the capacity becomes 0.
struct HalvingConverter : SoundConverter {
  std::vector<size_t> inputs;
  bool Open() override { return true; }
  size_t Convert(const uint8_t*, size_t length, uint8_t*, size_t capacity) override {
    inputs.push_back(length);
    const size_t out = (length + 507) / 508 * 2018;
    return out <= capacity ? out : 0;
  }
};

recstore::tagSAVEPARAM Sound(int codec, int bits, int rate) {
  recstore::tagSAVEPARAM h{};
  h.marker = 0x0202;
  h.audio = 1;
  h.codec = static_cast<uint8_t>(codec);
  h.audioBits = static_cast<uint8_t>(bits);
  h.audioRate = static_cast<uint16_t>(rate);
  return h;
}

TEST(SoundPlayer, OutputReopenedOnChangeAndAge) {
  RecordingSink sink;
  auto now = std::chrono::steady_clock::time_point(std::chrono::hours(1));
  CSoundPlayer player(sink, nullptr, SoundGaps{}, [&] { return now; });
  const std::vector<uint8_t> pcm(2000, 0x80);
  ASSERT_EQ(player.Play(Sound(1, 8, 8000), pcm), 2000u);
  EXPECT_EQ(player.Play(Sound(1, 8, 8000), pcm), 2000u);
  now += std::chrono::seconds(120);
  player.Play(Sound(1, 8, 8000), pcm);  // 120 s: still the same opening
  now += std::chrono::seconds(1);
  player.Play(Sound(1, 8, 8000), pcm);  // older: opened again
  player.Play(Sound(1, 16, 8000), pcm);
  player.Play(Sound(1, 0, 11025), pcm);  // a zero gives 16 bits at 8,000 Hz
  // The last pair opens with the same 16 bits at 8000 as the pair before: a changed header is
  // enough to reopen.
  EXPECT_EQ(sink.calls, (std::vector<std::string>{"close", "open 10 8 8000", "close", "open 10 8 8000", "close",
                                                  "open 10 16 8000", "close", "open 10 16 8000"}));
  EXPECT_EQ(sink.played, std::vector<size_t>(6, 2000));
  // The 8-bit header differs from the last one, so Play must open again and meets the refusal.
  sink.opens = false;
  EXPECT_FALSE(player.Play(Sound(1, 8, 8000), pcm));  // the walk ends
}

TEST(SoundPlayer, CodecsChunksAndGaps) {
  RecordingSink sink;
  HalvingConverter ima;
  CSoundPlayer player(sink, &ima, SoundGaps{}, {});
  EXPECT_EQ(player.Play(Sound(5, 16, 8000), std::vector<uint8_t>(20 * 508, 0)), 20u * 2018);
  // The 20 blocks reach the converter at most 8 at a time.
  EXPECT_EQ(ima.inputs, (std::vector<size_t>{8 * 508, 8 * 508, 4 * 508}));
  EXPECT_EQ(player.GapAfter(3552), 222);
  EXPECT_EQ(player.GapAfter(2018), 125);
  sink.played.clear();
  EXPECT_EQ(player.Play(Sound(8, 16, 8000), std::vector<uint8_t>(1000, 0x11)), 4000u);  // 4 bytes a byte
  EXPECT_EQ(sink.played, std::vector<size_t>{4000});
  EXPECT_EQ(player.GapAfter(4000), 270);
  // The same 2018 bytes gave 125 after codec 5, so the gap depends on the codec as well as the
  // length.
  EXPECT_EQ(player.GapAfter(2018), 200);  // after G.721 the first gap is 200 ms
}

}  // namespace
}  // namespace replay
