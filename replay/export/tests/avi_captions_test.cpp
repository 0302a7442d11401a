// Captions burnt into the pictures of an AVI export: one recorded key frame
// written through AviPart and read back with ffmpeg, compared with the same
// frame decoded here. Only the caption's corner and, when the recorder marked
// it to be shown, the frame's own text at its place may differ.

// Before Qt, whose "slots" keyword would clash with the run settings.
// clang-format off
#include "replay/engine/tests/replay_recording.h"
#include "tools/dvrrecord/child_process.h"
#include "platform/recstore/mp4db.h"
#include "replay/export/avi_part.h"
#include "common/shell/tests/qt_test_app.h"
// clang-format on

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace replay {
namespace {

namespace fs = std::filesystem;
using recstore::tagSAVEPARAM;
using recstore::tagTEXT_HEADER;

constexpr int kWidth = 352, kHeight = 240;

struct KeyFrame {
  tagSAVEPARAM header{};
  std::vector<uint8_t> data;
};

KeyFrame FirstKeyFrame(int camera) {
  recstore::CMP4DB db;
  KeyFrame key;
  if (db.OpenSearchDataBase() != 1) return key;
  win::SYSTEMTIME day{2026, 3, 0, 28, 0, 0, 0, 0};
  tagSAVEPARAM h{};
  if (db.MoveFirstPosition(recstore::kWithSound, camera, recstore::kFirstOfDay, &day, &h,
                           nullptr) == 0)
    return key;
  std::vector<uint8_t> data(409'600);
  do {
    if (!db.GetCurrentHeader(&h, nullptr) || h.camera != camera || h.audio != 0 ||
        h.keyFrame != 1)
      continue;
    if (db.GetCurrentData(data.data(), data.size(), nullptr, 0, nullptr) == 0) continue;
    key.header = h;
    key.data.assign(data.begin(), data.begin() + h.dataLength);
    break;
  } while (db.MoveNextPosition(nullptr, nullptr) == 0);
  return key;
}

// The picture top row first, as ffmpeg gives it.
std::string ReadBack(const fs::path& avi, const fs::path& raw) {
  const auto run = recording_run::RunProgram(
      "/usr/bin/ffmpeg", {"-v", "error", "-y", "-i", avi.string(), "-frames:v", "1", "-f",
                          "rawvideo", "-pix_fmt", "bgr24", raw.string()},
      {}, 60000);
  EXPECT_EQ(run.status, 0) << run.output;
  std::ifstream in(raw, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Box {
  int left, top, right, bottom;  // right and bottom excluded, top row 0
  bool Holds(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

class AviCaptions : public testing::RecordedTest {};

TEST_F(AviCaptions, CameraCaptionAndTheFramesOwnTextOnlyWhereTheyBelong) {
  if (!fs::exists("/usr/bin/ffmpeg")) GTEST_SKIP() << "no ffmpeg";
  shell::testing::App();
  const KeyFrame key = FirstKeyFrame(0);
  ASSERT_FALSE(key.data.empty());
  ASSERT_EQ(key.header.codec, 5);  // bottom row first, as the AVI stores it

  CDecoderSet reference;
  std::vector<uint8_t> decoded(1'622'016);
  int w = 0, h = 0, flag = 0;
  ASSERT_NE(reference.Decode(&key.header, key.data.data(), decoded.data(), &w, &h, &flag), 0);
  ASSERT_EQ(w, kWidth);
  ASSERT_EQ(h, kHeight);

  const fs::path out = fs::temp_directory_path() / ("avi-captions-" + std::to_string(::getpid()));
  fs::create_directories(out);
  const Box caption{0, 0, kWidth, 32};
  const Box textBox{100, 120, 260, 170};
  struct Case {
    const char* name;
    uint8_t show;
    uint32_t length;  // the header's text length; past the buffer for one case
    bool textDrawn;
  } cases[] = {
      {"shown", 1, 5, true},
      {"not shown", 0, 5, false},
      {"length past the buffer", 1, 0xFFFFFFFF, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tagTEXT_HEADER text{};
    text.marker = recstore::kRecordMarker;
    text.textLength = c.length;
    text.font.lfHeight = 30;
    std::strcpy(text.font.lfFaceName, "Arial");
    text.colour = 0x0000FF;  // red
    text.x = static_cast<uint16_t>(textBox.left);
    text.y = static_cast<uint16_t>(textBox.top);
    text.show = c.show;
    const char words[8] = {'T', 'E', 'X', 'T', 'S', 'X', 'Y', 'Z'};  // no zero byte

    CDecoderSet decoders;
    exporting::AviPart part(0, {}, decoders);
    const fs::path avi = out / "Temp.avi";
    ASSERT_TRUE(part.Open(avi));
    std::string error;
    ASSERT_TRUE(part.Write(key.header, key.data.data(), &text, words, 5, &error)) << error;
    part.Close();
    const std::string picture = ReadBack(avi, out / "frame.bgr");
    if (&c == &cases[0]) {  // a picture to look at
      const fs::path artefacts =
          fs::path(std::getenv("DVR_TEST_BIN")).parent_path() / "artefacts";
      fs::create_directories(artefacts);
      recording_run::RunProgram("/usr/bin/ffmpeg",
                                {"-v", "error", "-y", "-i", avi.string(), "-frames:v", "1",
                                 (artefacts / "export-avi-captions.png").string()},
                                {}, 60000);
    }
    ASSERT_EQ(picture.size(), size_t(kWidth) * kHeight * 3);

    int captionChanged = 0, textChanged = 0, elsewhere = 0;
    for (int y = 0; y < kHeight; ++y) {
      const uint8_t* want = decoded.data() + size_t(kHeight - 1 - y) * kWidth * 3;
      const char* got = picture.data() + size_t(y) * kWidth * 3;
      for (int x = 0; x < kWidth; ++x) {
        const bool same = std::memcmp(want + x * 3, got + x * 3, 3) == 0;
        if (same) continue;
        if (caption.Holds(x, y)) ++captionChanged;
        else if (textBox.Holds(x, y)) ++textChanged;
        else ++elsewhere;
      }
    }
    EXPECT_GT(captionChanged, 100);
    EXPECT_EQ(textChanged > 100, c.textDrawn) << textChanged;
    EXPECT_EQ(elsewhere, 0);
  }
  if (!HasFailure()) fs::remove_all(out);
}

}  // namespace
}  // namespace replay
