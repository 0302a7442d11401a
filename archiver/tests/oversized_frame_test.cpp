// Frames and texts larger than the engine's copy buffers, in a small store
// written for the test: each is skipped with a status of its own, and what
// comes after it is still copied.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archiver/backup_engine.h"
#include "platform/recstore/tests/test_support.h"

namespace archiver {
namespace {

using namespace recstore::testing;

TEST(OversizedFrames, AreSkippedAndReported) {
  TempRoot root("archiver");
  {
    recstore::CMP4DB db;
    db.SetStoreOptions(SmallStore("D", 8, 4u << 20));
    ASSERT_EQ(db.CheckDataBase(), 0);
    ASSERT_EQ(db.OpenSaveDataBase(), 1);
    const uint32_t lengths[] = {2000, 3000, kFrameBufferBytes + 1, 3000, kFrameBufferBytes};
    for (uint32_t n = 0; n < 5; ++n) {
      const recstore::tagSAVEPARAM h =
          FrameHeader(0, MakeTime(2026, 5, 4, 10, 20, int(n)), n == 0, lengths[n]);
      const std::vector<uint8_t> data = FrameData(0, n, lengths[n]);
      ASSERT_EQ(db.SaveImageToDB(&h, data.data(), nullptr, nullptr), 1);
    }
    // A text that would not fit the text buffer whole.
    recstore::tagTEXT_HEADER text{};
    text.marker = recstore::kRecordMarker;
    text.textLength = kTextBufferBytes;
    const std::string longText(kTextBufferBytes, 'x');
    const recstore::tagSAVEPARAM h = FrameHeader(0, MakeTime(2026, 5, 4, 10, 20, 6), false, 100);
    const std::vector<uint8_t> data = FrameData(0, 6, 100);
    ASSERT_EQ(db.SaveImageToDB(&h, data.data(), &text, longText.c_str()), 1);
    db.CloseSaveDataBase();
  }
  CBackupEngine engine;
  std::vector<int> status;
  int saved = 0;
  engine.SetNotices({[&](int code) { status.push_back(code); }, [&](int, int) { ++saved; }});
  ASSERT_NE(engine.Open(), 0);
  const std::filesystem::path folder = root.path() / "MB1";
  ASSERT_NE(engine.OpenTarget(folder.c_str()), 0);
  const int cameras[kBackupCameras] = {1};
  EXPECT_EQ(engine.CopyMinute(folder.c_str(), 2026, 5, 4, 10, 20, cameras), kCopyDone);
  EXPECT_EQ(engine.CloseTarget(), 1);
  EXPECT_EQ(status, (std::vector<int>{kStatusFrameTooLarge, kStatusFrameTooLarge}));
  EXPECT_EQ(saved, 4);  // 2000, 3000, 3000 and the largest that fits
}

}  // namespace
}  // namespace archiver
