// The overlay texts in a running recorder on the simulated board: the
// text-capture settings reach each channel, a text for a camera is
// published once per item with the device that sent it, and cleared; texts
// sent over the text link are stored with the camera's frames (read back
// with the database's reader) and burnt into its pictures.
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/config/config_file.h"
#include "platform/recstore/mp4db.h"
#include "platform/sharedfeed/feed_reader.h"
#include "platform/sharedfeed/sharedfeed.h"
#include "platform/win/registry.h"
#include "recorder/recorder_messages.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/tests/sim_control.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

using testing::PumpUntil;
using testing::RunTool;
using testing::TestBin;

// Camera n (from 1): burnt in (UseOverlay) in red at (8, 8).
void WriteCameraOverlay(int camera, uint32_t useOverlay) {
  auto key = win::RegKey::Create(win::Hive::LocalMachine,
                                 "SOFTWARE\\COLLECTOR\\CAM\\" + std::to_string(camera));
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetDword("UseOverlay", useOverlay));
  ASSERT_TRUE(key->SetDword("Color", 0x0000FF));
  ASSERT_TRUE(key->SetDword("XPos", 8));
  ASSERT_TRUE(key->SetDword("YPos", 8));
  ASSERT_TRUE(key->SetDword("lfHeight", static_cast<uint32_t>(-16)));
  ASSERT_TRUE(key->SetString("lfFaceName", "DejaVu Sans Mono"));
}

class RecorderOverlayText : public testing::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    Prepare(4);
  }
};

TEST_F(RecorderOverlayText, SettingsReachTheChannelsAndBoardCamerasOfTheOverlayBoardDrawOnScreen) {
  struct Case {
    int overlayBoard;
    uint32_t useOverlay, mode;
  };
  for (const Case& c : {Case{0, 1, 1}, Case{1, 1, 0}, Case{1, 2, 2}}) {
    dvr::config::ConfigFile file;
    ASSERT_TRUE(file.WriteInt("System", "BD_OVERLAY", c.overlayBoard));
    WriteCameraOverlay(4, c.useOverlay);
    CRecorderDlg dialog(1, TestBin());
    ASSERT_TRUE(dialog.StartUp());
    CRecorderCore& core = dialog.core();
    EXPECT_EQ(core.ReloadCaptureOverlays(), 1);
    const auto& text = core.channelAt(3)->text();
    EXPECT_EQ(text.OverlayMode(), c.mode) << c.overlayBoard << " " << c.useOverlay;
    EXPECT_EQ(text.Colour(), 0x0000FFu);
    EXPECT_EQ(text.X(), 8u);
    EXPECT_EQ(text.Font().lfHeight, -16);
    EXPECT_EQ(core.channelAt(0)->text().OverlayMode(), 0u);  // no settings for camera 1
    dialog.ExitAndClose(kExitUser);
  }
}

TEST_F(RecorderOverlayText, EachItemIsPublishedOnceWithItsDeviceAndAnEmptyTextClears) {
  WriteCameraOverlay(4, 1);
  SHF_Close();  // the feed of an earlier test's folder goes: this folder's comes
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  CRecorderCore& core = dialog.core();
  core.ReloadCaptureOverlays();
  ASSERT_TRUE(PumpUntil([&] { return core.running(); }, 5000));  // the dialog starts it
  sharedfeed::FeedReader reader(root_);
  core.ShowText(3, 5, "COFFEE 2.50\nTOTAL 12.50", "", 2);
  core.ShowText(3, 5, "CASH 20.00", "DRAWER", 1);
  ASSERT_EQ(core.channelAt(3)->text().ItemCount(), 2u);
  std::vector<std::string> items;
  auto read = [&] {
    tagLIVE_TEXT_INFO info{};
    char text[600] = {}, data[600] = {};
    while (reader.ReadText(&info, text, sizeof text, data, sizeof data)) {
      EXPECT_EQ(info.databaseNo, 5u);
      EXPECT_EQ(info.camera, 3u);
      items.push_back(std::string(text) + "|" + data);
    }
    return items.size() >= 2;
  };
  ASSERT_TRUE(PumpUntil(read, 10000));
  PumpUntil([] { return false; }, 500);  // more frames come: nothing is published again
  read();
  EXPECT_EQ(items, (std::vector<std::string>{"COFFEE 2.50\nTOTAL 12.50|", "CASH 20.00|DRAWER"}));
  EXPECT_EQ(core.channelAt(3)->text().TakeText(), "COFFEE 2.50\nTOTAL 12.50\nCASH 20.00");
  core.ShowText(3, 0, "", "", 0);
  EXPECT_EQ(core.channelAt(3)->text().TakeText(), "");
  dialog.ExitAndClose(kExitUser);
}

// One stored picture of a camera with the text record it was stored with.
struct StoredFrame {
  recstore::tagTEXT_HEADER header{};
  std::string text;
};

// Red pixels where the overlay's two lines lie, from (8, 8) on, in a
// published preview picture (24-bit B G R bottom row first, or U Y V Y).
int RedPixels(const tagLIVE_IMAGE_INFO& info, const std::vector<uint8_t>& picture) {
  const int width = static_cast<int>(info.width), height = static_cast<int>(info.height);
  int red = 0;
  for (int y = 8; y < std::min(48, height); ++y)
    for (int x = 8; x < std::min(160, width); ++x) {
      if (info.pixelFormat == 0) {
        const uint8_t* p = &picture[(static_cast<size_t>(height - 1 - y) * width + x) * 3];
        red += p[0] < 100 && p[1] < 100 && p[2] > 160;
      } else {
        const uint8_t* pair = &picture[(static_cast<size_t>(y) * width + (x & ~1)) * 2];
        red += pair[0] < 110 && pair[2] > 200;  // U low, V high
      }
    }
  return red;
}

// The red of camera's latest published preview picture, or -1.
int PublishedRed(sharedfeed::FeedReader& reader, int camera) {
  tagLIVE_IMAGE_INFO info{};
  std::vector<uint8_t> picture(720 * 576 * 3);
  char text[16];
  if (!reader.ReadImage(camera, &info, picture.data(), static_cast<uint32_t>(picture.size()), text,
                        sizeof text) ||
      info.dataLength == 0 || uint64_t(info.width) * info.height * (info.pixelFormat ? 2 : 3) > info.dataLength)
    return -1;
  return RedPixels(info, picture);
}

std::vector<StoredFrame> ReadStoredFrames(int camera, win::SYSTEMTIME from) {
  std::vector<StoredFrame> frames;
  recstore::CMP4DB reader;
  if (reader.OpenSearchDataBase() != 1) return frames;
  from.wMilliseconds = 0;
  recstore::tagSAVEPARAM header{};
  if (reader.MoveFirstPosition(0, camera, recstore::kAtOrAfterSecond, &from, &header, nullptr) == 0)
    return frames;
  std::vector<uint8_t> data;
  do {
    StoredFrame frame;
    if (reader.GetCurrentHeader(&header, &frame.header) == 0 || header.camera != camera) break;
    if (header.audio != 0) continue;
    data.resize(header.dataLength);
    std::vector<char> text(4096, '\0');
    recstore::tagDB_DATA_POS place{};
    if (reader.GetCurrentData(data.data(), header.dataLength, text.data(),
                              static_cast<uint32_t>(text.size()), &place) == 0)
      continue;
    frame.text = text.data();
    frames.push_back(std::move(frame));
  } while (reader.MoveNextPosition(nullptr, nullptr) == 0);
  return frames;
}

// Two lines from a device of type 5 for camera 3 over the text link: every
// frame recorded while they wait carries them with the overlay's font,
// colour and place, its live pictures have them burnt in, the shared feed's reader
// gets the item once with its device, and a clear (kind 4) ends them.
TEST_F(RecorderOverlayText, LinkTextsAreStoredWithTheFramesBurntInAndCleared) {
  WriteCameraOverlay(3, 1);
  const int port = 20000 + static_cast<int>((::getpid() + 4241) % 20000);
  ASSERT_TRUE(dvr::config::ConfigFile().WriteInt("System", "ExternalPort", port));
  SHF_Close();
  const win::SYSTEMTIME started = win::GetLocalTime();
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  dialog.show();
  CRecorderCore& core = dialog.core();
  ASSERT_TRUE(PumpUntil([&] { return core.running(); }, 5000));
  PumpUntil([] { return false; }, 1500);  // frames are recorded before the text
  sharedfeed::FeedReader reader(root_);
  const std::string link = "--port " + std::to_string(port) + " --device 5 --camera 2";
  const char* kLines = "COFFEE 2.50\nTOTAL 12.50";
  EXPECT_EQ(RunTool("ptlsend", link + " --text 'COFFEE 2.50\nTOTAL 12.50'"), "");
  ASSERT_TRUE(PumpUntil([&] { return core.channelAt(2)->text().ItemCount() == 1; }, 5000));
  std::vector<tagLIVE_TEXT_INFO> items;
  auto read = [&] {
    tagLIVE_TEXT_INFO info{};
    char text[600] = {}, data[600] = {};
    while (reader.ReadText(&info, text, sizeof text, data, sizeof data)) {
      EXPECT_STREQ(text, kLines);
      items.push_back(info);
    }
    return !items.empty();
  };
  ASSERT_TRUE(PumpUntil(read, 10000));
  PumpUntil([] { return false; }, 2000);  // frames are recorded with the text
  read();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].databaseNo, 5u);
  EXPECT_EQ(items[0].camera, 2u);
  // Burnt into camera 3's live pictures (the board encodes what it
  // records itself: the stored frames carry the text as their record);
  // camera 2 shows the same test picture without it.
  const int withoutText = PublishedRed(reader, 1);
  ASSERT_GE(withoutText, 0);
  EXPECT_GT(PublishedRed(reader, 2), withoutText + 300) << withoutText;
  const std::filesystem::path folder = TestBin().parent_path() / "artefacts";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(dialog.grab().save(QString::fromStdString((folder / "recorder-link-text-cam3.png").string())));

  EXPECT_EQ(RunTool("ptlsend", "--port " + std::to_string(port) + " --kind 4 --camera 2"), "");
  ASSERT_TRUE(PumpUntil([&] { return core.channelAt(2)->text().ItemCount() == 0; }, 5000));
  PumpUntil([] { return false; }, 1500);  // frames are recorded without it
  EXPECT_EQ(PublishedRed(reader, 2), PublishedRed(reader, 1));
  dialog.ExitAndClose(kExitUser);

  const std::vector<StoredFrame> frames = ReadStoredFrames(2, started);
  ASSERT_FALSE(frames.empty());
  int withText = 0;
  for (const StoredFrame& f : frames) {
    if (f.header.marker != recstore::kRecordMarker) {
      EXPECT_TRUE(f.text.empty());
      continue;
    }
    ++withText;
    EXPECT_EQ(f.text, kLines);
    EXPECT_EQ(f.header.textLength, std::strlen(kLines));
    EXPECT_EQ(f.header.font.lfHeight, -16);
    EXPECT_STREQ(f.header.font.lfFaceName, "DejaVu Sans Mono");
    EXPECT_EQ(f.header.colour, 0x0000FFu);
    EXPECT_EQ(f.header.x, 8);
    EXPECT_EQ(f.header.y, 8);
    EXPECT_EQ(f.header.show, 1);
  }
  EXPECT_GT(withText, 5);
  // The frames before the text, and after the clear, have none.
  EXPECT_NE(frames.front().header.marker, recstore::kRecordMarker);
  EXPECT_NE(frames.back().header.marker, recstore::kRecordMarker);
}

}  // namespace
}  // namespace recorder
