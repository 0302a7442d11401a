// The overlay texts in a running recorder on the simulated board: the
// text-capture settings reach each channel, and a text for a camera is
// published once per item with the device that sent it, and cleared.
#include <string>
#include <vector>

#include "common/config/config_file.h"
#include "platform/sharedfeed/feed_reader.h"
#include "platform/sharedfeed/sharedfeed.h"
#include "platform/win/registry.h"
#include "recorder/recorder_messages.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

using testing::PumpUntil;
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

}  // namespace
}  // namespace recorder
