// A second capture back end behind CCaptureBoard, chosen by its board type.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/boards/capture_board.h"
#include "platform/boards/tests/board_receiver.h"

namespace boards {

using boards_test::SimRoot;

namespace {

constexpr int kFakeType = 7;

// What the fake back end was asked, and how it answers.
struct FakeLog {
  std::vector<std::string> calls;
  std::string openFailure;  // non-empty: Open fails with this message
  int made = 0;             // back ends made
};

// Delivers one preview picture of channel 3 when the preview starts; has
// sensors (input 1 active) but no relays.
class FakeSource : public CaptureSource {
 public:
  explicit FakeSource(FakeLog& log) : log_(log) {}

  bool Open(const CaptureOpening& o, std::string& failure) override {
    log_.calls.push_back("Open format=" + std::to_string(o.videoFormat) +
                         " sort=" + std::to_string(o.videoSort) +
                         " overlay=" + std::to_string(o.overlay) +
                         " channels=" + std::to_string(o.channelCount) +
                         " cameras=" + std::to_string(o.cameras.size()));
    failure = log_.openFailure;
    context_ = o.context;
    preview_ = o.previewCallback;
    return failure.empty();
  }
  void Close() override { log_.calls.push_back("Close"); }
  int StartPreview(int overlay) override {
    log_.calls.push_back("StartPreview " + std::to_string(overlay));
    tagM4_PREVIEW_FRAME frame{};
    frame.channel = 3;
    preview_(context_, &frame);
    return 1;
  }
  int StopPreview() override {
    log_.calls.push_back("StopPreview");
    return 1;
  }
  int StartCapture(int channel) override {
    log_.calls.push_back("StartCapture " + std::to_string(channel));
    return 1;
  }
  int StopCapture(int channel) override {
    log_.calls.push_back("StopCapture " + std::to_string(channel));
    return 1;
  }
  int QuerySensors(int* flags, int count) override {
    for (int i = 0; i < count; ++i) flags[i] = i == 1;
    return 1;
  }
  int SetupWatchdog(int use, int time, int bell) override {
    log_.calls.push_back("Watchdog " + std::to_string(use) + " " + std::to_string(time) + " " +
                         std::to_string(bell));
    return 1;
  }

 private:
  FakeLog& log_;
  void* context_ = nullptr;
  M4_PREVIEW_CALLBACK preview_ = nullptr;
};

// The built-in back ends and the fake one.
CaptureSourceTypes WithFake(FakeLog& log) {
  CaptureSourceTypes types = BuiltInSourceTypes();
  types.push_back({kFakeType, "test source", [&log](const std::filesystem::path&) {
                     ++log.made;
                     return std::make_unique<FakeSource>(log);
                   }});
  return types;
}

struct Messages {
  std::vector<std::string> shown;
  CCaptureBoard::MessageSink sink() {
    return [this](std::string_view t) { shown.emplace_back(t); };
  }
};

std::vector<int> g_previewChannels;
void OnPreview(void* context, tagM4_PREVIEW_FRAME* frame) {
  if (context == &g_previewChannels) g_previewChannels.push_back(int(frame->channel));
}
void OnEncoded(void*, tagM4_ENCODE_FRAME*) {}

int OpenAs(CCaptureBoard& board, int boardType) {
  return board.Open(boardType, 1, 1, 1, 0, 4, std::vector<CaptureCameraSettings>(4),
                    &g_previewChannels, OnPreview, OnEncoded);
}

}  // namespace

TEST(CaptureSourceSeam, TheBoardTypeChoosesTheBackEndThatServesTheFacade) {
  FakeLog log;
  Messages messages;
  CCaptureBoard board(messages.sink(), {}, WithFake(log));
  board.SetStopPauses({}, {});
  g_previewChannels.clear();

  ASSERT_EQ(OpenAs(board, kFakeType), 1);
  EXPECT_EQ(board.StartPreview(1), 1);
  EXPECT_EQ(g_previewChannels, std::vector<int>{3}) << "the back end's pictures reach the context";
  EXPECT_EQ(board.StartCapture(-1), 1);
  int flags[4] = {};
  EXPECT_EQ(board.QuerySensors(flags, 4), 1);
  EXPECT_EQ(flags[1], 1);
  const int relays[16] = {1};
  EXPECT_EQ(board.SetRelays(relays, 16), 0) << "an operation the back end lacks gives 0";
  EXPECT_EQ(board.SetupWatchdog(1, 60, 1), 1);
  board.Close();
  EXPECT_EQ(board.SetupWatchdog(0, 60, 0), 0) << "closed: the back end is not asked";
  const std::vector<std::string> expected = {
      "Open format=1 sort=1 overlay=1 channels=4 cameras=4",
      "StartPreview 1", "StartCapture -1", "Watchdog 1 60 1", "StopPreview", "Close"};
  EXPECT_EQ(log.calls, expected);

  ASSERT_EQ(OpenAs(board, kFakeType), 1);
  EXPECT_EQ(log.made, 1) << "the back end stays while the board type does";
  board.Close();

  SimRoot root(1);
  ASSERT_EQ(OpenAs(board, kBoardTypeM4), 1) << (messages.shown.empty() ? "" : messages.shown[0]);
  EXPECT_EQ(board.QuerySensors(flags, 4), 1);
  EXPECT_EQ(flags[1], 0) << "the simulated MPEG-4 board answers now";
  EXPECT_EQ(log.calls.size(), expected.size() + 2) << "and the fake no more";
  EXPECT_TRUE(messages.shown.empty());
}

TEST(CaptureSourceSeam, ABoardTypeWithoutBackEndOpensTheMpeg4Boards) {
  FakeLog log;
  SimRoot root(1);
  for (int boardType : {0, -1, 5, kBoardTypeM4}) {
    Messages messages;
    CCaptureBoard board(messages.sink(), {}, WithFake(log));
    board.SetStopPauses({}, {});
    ASSERT_EQ(OpenAs(board, boardType), 1) << boardType;
    EXPECT_TRUE(messages.shown.empty()) << boardType;
    int flags[4] = {1, 1, 1, 1};
    EXPECT_EQ(board.QuerySensors(flags, 4), 1) << "the simulated MPEG-4 board answers";
    EXPECT_EQ(flags[1], 0);
    board.Close();
  }
  EXPECT_EQ(log.made, 0) << "the fake back end serves its own type only";

  Messages messages;
  CCaptureBoard empty(messages.sink(), {}, CaptureSourceTypes{});
  EXPECT_EQ(OpenAs(empty, kBoardTypeM4), 0);
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(empty.StartCapture(-1), 0) << "no back end: nothing is asked";
}

TEST(CaptureSourceSeam, ABackEndThatFailsToOpenIsShownAndLeavesTheBoardClosed) {
  FakeLog log;
  log.openFailure = "Fake device error!";
  Messages messages;
  CCaptureBoard board(messages.sink(), {}, WithFake(log));
  EXPECT_EQ(OpenAs(board, kFakeType), 0);
  EXPECT_EQ(messages.shown, std::vector<std::string>{"Fake device error!"});
  EXPECT_EQ(board.state(), CCaptureBoard::kClosed);
  EXPECT_EQ(board.StartPreview(0), 0);
  board.Close();
  EXPECT_EQ(log.calls.size(), 1u) << "a board that did not open is not closed";
}

}  // namespace boards
