// Channels recording the simulated board's frames into the database, read
// back and decoded.

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "platform/boards/capture_board.h"
#include "platform/codecs/vidpack.h"
#include "platform/sharedfeed/sharedfeed.h"
#include "platform/win/tests/temp_root.h"
#include "recorder/channel/channel_recorder.h"
#include "recorder/channel/live_ports.h"

namespace channel {
namespace {

constexpr int kChannels = 4;
constexpr int kFramesWanted = 30;

// Context of the board's callbacks. The counters are atomic because the test thread polls them
// while the board is still delivering frames.
struct Recording {
  std::array<CChannelRecorder, kChannels> recorders;
  std::array<std::atomic<int>, kChannels> stored{};
  std::atomic<int> refused{0};

  static void OnEncoded(void* context, tagM4_ENCODE_FRAME* f) {
    auto* self = static_cast<Recording*>(context);
    // A channel without a recorder would index past both arrays, so it is dropped here, as are
    // kinds above motion.
    if (f->channel >= kChannels || f->kind > M4_KIND_MOTION) return;
    CChannelRecorder& r = self->recorders[f->channel];
    const int result = r.OnEncodedFrame(1, 0, 0, f->kind, f->data, int(f->width),
                                        int(f->height), f->length, int(f->videoLoss));
    if (result == -2) ++self->refused;
    // Result 1 only says that the recorder's steps ran, so lastFrameStored has to confirm the
    // write. Kinds above inter frames stay out of the count, which is later compared with the
    // pictures read back.
    if (result == 1 && r.lastFrameStored() && f->kind <= M4_KIND_INTER_FRAME)
      ++self->stored[f->channel];
  }
  static void OnPreview(void*, tagM4_PREVIEW_FRAME*) {}
};

TEST(BoardRecording, EveryFrameOfEveryChannelIsStoredAndDecodes) {
  TempRoot root;
  std::ofstream(root.path() / "m4sim.ini") << "[M4Sim]\nBoards=1\nFrameRate=30\nLoopSeconds=1\n";
  recstore::CMP4DB database;
  recstore::StoreOptions options;
  options.drives = "D";
  options.slotsPerDisk = 8;
  options.volumeBytes = 4u << 20;
  database.SetStoreOptions(options);
  ASSERT_EQ(database.CheckDataBase(), 0);
  ASSERT_EQ(database.OpenSaveDataBase(), 1);

  dvr::config::tagSYSTEM_CONFIG system;
  system.channelCount = kChannels;
  system.soundTime = 10000;
  std::array<dvr::config::tagCAMERA_CONFIG, kChannels> cameras;
  DatabasePort store(database);
  SharedFeedPort feed;
  Recording recording;
  for (int c = 0; c < kChannels; ++c) {
    cameras[c].use = 1;
    // Mode 1 in every hour is continuous recording, so the outcome does not depend on when the
    // test runs.
    for (auto& day : cameras[c].schedule)
      for (int& h : day) h = 1;
    recording.recorders[c].Init(c, &system, &cameras[c], nullptr, ChannelPorts{&store, &feed});
    recording.recorders[c].SetEnabled(true);
  }
  // Taken before the board opens, so the search below starts no later than the first stored frame.
  const SYSTEMTIME start = win::GetLocalTime();

  boards::CCaptureBoard board([](std::string_view) {});
  ASSERT_EQ(board.Open(boards::kBoardTypeM4, 1, 0, 0, 0, kChannels, {}, &recording,
                       Recording::OnPreview, Recording::OnEncoded),
            1);
  ASSERT_EQ(board.StartCapture(-1), 1);
  // The limit keeps a stalled board from hanging the test; enough() is asserted only after
  // everything is closed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto enough = [&] {
    for (const auto& n : recording.stored)
      if (n < kFramesWanted) return false;
    return true;
  };
  while (!enough() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The source stops before the database closes, so that frames do not reach a closed store.
  board.StopCapture(-1);
  board.Close();
  database.CloseSaveDataBase();
  SHF_Close();
  ASSERT_TRUE(enough());
  EXPECT_EQ(recording.refused, 0);

  recstore::CMP4DB reader;
  ASSERT_NE(reader.OpenSearchDataBase(), 0);
  for (int c = 0; c < kChannels; ++c) {
    SYSTEMTIME at = start;
    // The search works by whole seconds, so the start is cut down to its second.
    at.wMilliseconds = 0;
    tagSAVEPARAM h{};
    ASSERT_NE(reader.MoveFirstPosition(0, c, recstore::kAtOrAfterSecond, &at, &h, nullptr), 0);
    // Each camera gets its own decoder, as inter frames build on the pictures decoded before them.
    CVidpackDll decoder;
    ASSERT_EQ(decoder.MPEG4DecodeInit(352, 240, 1, 0, 0), 1);
    std::vector<uint8_t> rgb(352 * 240 * 3);
    int frames = 0, decoded = 0;
    // MoveFirstPosition already stands on a frame, so the loop reads before it moves; a move
    // result other than 0 ends it.
    do {
      ASSERT_NE(reader.GetCurrentHeader(&h, nullptr), 0);
      std::vector<uint8_t> data(h.dataLength);
      recstore::tagDB_DATA_POS place{};
      ASSERT_NE(reader.GetCurrentData(data.data(), h.dataLength, nullptr, 0, &place), 0);
      if (frames == 0) {
        EXPECT_EQ(h.keyFrame, 1) << "camera " << c << " starts with a key frame";
      }
      EXPECT_EQ(h.camera, c);
      EXPECT_EQ(h.codec, 5);
      EXPECT_EQ(h.mode, 1);
      EXPECT_EQ(h.sizeCode, 7);
      ++frames;
      decoded += decoder.MPEG4Decode(data.data(), rgb.data(), 352, 240, int(data.size()), 0, 1) == 1;
    } while (reader.MoveNextPosition(nullptr, nullptr) == 0);
    // Frames that arrived after the wanted 30 were counted too, so the two numbers must match
    // exactly.
    EXPECT_EQ(frames, recording.stored[c].load()) << "camera " << c;
    EXPECT_EQ(decoded, frames) << "camera " << c;
  }
}

}  // namespace
}  // namespace channel
