// The main window over the real engine on the shared recording: fast play
// from a jump shows rising times until the day ends (the walk stops at
// midnight by itself), and the sound walk shows pictures between the sound
// frames of cameras 0 and 1 until it is stopped.
#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <cstring>

#include "common/config/user_store.h"
#include "platform/facekit/facekit.h"
#include "replay/engine/tests/replay_recording.h"
#include "replay/engine_adapter.h"
#include "replay/tests/replay_fixture.h"
#include "replay/ui/replay_dlg.h"

namespace replay {
namespace {

using testing::App;
using testing::PumpUntil;
using testing::TestBin;

class RecordedPlay : public testing::PrivateRecordingTest {
 protected:
  std::unique_ptr<CReplayDlg> Make() {
    App();
    ReplayOptions options;
    options.command.user = "admin";
    options.programFolder = TestBin();
    auto dialog = std::make_unique<CReplayDlg>(std::make_unique<CEngineAdapter>(), options);
    EXPECT_TRUE(dialog->StartUp());
    return dialog;
  }
};

TEST_F(RecordedPlay, FastPlayRisesToTheEndOfTheDay) {
  auto dialog = Make();
  ASSERT_EQ(dialog->ReceiveJump("2026032823594000"), JumpResult::kShown);
  CVideoView* view = dialog->display().view(0);
  auto ms = [&] {
    const win::SYSTEMTIME& t = view->frame().header.time;
    return ((t.wHour * 60 + t.wMinute) * 60 + t.wSecond) * 1000 + t.wMilliseconds;
  };
  const int start = ms();
  EXPECT_LT(start, (23 * 3600 + 59 * 60 + 41) * 1000);  // within the second asked for
  dialog->playControl().Start(kFastForward);
  int last = start, changes = 0;
  bool falling = false;
  const bool ended = PumpUntil([&] {
    const int now = ms();
    if (now < last) falling = true;
    if (now != last) ++changes;
    last = now;
    return dialog->playControl().state() == kStopped;
  }, 60000);
  dialog->DrainFrames();
  EXPECT_TRUE(ended);
  EXPECT_FALSE(falling);
  EXPECT_GT(changes, 5);
  EXPECT_EQ(view->frame().header.time.wDay, 28);  // stopped before midnight
  EXPECT_GE(view->frame().header.time.wSecond, 58);
}

TEST_F(RecordedPlay, SoundWalkShowsPictures) {
  auto dialog = Make();
  ASSERT_EQ(dialog->ReceiveJump("2026032900000000"), JumpResult::kShown);
  const recstore::tagSAVEPARAM before = dialog->display().view(0)->frame().header;
  dialog->SetSoundMode(2);
  QRect play;
  ASSERT_TRUE(facekit::GetItemRect(kItemPlay, play));
  dialog->playPanel().OnButtonDown(play.center());
  EXPECT_EQ(dialog->playControl().state(), kPlayForward);
  EXPECT_TRUE(PumpUntil([&] {
    const recstore::tagSAVEPARAM& now = dialog->display().view(0)->frame().header;
    return now.time.wSecond != before.time.wSecond || now.time.wMilliseconds != before.time.wMilliseconds;
  }, 10000));
  // Every fourth sound frame toggles the timeline's sound lamp.
  EXPECT_TRUE(PumpUntil([&] { return dialog->timeline().soundLamp(); }, 10000));
  dialog->StopPlayback();
  EXPECT_EQ(dialog->playControl().state(), kStopped);
}

}  // namespace
}  // namespace replay

#include <fstream>
#include <stdlib.h>

#include "platform/recstore/mp4db.h"
#include "replay/tests/decode_sound.h"

namespace replay {
namespace {

// Camera 0's sound blocks from a time on, decoded by libavcodec's IMA ADPCM
// (WAV) decoder: an independent decode of what the recorder stored.
std::vector<int16_t> IndependentSound(int camera, const win::SYSTEMTIME& from) {
  recstore::CMP4DB reader;
  std::vector<std::vector<uint8_t>> blocks;
  if (reader.OpenSearchDataBase() != 1) return {};
  recstore::tagSAVEPARAM header{};
  if (reader.MoveFirstPosition(recstore::kWithSound, camera, recstore::kAtOrAfterSecond, &from, &header,
                               nullptr) != 0) {
    do {
      if (reader.GetCurrentHeader(&header, nullptr) == 0 || header.camera != camera) break;
      if (header.audio == 0) continue;
      std::vector<uint8_t> data(header.dataLength);
      recstore::tagDB_DATA_POS place{};
      if (reader.GetCurrentData(data.data(), header.dataLength, nullptr, 0, &place) != 0) blocks.push_back(data);
    } while (reader.MoveNextPosition(nullptr, nullptr) == 0 && blocks.size() < 500);
  }
  reader.CloseSearchDataBase();
  return testing::DecodeSound(AV_CODEC_ID_ADPCM_IMA_WAV, 4, 508, blocks);
}

std::vector<int16_t> WavSamples(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<int16_t> pcm;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() <= 44) continue;
    const auto* s = reinterpret_cast<const int16_t*>(bytes.data() + 44);
    pcm.insert(pcm.end(), s, s + (bytes.size() - 44) / 2);
  }
  return pcm;
}

// Sound play of camera 0 into the WAV-file device: the tone the simulated
// board records, sample for sample the independent decode of the blocks.
TEST_F(RecordedPlay, SoundIntoWavFilesHoldsTheRecordedTone) {
  const std::filesystem::path folder = root() / "wav";
  std::filesystem::create_directories(folder);
  ::setenv("DVR_AUDIO", ("wav:" + folder.string()).c_str(), 1);
  {
    auto dialog = Make();
    ASSERT_EQ(dialog->ReceiveJump("2026032900000000"), JumpResult::kShown);
    dialog->SetSoundMode(2);
    dialog->StartPlay(kPlayForward);
    int toggles = 0;
    bool lamp = false;
    PumpUntil([&] {
      if (dialog->timeline().soundLamp() != lamp) lamp = !lamp, ++toggles;
      return toggles >= 4;  // 16 sound frames
    }, 20000);
    dialog->StopPlayback();
  }
  ::setenv("DVR_AUDIO", "null", 1);
  const std::vector<int16_t> played = WavSamples(folder);
  ASSERT_GE(played.size(), 12u * 1009) << "sound frames played";
  win::SYSTEMTIME from{};
  from.wYear = 2026, from.wMonth = 3, from.wDay = 29;
  const std::vector<int16_t> decoded = IndependentSound(0, from);
  ASSERT_GT(decoded.size(), played.size());
  // The walk begins near the jump: find its first block in the decode.
  const auto start = std::search(decoded.begin(), decoded.end(), played.begin(), played.begin() + 1009);
  ASSERT_NE(start, decoded.end());
  const size_t offset = static_cast<size_t>(start - decoded.begin());
  ASSERT_GE(decoded.size() - offset, played.size());
  EXPECT_TRUE(std::equal(played.begin(), played.end(), start));
  int rising = 0;
  for (size_t i = 1; i < played.size(); ++i) rising += played[i - 1] < 0 && played[i] >= 0;
  const double hertz = rising * 8000.0 / static_cast<double>(played.size());
  EXPECT_GT(hertz, 250.0);
  EXPECT_LT(hertz, 450.0);
  RecordProperty("hertz", std::to_string(hertz));
}

}  // namespace
}  // namespace replay
