// The cameras' colour values through the core to the simulated board, kept
// at exit and read back after a new start.
#include "recorder/recorder_messages.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {
namespace {

using testing::TestBin;

class RecorderColor : public testing::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    Prepare(4);
  }
};

TEST_F(RecorderColor, BoardTakesTheValuesAndTheCameraSectionKeepsThem) {
  {
    CRecorderDlg dialog(1, TestBin());
    ASSERT_TRUE(dialog.StartUp());
    CRecorderCore& core = dialog.core();
    core.Start();
    uint8_t before[4] = {};
    ASSERT_EQ(core.GetColor(2, &before[0], &before[1], &before[2], &before[3]), 1);
    struct Case {
      CRecorderCore::ColorPart part;
      int value;
      int index;  // in brightness, contrast, saturation, hue
    };
    for (const Case& c : {Case{CRecorderCore::ColorPart::kBrightness, 255, 0},
                          Case{CRecorderCore::ColorPart::kContrast, 10, 1},
                          Case{CRecorderCore::ColorPart::kSaturation, 20, 2},
                          Case{CRecorderCore::ColorPart::kHue, 30, 3}}) {
      EXPECT_EQ(core.SetColorPart(c.part, 2, c.value), 1);
      uint8_t now[4] = {};
      ASSERT_EQ(core.GetColor(2, &now[0], &now[1], &now[2], &now[3]), 1);
      EXPECT_EQ(now[c.index], c.value) << c.index;
    }
    // Cameras outside the channel count change nothing.
    for (int camera : {-1, 4, 32}) {
      EXPECT_EQ(core.SetBrightness(camera, 1), 0);
      EXPECT_EQ(core.SetColor(camera, 1, 1, 1, 1), 0);
      uint8_t b = 0;
      EXPECT_EQ(core.GetColor(camera, &b, nullptr, nullptr, nullptr), 0);
    }
    dialog.ExitAndClose(kExitUser);  // the values go into the camera sections
  }
  CRecorderDlg dialog(1, TestBin());
  ASSERT_TRUE(dialog.StartUp());
  int b = 0, c = 0, s = 0, h = 0;
  ASSERT_EQ(dialog.core().GetStoredColor(2, &b, &c, &s, &h), 1);
  EXPECT_EQ(b, 255);
  EXPECT_EQ(c, 10);
  EXPECT_EQ(s, 20);
  EXPECT_EQ(h, 30);
  EXPECT_EQ(dialog.core().GetStoredColor(4, &b, &c, &s, &h), 0);
  dialog.ExitAndClose(kExitUser);
}

}  // namespace
}  // namespace recorder
