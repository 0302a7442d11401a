// The core's screen operations over the real layout: the one-camera view
// and back, swaps into the big cells, the spare view of split 33, paging;
// the start-up event's drain and the speaker outputs' bounds.
#include <fstream>

#include "common/config/config_file.h"
#include "platform/win/paths.h"
#include "recorder/recorder_core.h"
#include "recorder/recorder_messages.h"
#include "recorder/start_cause.h"
#include "recorder/tests/recorder_fixture.h"

namespace recorder {
namespace {

class RecorderCoreScreen : public testing::RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    Prepare(16);
    if (Cameras() == 32) {
      dvr::config::ConfigFile().WriteInt("System", "BD_CHANNEL", 32);
      std::ofstream(win::SystemRoot() / "m4sim.ini") << "[M4Sim]\nBoards=8\n";
    }
    core_ = std::make_unique<CRecorderCore>(testing::TestBin());
    ASSERT_EQ(core_->Init(nullptr, false), kStartOk);
    core_->SetActiveViewCount(Cameras());
  }
  virtual int Cameras() const { return 16; }
  void TearDown() override {
    core_->StopAll(kExitUser, false);
    core_.reset();
    RecorderTest::TearDown();
  }
  // The cell rectangle a camera's view was placed at.
  QRect PlaceOf(int camera) const { return core_->view(camera)->geometry(); }
  std::unique_ptr<CRecorderCore> core_;
};

TEST_F(RecorderCoreScreen, DoubleClickShowsOneCameraAndReturnsToTheSplit) {
  EXPECT_TRUE(std::filesystem::exists(win::SystemRoot() / "position_cap.ini"));
  ASSERT_EQ(core_->currentSplit(), 16);
  EXPECT_EQ(core_->SetSplit(0, -1), 0);
  EXPECT_EQ(core_->currentSplit(), 16);
  core_->ToggleCameraView(3, 0);
  EXPECT_EQ(core_->currentSplit(), 1);
  EXPECT_EQ(core_->layout().firstCamera(), 3);
  EXPECT_FALSE(core_->view(0)->isVisibleTo(core_.get()));
  EXPECT_EQ(PlaceOf(3).size(), core_->size());
  core_->ToggleCameraView(3, 0);
  EXPECT_EQ(core_->currentSplit(), 16);
  EXPECT_EQ(core_->layout().page(), 0);
  EXPECT_TRUE(core_->view(0)->isVisibleTo(core_.get()));
}

TEST_F(RecorderCoreScreen, RightDoubleClickBringsACameraIntoTheBigCell) {
  ASSERT_EQ(core_->SetSplit(6, 0), 1);
  const QRect big = PlaceOf(0);
  const QRect small = PlaceOf(4);
  EXPECT_GT(big.width(), small.width());
  core_->ToggleCameraView(4, 1);
  EXPECT_EQ(PlaceOf(4), big);
  EXPECT_EQ(PlaceOf(0), small);
  core_->ToggleCameraView(4, 1);  // already in the big cell
  EXPECT_EQ(PlaceOf(4), big);
}

// Moving the core window keeps the split, its page and a swap into the big
// cell: the cells are those of the screen size, now in the moved window.
TEST_F(RecorderCoreScreen, MoveToKeepsTheSplitWhereTheWindowGoes) {
  ASSERT_EQ(core_->SetSplit(6, 1), 1);
  core_->ToggleCameraView(9, 1);
  const QRect big = PlaceOf(9);
  core_->MoveTo(12, 40, 812, 728);
  EXPECT_EQ(core_->geometry(), QRect(12, 40, 800, 688));
  EXPECT_EQ(core_->currentSplit(), 6);
  EXPECT_EQ(core_->layout().page(), 1);
  EXPECT_EQ(PlaceOf(9), big);
  EXPECT_TRUE(core_->view(9)->isVisibleTo(core_.get()));
  EXPECT_FALSE(core_->view(0)->isVisibleTo(core_.get()));
}

TEST_F(RecorderCoreScreen, PagesTurnAndTheSelectionFollowsThePage) {
  ASSERT_EQ(core_->SetSplit(4, 0), 1);
  core_->SelectCamera(1);
  ASSERT_EQ(core_->NextPage(false), 1);
  EXPECT_EQ(core_->layout().firstCamera(), 4);
  EXPECT_EQ(core_->selectedCamera(), 4);
  EXPECT_TRUE(core_->CameraShows(5));
  EXPECT_FALSE(core_->CameraShows(1));
  // Split 16 of 16 cameras has no other page.
  ASSERT_EQ(core_->SetSplit(16, 0), 1);
  EXPECT_EQ(core_->NextPage(true), 0);
}

TEST_F(RecorderCoreScreen, SetPageBringsTheCamerasPage) {
  ASSERT_EQ(core_->SetSplit(4, 0), 1);
  EXPECT_EQ(core_->SetPage(9), 1);
  EXPECT_EQ(core_->layout().firstCamera(), 8);
  EXPECT_TRUE(core_->CameraShows(9));
  EXPECT_EQ(core_->SetPage(10), 0);  // already shown
  for (int camera : {-1, 16, 40}) EXPECT_EQ(core_->SetPage(camera), 0);
  EXPECT_EQ(core_->layout().firstCamera(), 8);
  ASSERT_EQ(core_->SetSplit(16, 0), 1);
  EXPECT_EQ(core_->SetPage(9), 0);  // one page only
}

class RecorderCoreScreen32 : public RecorderCoreScreen {
 protected:
  int Cameras() const override { return 32; }
};

TEST_F(RecorderCoreScreen32, TheSpareViewRepeatsTheCameraBroughtIntoIt) {
  ASSERT_EQ(core_->viewCount(), 33);
  ASSERT_EQ(core_->SetSplit(33, 0), 1);
  EXPECT_TRUE(core_->CameraShows(32));
  core_->ToggleCameraView(5, 1);
  EXPECT_EQ(core_->mirroredCamera(), 5);
  EXPECT_EQ(core_->view(32)->cameraNumber(), 5);
  // A double click on the spare view shows the camera it repeats alone.
  core_->ToggleCameraView(32, 0);
  EXPECT_EQ(core_->currentSplit(), 1);
  EXPECT_EQ(core_->layout().firstCamera(), 5);
}

TEST_F(RecorderCoreScreen, TheStartUpEventWaitsForTheFirstDrain) {
  EXPECT_EQ(core_->dispatcher().GetQueuedCount(), 1u);
  core_->Start();
  EXPECT_TRUE(core_->IsTimerArmed(kTimerEventDrain));
  EXPECT_TRUE(testing::PumpUntil([&] { return core_->dispatcher().GetQueuedCount() == 0; }, 2000));
  core_->Stop(false);
  EXPECT_FALSE(core_->IsTimerArmed(kTimerEventDrain));
}

TEST_F(RecorderCoreScreen, SpeakerOutputsOutsideTheSixteenAreRefused) {
  EXPECT_TRUE(core_->SetHornOutput(0, 1, false));
  EXPECT_TRUE(core_->SetHornOutput(15, 1, false));
  EXPECT_FALSE(core_->SetHornOutput(16, 1, false));
  EXPECT_FALSE(core_->SetHornOutput(-1, 1, false));
}

}  // namespace
}  // namespace recorder
