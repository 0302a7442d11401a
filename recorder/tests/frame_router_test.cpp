// The board's frames through the frame router to the channels, over fakes of
// the database and the core: the database warning and its popup once until a
// frame is stored again, the stored pictures counted, a channel's sound to
// every camera that takes it, board faults kept for one reading each, and
// preview pictures copied only for a camera whose text is burnt into them;
// a network camera's quad picture in split 4 cut for the views after it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/config/event_action.h"
#include "recorder/channel/store_decision.h"
#include "recorder/channel/tests/channel_fakes.h"
#include "recorder/channel_set.h"
#include "recorder/frame_router.h"
#include "recorder/recorder_messages.h"
#include "recorder/tests/recorder_fixture.h"

namespace recorder {
namespace {

class FakeCore : public events::ICameraEventCore {
 public:
  int Log(int, uint32_t, int32_t, std::string_view) override { return 1; }
  int PostEvent(const events::tagALARM_EVENT& event) override {
    posted.push_back(event.kind);
    return 1;
  }
  std::string GetSkinText(int) override { return "text"; }
  uint32_t GetTickCount() override { return 1000; }
  uint32_t GetTimeSeconds() override { return 0; }
  std::vector<int> posted;
};

constexpr int kCameras = 4;
constexpr int kMostCameras = 32;

class FrameRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (auto& camera : cameras_) {
      camera.use = 1;
      for (auto& day : camera.schedule)
        for (auto& hour : day) hour = channel::kModeContinuous;
    }
    CreateChannels(kCameras);
  }
  void CreateChannels(int count) {
    channels_.Destroy();
    system_.channelCount = count;
    channels_.SetChannelCount(count);
    channels_.Create(&window_, &system_, cameras_.data(),
                     {.store = &store_,
                      .feed = &feed_,
                      .host = &host_,
                      .events = &core_,
                      .diskWarning = &latch_});
    for (int i = 0; i < count; ++i) channels_.at(i)->recorder().SetEnabled(true);
  }
  void TearDown() override { channels_.Destroy(); }

  void Send(uint32_t channel, uint8_t kind) {
    tagM4_ENCODE_FRAME frame{};
    frame.channel = channel;
    frame.kind = kind;
    frame.data = picture_.data();
    frame.length = static_cast<uint32_t>(picture_.size());
    frame.width = 352;
    frame.height = 240;
    router_.OnEncoded(frame);
  }
  int DiskWarnings() const {
    int n = 0;
    for (int kind : core_.posted) n += kind == dvr::config::EK_DISK_WARNING;
    return n;
  }

  QApplication& app_ = testing::App();  // before the windows
  dvr::config::tagSYSTEM_CONFIG system_{};
  std::array<dvr::config::tagCAMERA_CONFIG, kMostCameras> cameras_{};
  QWidget window_;
  channel::testing::FakeStore store_;
  channel::testing::FakeFeed feed_;
  channel::testing::FakeHost host_;
  FakeCore core_;
  events::CDiskWarningLatch latch_;
  CChannelSet channels_;
  std::vector<uint32_t> posts_;
  CFrameRouter router_{channels_, latch_, [this](uint32_t message) { posts_.push_back(message); }};
  std::vector<uint8_t> picture_ = std::vector<uint8_t>(600, 0x5A);
};

TEST_F(FrameRouterTest, RefusedFramesWarnOnceUntilAFrameIsStoredAgain) {
  struct Step {
    bool refused;
    int warnings;  // database warnings raised so far
    int popups;    // popups asked for so far
    uint64_t saved;
  };
  for (bool popup : {true, false}) {
    SCOPED_TRACE(popup ? "with the popup" : "without the popup");
    core_.posted.clear();
    posts_.clear();
    router_.ResetSavedFrames();
    router_.SetDiskWarningPopup(popup);
    const int p = popup ? 1 : 0;
    const Step steps[] = {{true, 1, p, 0}, {true, 1, p, 0}, {false, 1, p, 1}, {true, 2, 2 * p, 1},
                          {false, 2, 2 * p, 2}};
    const uint64_t delivered = router_.deliveredFrames();
    for (const Step& step : steps) {
      store_.refuse = step.refused ? 1 : 0;
      Send(1, M4_KIND_KEY_FRAME);
      EXPECT_EQ(DiskWarnings(), step.warnings);
      EXPECT_EQ(static_cast<int>(posts_.size()), step.popups);
      EXPECT_EQ(router_.savedFrames(), step.saved);
    }
    // Refused or stored, every frame was handed on.
    EXPECT_EQ(router_.deliveredFrames(), delivered + std::size(steps));
    for (uint32_t message : posts_) EXPECT_EQ(message, WM_DB_FAILURE);
  }
}

// After the operator answered the database alert, the refusal run still
// going on asks for the popup once more; the warning event is not repeated.
TEST_F(FrameRouterTest, AnsweredPopupIsAskedForAgainWithinARefusalRun) {
  router_.SetDiskWarningPopup(true);
  store_.refuse = 4;
  Send(1, M4_KIND_KEY_FRAME);
  Send(1, M4_KIND_KEY_FRAME);
  EXPECT_EQ(posts_.size(), 1u);
  router_.RearmDiskWarningPopup();
  Send(1, M4_KIND_KEY_FRAME);
  Send(1, M4_KIND_KEY_FRAME);
  EXPECT_EQ(posts_.size(), 2u);
  EXPECT_EQ(DiskWarnings(), 1);
}

TEST_F(FrameRouterTest, SoundGoesToEveryCameraThatTakesItAndOnlyPicturesCount) {
  cameras_[0].audioChannel = 2;
  cameras_[3].audioChannel = 2;
  Send(2, M4_KIND_AUDIO);
  ASSERT_EQ(store_.frames.size(), 2u);
  EXPECT_EQ(store_.frames[0].header.camera, 0);
  EXPECT_EQ(store_.frames[1].header.camera, 3);
  for (const auto& f : store_.frames) EXPECT_EQ(f.header.audio, 1);
  EXPECT_EQ(router_.savedFrames(), 0u);
  // A channel beyond the cameras is not routed.
  Send(kCameras, M4_KIND_KEY_FRAME);
  EXPECT_EQ(store_.frames.size(), 2u);
}

TEST_F(FrameRouterTest, BoardFaultsAreKeptForOneReadingEach) {
  int wakes = 0;
  router_.SetBoardNoticeWaker([&] {
    ++wakes;
    EXPECT_TRUE(router_.TakeBoardNotice(3));  // already noted when the core is woken
  });
  Send(3, M4_KIND_BOARD_FAULT);
  EXPECT_EQ(wakes, 1);
  router_.SetBoardNoticeWaker({});
  Send(3, M4_KIND_BOARD_FAULT);
  Send(CFrameRouter::kBoardNotices, M4_KIND_BOARD_FAULT);  // no such board
  for (int board = -1; board <= CFrameRouter::kBoardNotices; ++board)
    EXPECT_EQ(router_.TakeBoardNotice(board), board == 3) << board;
  EXPECT_FALSE(router_.TakeBoardNotice(3));
  EXPECT_TRUE(store_.frames.empty());
}

// The board's (or the network camera library's) picture is not the
// router's to write: only a camera whose text is burnt in gets a copy, and
// publishes that.
TEST_F(FrameRouterTest, OnlyACameraWithTextToBurnGetsACopyOfThePreviewPicture) {
  struct Case {
    const char* name;
    int type;  // 0 a board camera, 1 a network camera
    uint32_t overlayMode;
    const char* text;
    bool copied;
  };
  const Case cases[] = {{"no text", 0, 1, "", false},
                        {"text the view draws", 0, 0, "TOTAL 12.50", false},
                        {"text burnt in", 0, 1, "TOTAL 12.50", true},
                        {"network camera without text", 1, 1, "", false},
                        {"network camera with text burnt in", 1, 1, "TOTAL 12.50", true}};
  constexpr int kWidth = 352, kHeight = 240;
  const std::vector<uint8_t> board(kWidth * kHeight * 3, 0x40);
  win::LOGFONTA font{};
  font.lfHeight = -16;
  std::strcpy(font.lfFaceName, "DejaVu Sans Mono");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    channel::COverlayTextManager& text = channels_.at(1)->text();
    text.Setup("", font, 0x0000FF, 8, 8, 0, 0, c.overlayMode);
    text.Clear();
    if (*c.text) text.AddText(0, c.text, "", 0, 0);
    feed_.images.clear();
    cameras_[1].type = c.type;
    if (c.type == 0) {
      tagM4_PREVIEW_FRAME frame{};
      frame.channel = 1;
      frame.data = board.data();
      frame.length = static_cast<uint32_t>(board.size());
      frame.width = kWidth;
      frame.height = kHeight;
      router_.OnPreview(frame);
    } else {
      router_.OnNetworkPicture(1, board.data(), kWidth, kHeight,
                               static_cast<uint32_t>(board.size()), 0);
    }
    // The preview path publishes first (a network camera's picture is then
    // published again as it is recorded).
    ASSERT_EQ(feed_.images.size(), c.type == 0 ? 1u : 2u);
    const auto& published = feed_.images[0];
    EXPECT_EQ(published.camera, 1);
    EXPECT_EQ(published.data != board.data(), c.copied);
    ASSERT_EQ(published.bytes.size(), board.size());
    int red = 0;  // B G R
    for (size_t i = 0; i + 2 < published.bytes.size(); i += 3)
      red += published.bytes[i] == 0 && published.bytes[i + 1] == 0 &&
             static_cast<uint8_t>(published.bytes[i + 2]) == 0xFF;
    EXPECT_EQ(red > 0, c.copied) << red;
    EXPECT_TRUE(std::all_of(board.begin(), board.end(), [](uint8_t b) { return b == 0x40; }));
  }
}

// While split 4 shows, the picture of a network camera whose source sends
// four cameras in one picture is cut: its quarters go to the camera's view
// and the three after it, each only when that view is a board camera's below
// min(channels, 32). In another split, and for a camera of one picture, the
// whole picture goes to the camera's view alone.
TEST_F(FrameRouterTest, NetworkQuadPictureFeedsTheBoardViewsAfterTheCamera) {
  struct Case {
    const char* name;
    int channels;
    int camera;
    int otherNetwork;  // a further network camera's view, -1 none
    bool quad;
    bool quadSource;
    std::array<int, 4> views;  // the view showing quarter 0..3, -1 none
  };
  const Case cases[] = {{"camera 1 of 4", 4, 0, -1, true, true, {0, 1, 2, 3}},
                        {"camera 3 of 4", 4, 2, -1, true, true, {2, 3, -1, -1}},
                        {"camera 31 of 32", 32, 30, -1, true, true, {30, 31, -1, -1}},
                        {"a network camera after it", 4, 0, 2, true, true, {0, 1, -1, 3}},
                        {"split 9", 4, 0, -1, false, true, {-1, -1, -1, -1}},
                        {"a camera of one picture", 4, 0, -1, true, false, {-1, -1, -1, -1}}};
  // Bottom row first: the top quarters on the screen are the last rows.
  constexpr int kWidth = 352, kHeight = 240, kRow = kWidth * 3;
  std::vector<uint8_t> picture(static_cast<size_t>(kRow) * kHeight);
  const uint8_t kQuarterValue[4] = {0x10, 0x20, 0x30, 0x40};  // top left, top right, ...
  for (int row = 0; row < kHeight; ++row)
    for (int x = 0; x < kWidth; ++x) {
      const int quarter = (row < kHeight / 2 ? 2 : 0) + (x < kWidth / 2 ? 0 : 1);
      std::fill_n(picture.begin() + row * kRow + x * 3, 3, kQuarterValue[quarter]);
    }
  const size_t quarterBytes = picture.size() / 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& camera : cameras_) camera.type = 0;
    cameras_[static_cast<size_t>(c.camera)].type = 1;
    if (c.otherNetwork >= 0) cameras_[static_cast<size_t>(c.otherNetwork)].type = 1;
    CreateChannels(c.channels);
    feed_.images.clear();
    router_.SetQuadScreen(c.quad);
    router_.SetQuadSources(c.quadSource ? 1u << c.camera : 0);
    router_.OnNetworkPicture(c.camera, picture.data(), kWidth, kHeight,
                             static_cast<uint32_t>(picture.size()), 0);
    std::array<int, CChannelSet::kMaxViews> quarters{};
    quarters.fill(-1);
    bool whole = false;
    for (const auto& image : feed_.images) {
      if (image.bytes.size() == picture.size()) {
        whole = whole || image.camera == c.camera;
        continue;
      }
      ASSERT_EQ(image.bytes.size(), quarterBytes) << image.camera;
      ASSERT_EQ(quarters[static_cast<size_t>(image.camera)], -1) << image.camera;
      const auto value = static_cast<uint8_t>(image.bytes[0]);
      const int quarter = static_cast<int>(std::find(kQuarterValue, kQuarterValue + 4, value) -
                                           kQuarterValue);
      EXPECT_TRUE(std::all_of(image.bytes.begin(), image.bytes.end(),
                              [value](char b) { return static_cast<uint8_t>(b) == value; }));
      quarters[static_cast<size_t>(image.camera)] = quarter;
    }
    for (int quarter = 0; quarter < 4; ++quarter) {
      const int view = c.camera + quarter;
      if (view < CChannelSet::kMaxViews) {
        EXPECT_EQ(quarters[static_cast<size_t>(view)], c.views[quarter] >= 0 ? quarter : -1)
            << "view " << view;
      }
    }
    // The recording takes the whole picture either way.
    EXPECT_TRUE(whole);
  }
  router_.SetQuadScreen(false);
  router_.SetQuadSources(0);
}

}  // namespace
}  // namespace recorder
