/*
 * Runs CCaptureBoard, and at the end CM4Board directly, against simulated boards and checks what
 * reaches the callbacks. Each test that needs boards first creates a SimRoot, whose settings file
 * fixes their number, and only then opens the device. Events such as video loss or motion are
 * caused by text commands through Control, whose status reply also shows what settings the board
 * received. Pictures, streams and sound collect in a BoardReceiver, and tests wait on a condition
 * over its records because delivery is not in step with the test. Control commands and status
 * lines count cameras from 1, while records and board calls count channels from 0.
 */
#include "platform/boards/capture_board.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "platform/boards/m4_capture_source.h"
#include "platform/boards/m4sim_client.h"
#include "platform/boards/tests/board_receiver.h"
#include "platform/codecs/mpeg4_decoder.h"

namespace boards {

using boards_test::BoardReceiver;
using boards_test::PreviewRecord;
using boards_test::SimRoot;

namespace {

using namespace std::chrono_literals;

// The sink keeps a pointer to this object, so it must outlive the board that uses it and must not
// be moved.
struct Messages {
  std::vector<std::string> shown;
  CCaptureBoard::MessageSink sink() {
    return [this](std::string_view t) { shown.emplace_back(t); };
  }
};

// Works only while a simulated device is open to answer on the socket. A failure is recorded but
// does not end the test, since a function with a return value cannot use ASSERT.
std::string Control(const std::string& command) {
  std::string reply;
  EXPECT_TRUE(SimControlRequest(SimControlSocketPath(), command, reply)) << reply;
  EXPECT_EQ(reply.rfind("OK", 0), 0u) << command << ": " << reply;
  return reply;
}

std::vector<CaptureCameraSettings> Cameras(int count) {
  std::vector<CaptureCameraSettings> cams(count);
  for (auto& c : cams) c.compressRate = 80;
  return cams;
}

// Members are destroyed in reverse order, so the board goes before the receiver and the messages
// it points to; keep board last. A SimRoot inside a test body is gone before any of them.
class CaptureBoardTest : public ::testing::Test {
 protected:
  bool Open(int channels, std::vector<CaptureCameraSettings> cams, int speakOut = 0) {
    board.SetStopPauses(10ms, 10ms);
    return board.Open(kBoardTypeM4, 1, 0, 0, speakOut, channels, cams, &receiver,
                      BoardReceiver::OnPreview, BoardReceiver::OnEncoded) == 1;
  }
  Messages messages;
  BoardReceiver receiver;
  CCaptureBoard board{messages.sink()};
};

}  // namespace

TEST_F(CaptureBoardTest, SixteenChannelsDeliverToTheContextAndNothingAfterStop) {
  SimRoot root(4);
  ASSERT_TRUE(Open(16, Cameras(16))) << (messages.shown.empty() ? "" : messages.shown[0]);
  ASSERT_EQ(board.StartPreview(0), 1);
  ASSERT_EQ(board.StartCapture(-1), 1);
  // The predicate runs with the receiver's mutex held, so it may read the records directly but
  // must not call Clear, which would lock it again.
  ASSERT_TRUE(receiver.WaitFor([&] {
    std::set<int> keyed, previewed;
    for (const auto& r : receiver.encoded)
      if (r.kind == M4_KIND_KEY_FRAME) keyed.insert(r.channel);
    for (const auto& p : receiver.previews) previewed.insert(p.channel);
    return keyed.size() == 16 && previewed.size() == 16;
  })) << "every channel delivers pictures and key frames";

  board.StopCapture(-1);
  // Set only after StopCapture has returned: callbacks that arrive while it is still stopping are
  // allowed, and marking earlier would count them as late.
  receiver.MarkEncodedStopped();
  std::atomic<int> busy{0};
  board.StopPreview(&busy);
  receiver.MarkPreviewStopped();
  // Over four frame intervals at the 30 frames a second that SimRoot sets, time enough for a stray
  // callback to show.
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(receiver.late(), 0) << "callbacks after the stop returned";
  board.Close();
  EXPECT_EQ(board.state(), CCaptureBoard::kClosed);

  std::lock_guard lock(receiver.mutex_);
  for (const auto& p : receiver.previews) {
    EXPECT_EQ(p.width, 352);
    EXPECT_EQ(p.height, 240);
    EXPECT_EQ(p.status & M4_STATUS_FORMAT_MASK, M4_FORMAT_UYVY);
    EXPECT_EQ(p.data.size(), 352u * 240 * 2);
  }
  // Colour bars on top (the first bar white), the dark ground below: the
  // brightness byte of a U Y V Y pixel is its second.
  const auto& top = receiver.previews.front().data;
  // Row 10, column 4: pixel 3524, two bytes each, plus 1 for the brightness.
  EXPECT_GT(top[(10 * 352 + 4) * 2 + 1], 200);
  EXPECT_LT(top[(230 * 352 + 340) * 2 + 1], 100);
  // Each channel's stream decodes from its first frame, a key frame, on.
  auto decoder = codecs::Mpeg4Decoder::Create();
  bool first = true;
  int decoded = 0;
  for (const auto& r : receiver.encoded) {
    // Relies on the picture kinds being numbered up to M4_KIND_INTER_FRAME, so that motion, audio
    // and other records are passed over.
    if (r.channel != 5 || r.kind > M4_KIND_INTER_FRAME) continue;
    if (first) {
      EXPECT_EQ(r.kind, M4_KIND_KEY_FRAME);
    }
    first = false;
    EXPECT_EQ(r.loss, 0);
    // Every picture of the channel goes through the one decoder in order of arrival, as an inter
    // frame builds on those before it. Only the first decoded picture has its colours checked.
    ASSERT_TRUE(decoder->Decode(r.data.data(), r.data.size()));
    EXPECT_EQ(decoder->width(), r.width);
    EXPECT_EQ(decoder->height(), r.height);
    if (decoded++ == 0) {
      std::vector<uint8_t> bgr(size_t(r.width) * r.height * 3);
      ASSERT_TRUE(decoder->CopyPicture(codecs::PixelLayout::Bgr24TopDown, r.width, r.height,
                                       bgr.data()));
      EXPECT_GT(bgr[(10 * r.width + 4) * 3], 200) << "white bar at the top left";
      EXPECT_LT(bgr[(230 * r.width + 340) * 3 + 2], 100) << "dark ground at the bottom";
    }
  }
  EXPECT_GT(decoded, 0);
}

TEST_F(CaptureBoardTest, BgrPreviewPicturesAreStoredBottomRowFirst) {
  SimRoot root(1, 1, M4_FORMAT_BGR24);
  ASSERT_TRUE(Open(4, {}));
  ASSERT_EQ(board.StartPreview(0), 1);
  ASSERT_TRUE(receiver.WaitFor([&] { return !receiver.previews.empty(); }));
  board.StopPreview(nullptr);
  std::lock_guard lock(receiver.mutex_);
  const PreviewRecord& p = receiver.previews.front();
  EXPECT_EQ(p.status & M4_STATUS_FORMAT_MASK, M4_FORMAT_BGR24);
  ASSERT_EQ(p.data.size(), 352u * 240 * 3);
  // Turns top-down coordinates into the stored order: y = 10 is found in stored row 229. The
  // result points at blue, green, red.
  const auto pixel = [&](int x, int y) { return &p.data[((239 - y) * 352 + x) * 3]; };
  EXPECT_GT(pixel(4, 10)[0], 200) << "white bar at the top left";
  EXPECT_LT(pixel(340, 230)[2], 100) << "dark ground at the bottom";
  EXPECT_GT(pixel(300, 10)[0], 200) << "blue bar at the top right";
  EXPECT_LT(pixel(300, 10)[1], 50);
}

TEST_F(CaptureBoardTest, ChannelCountMustMatchTheBoards) {
  SimRoot root(2);
  // Two boards serve 8 channels, four each, so asking for 16 has to fail.
  EXPECT_FALSE(Open(16, {}));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0], "Channel Infomation Error!");
  EXPECT_EQ(board.state(), CCaptureBoard::kClosed);
  int flags[32];
  EXPECT_EQ(board.QuerySensors(flags, 32), 0) << "the device was closed again";
  std::string reply;
  // No answer on the control socket shows that the failed open left no simulated device behind.
  EXPECT_FALSE(SimControlRequest(SimControlSocketPath(), "status", reply));
}

TEST_F(CaptureBoardTest, OpeningFailuresShowTheirMessage) {
  {
    // The inner scope removes this folder before the second case sets up its own.
    SimRoot root(0);
    EXPECT_FALSE(Open(4, {}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0], "Open device error!");
  }
  TempRoot empty;
  Messages m;
  // A second board object with its own messages, since the fixture's list already holds the first
  // error.
  CCaptureBoard nowhere(m.sink(), empty.path());
  EXPECT_EQ(nowhere.Open(kBoardTypeM4, 1, 0, 0, 0, 4, {}, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(m.shown.size(), 1u);
  EXPECT_EQ(m.shown[0], "Library loading error!");
}

TEST_F(CaptureBoardTest, OpenPassesTheCameraSettingsToTheBoard) {
  SimRoot root(1);
  auto cams = Cameras(4);
  cams[0].imageResolution = 15;  // 704 x 480 for the whole board
  cams[1].use = 0;
  cams[2].compressMode = 2;
  cams[2].compressMinBitrate = -1;
  cams[2].compressRate = 100;
  cams[2].mdValue = 0x1234;
  // Holds a channel number, not a switch: 1 set on cams[3] turns on the audio of channel 1, which
  // the status lists as camera 2.
  cams[3].useSound = 1;
  ASSERT_TRUE(Open(4, cams));
  const std::string status = Control("status");
  EXPECT_NE(status.find("board 0 size=704x480 code=15"), std::string::npos) << status;
  EXPECT_NE(status.find("firmware=1"), std::string::npos);
  EXPECT_NE(status.find("camera 1 enabled=1 capture=0 loss=0 md=1 sensitivity=0 audio=0 mode=0 "
                        "quantizer=7"),
            std::string::npos)
      << status;
  EXPECT_NE(status.find("camera 2 enabled=0 capture=0 loss=0 md=0"), std::string::npos);
  EXPECT_NE(status.find("camera 2 enabled=0 capture=0 loss=0 md=0 sensitivity=0 audio=1"),
            std::string::npos)
      << "audio of channel 1 is recorded with camera 3";
  // Three rules meet here: the sensitivity is the low byte of mdValue (0x34 is 52), a rate of 100
  // gives quantizer 0, and compress mode 2 without a minimum bitrate falls back to mode 0.
  EXPECT_NE(status.find("camera 3 enabled=1 capture=0 loss=0 md=1 sensitivity=52 audio=0 mode=0 "
                        "quantizer=0 bitrate=-1"),
            std::string::npos)
      << status;
}

TEST_F(CaptureBoardTest, SensorsRelaysAndColours) {
  SimRoot root(1);
  ASSERT_TRUE(Open(4, {}));
  int flags[32];
  Control("sensors 0xFFFFFFFE");
  ASSERT_EQ(board.QuerySensors(flags, 32), 1);
  EXPECT_EQ(flags[0], 1) << "a clear bit is an active input";
  for (int i = 1; i < 32; ++i) EXPECT_EQ(flags[i], 0) << i;
  Control("sensor 7 on");
  Control("sensor 0 off");
  ASSERT_EQ(board.QuerySensors(flags, 32), 1);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[7], 1);

  int relays[20];
  // Even entries below 16 give the bits of 0x5555. Entries 16 to 19 are all on, so they would show
  // in the reply if they were passed along.
  for (int i = 0; i < 20; ++i) relays[i] = i % 2 == 0 || i >= 16;
  board.SetRelays(relays, 20);
  EXPECT_EQ(Control("relays"), "OK 0x5555\n") << "only the first 16 reach the board";

  board.SetBrightness(1, 10);
  board.SetContrast(1, 20);
  board.SetSaturation(1, 30);
  // Wider than a byte on purpose: only the low eight bits come back, as 0xFF below.
  board.SetHue(1, 0x1FF);
  uint8_t b, c, s, h;
  ASSERT_EQ(board.GetColor(1, &b, &c, &s, &h), 1);
  EXPECT_EQ(b, 10);
  EXPECT_EQ(c, 20);
  EXPECT_EQ(s, 30);
  EXPECT_EQ(h, 0xFF);

  EXPECT_EQ(board.SetupWatchdog(1, 60, 1), 1);
  EXPECT_NE(Control("status").find("watchdog=armed time=60"), std::string::npos);
  board.Close();
  EXPECT_EQ(board.GetColor(1, &b, &c, &s, &h), 0);
  EXPECT_EQ(board.SetupWatchdog(0, 60, 0), 0);
}

// The wanted quantizers fit 31 * (100 - quality) / 100 rounded up: 80 gives 6.2 and so 7, 50 gives
// 15.5 and so 16; 101 is treated like 100. A mode lacking a rate it needs becomes 0: mode 1 with
// bitrate -1, mode 2 with minimum -1. The rates themselves pass through unchanged, even then.
TEST(BitrateCommand, ModeAndQuantizerRules) {
  struct Case {
    int mode, quality, bitrate, max, min;
    int wantMode, wantQuantizer;
  } cases[] = {
      {0, 80, -1, -1, -1, 0, 7},     {0, 100, -1, -1, -1, 0, 0}, {0, 0, -1, -1, -1, 0, 31},
      {0, 101, -1, -1, -1, 0, 0},    {1, 50, -1, 0, 0, 0, 16},   {1, 50, 512, -1, -1, 1, 16},
      {2, 50, 512, 1024, -1, 0, 16}, {2, 50, 512, 1024, 256, 2, 16},
  };
  for (const auto& c : cases) {
    const auto cmd = MakeBitrateCommand(c.mode, c.quality, c.bitrate, c.max, c.min);
    EXPECT_EQ(cmd.mode, c.wantMode) << c.mode << "/" << c.quality;
    EXPECT_EQ(cmd.quantizer, c.wantQuantizer) << c.quality;
    EXPECT_EQ(cmd.bitrate, c.bitrate);
    EXPECT_EQ(cmd.maxBitrate, c.max);
    EXPECT_EQ(cmd.minBitrate, c.min);
    EXPECT_EQ(cmd.reserved, 0);
  }
}

TEST_F(CaptureBoardTest, LossMotionAndFaultsArriveInTheCallbacks) {
  SimRoot root(2);
  ASSERT_TRUE(Open(8, Cameras(8)));
  ASSERT_EQ(board.StartPreview(0), 1);
  ASSERT_EQ(board.StartCapture(-1), 1);
  Control("loss 7 on");  // camera 7: channel 6
  // Camera 2 is channel 1. The 32 x 32 area at the top left covers two by two cells of 16 pixels.
  Control("motion 2 0 0 32 32");
  Control("fault 1");
  // The four events may come in any order; records pile up, so each pass looks through everything
  // received so far.
  ASSERT_TRUE(receiver.WaitFor([&] {
    bool loss = false, motion = false, fault = false, preview = false;
    for (const auto& r : receiver.encoded) {
      loss |= r.channel == 6 && r.loss == 1 && r.data.empty();
      motion |= r.channel == 1 && r.kind == M4_KIND_MOTION && r.data.size() > 2 && r.data[0];
      fault |= r.kind == M4_KIND_BOARD_FAULT && r.channel == 1;
    }
    for (const auto& p : receiver.previews) preview |= p.channel == 6 && (p.status & M4_STATUS_VIDEO_LOSS);
    return loss && motion && fault && preview;
  }));
  {
    std::lock_guard lock(receiver.mutex_);
    for (const auto& r : receiver.encoded) {
      // Motion records from before the command took effect have an empty first byte and are
      // skipped.
      if (r.channel != 1 || r.kind != M4_KIND_MOTION || !r.data[0]) continue;
      // 352 x 240: 22 x 15 cells; cells 0, 1, 22 and 23 move.
      ASSERT_EQ(r.data.size(), 22u * 15 / 8 + 1);
      // Cells fill each byte from its highest bit down, so cells 0 and 1 are 0x80 and 0x40.
      EXPECT_EQ(r.data[0], 0xC0);
      EXPECT_EQ(r.data[2], 0x03);  // cells 22 and 23: bits 6 and 7 of byte 2
      for (size_t i = 0; i < r.data.size(); ++i)
        if (i != 0 && i != 2) {
          EXPECT_EQ(r.data[i], 0) << i;
        }
      break;
    }
  }
  // Must come before the loss ends: otherwise a picture of channel 6 from before the loss would
  // satisfy the wait and be taken for the first one after it.
  receiver.Clear();
  Control("loss 7 off");
  ASSERT_TRUE(receiver.WaitFor([&] {
    for (const auto& r : receiver.encoded)
      if (r.channel == 6 && r.loss == 0) return true;
    return false;
  }));
  {
    std::lock_guard lock(receiver.mutex_);
    for (const auto& r : receiver.encoded)
      if (r.channel == 6 && r.loss == 0) {
        EXPECT_EQ(r.kind, M4_KIND_KEY_FRAME) << "video returns with a key frame";
        break;
      }
  }
  EXPECT_EQ(board.ResetDevice(1), 1);
  EXPECT_NE(Control("status").find("board 1 size=352x240 code=0 resets=1"), std::string::npos);

  // One channel stopped: nothing more of it.
  board.StopCapture(3);
  receiver.Clear();
  // Three new frames of the neighbouring channel prove that the board kept running; without them,
  // the silence of channel 3 would mean nothing.
  ASSERT_TRUE(receiver.WaitFor([&] { return receiver.Count(2, M4_KIND_INTER_FRAME) >= 3; }));
  std::lock_guard lock(receiver.mutex_);
  EXPECT_EQ(receiver.Count(3, M4_KIND_INTER_FRAME) + receiver.Count(3, M4_KIND_KEY_FRAME), 0);
}

// The frame intervals the board's status says it let pass.
uint64_t Skipped() {
  const std::string status = Control("status");
  // The line break in the search text ties the match to the start of a line; with it the text is 9
  // characters long, which is the step to the number below.
  const size_t at = status.find("\nskipped=");
  EXPECT_NE(at, std::string::npos) << status;
  return at == std::string::npos ? 0 : std::stoull(status.substr(at + 9));
}

TEST_F(CaptureBoardTest, ACallbackThatHoldsTheBoardCostsTheFramesOfThatTimeAndIsCounted) {
  SimRoot root(1);
  ASSERT_TRUE(Open(4, Cameras(4)));
  ASSERT_EQ(board.StartCapture(-1), 1);
  ASSERT_TRUE(receiver.WaitFor([&] { return receiver.Count(0, M4_KIND_KEY_FRAME) >= 1; }));
  const uint64_t before = Skipped();
  // The receiver swaps this back to 0 in the next callback, so exactly one callback sleeps.
  receiver.holdOnceMs = 400;  // twelve frame intervals
  receiver.Clear();
  ASSERT_TRUE(receiver.WaitFor([&] { return receiver.Count(3, M4_KIND_INTER_FRAME) >= 3; }))
      << "the board goes on at its pace";
  // Fewer than the twelve intervals held, which leaves room for timing differences.
  EXPECT_GE(Skipped() - before, 8u);
}

TEST_F(CaptureBoardTest, AudioArrivesOnlyForEnabledChannels) {
  SimRoot root(1);
  auto cams = Cameras(4);
  cams[0].useSound = 2;
  ASSERT_TRUE(Open(4, cams));
  ASSERT_EQ(board.StartCapture(-1), 1);
  // Ten parts of about 8000 * 2 / 30 = 533 bytes each, hence the lower bound of 5000 bytes at the
  // end.
  ASSERT_TRUE(receiver.WaitFor([&] { return receiver.Count(2, M4_KIND_AUDIO) >= 10; }));
  std::lock_guard lock(receiver.mutex_);
  size_t bytes = 0;
  for (const auto& r : receiver.encoded)
    if (r.kind == M4_KIND_AUDIO) {
      EXPECT_EQ(r.channel, 2);
      // In audio records the size fields carry the bits per sample and the samples per second.
      EXPECT_EQ(r.width, 16);
      EXPECT_EQ(r.height, 8000);
      bytes += r.data.size();
    }
  EXPECT_GT(bytes, 10u * 500);  // 8000 samples of 2 bytes a second, 30 parts
}

TEST_F(CaptureBoardTest, SplitFourDeliversOneQuadPictureABoard) {
  SimRoot root(2);
  ASSERT_TRUE(Open(8, {}));
  EXPECT_EQ(board.SetPreviewSplitAndStartCh(4, 0), 1);
  EXPECT_EQ(board.SetPreviewSplitAndStartCh(5, 0), 0) << "no such split";
  EXPECT_EQ(board.SetPreviewSplitAndStartCh(4, 8), 0) << "no such channel";
  Control("loss 6 on");  // camera 6: channel 5
  ASSERT_EQ(board.StartPreview(0), 1);
  ASSERT_TRUE(receiver.WaitFor([&] { return receiver.previews.size() >= 6; }));
  {
    std::lock_guard lock(receiver.mutex_);
    for (const auto& p : receiver.previews) {
      // A quad picture bears the first channel of its board, 0 or 4 here, and loss is reported by
      // quarter instead of for the whole picture.
      EXPECT_TRUE(p.channel == 0 || p.channel == 4) << p.channel;
      EXPECT_TRUE(p.status & M4_STATUS_QUAD);
      EXPECT_EQ(p.width, 352);
      const bool lostQuarter = p.status & M4_STATUS_QUARTER_LOSS(1);
      EXPECT_EQ(lostQuarter, p.channel == 4) << "channel 5 is quarter 1 of board 1";
      EXPECT_FALSE(p.status & M4_STATUS_VIDEO_LOSS);
    }
  }
  Control("refuse on");
  EXPECT_EQ(board.SetPreviewStartCh(4), 0) << "refusal can be forced";
}

TEST_F(CaptureBoardTest, ScreensOfMoreThanSixteenCellsGetHalfSizePictures) {
  SimRoot root(8);
  ASSERT_TRUE(Open(32, {}));
  Control("refuse off");  // an earlier test may have left it on
  // 33 is the one split above 16; each side of the picture is then halved, from 352 x 240.
  ASSERT_EQ(board.SetPreviewSplitAndStartCh(33, 0), 1);
  ASSERT_EQ(board.StartPreview(0), 1);
  ASSERT_TRUE(receiver.WaitFor([&] { return receiver.previews.size() >= 8; }));
  std::lock_guard lock(receiver.mutex_);
  for (const auto& p : receiver.previews) {
    EXPECT_EQ(p.width, 176);
    EXPECT_EQ(p.height, 120);
    EXPECT_EQ(p.data.size(), 176u * 120 * 2);
  }
}

TEST_F(CaptureBoardTest, SpeakerOutputs) {
  SimRoot root(1);
  ASSERT_TRUE(Open(4, {}, 1));
  EXPECT_EQ(board.hornMode(), CCaptureBoard::kHornPresent);
  int flags[16] = {};
  // Each output is one character in the state file, in table order, so entries 3 and 15 become the
  // fourth and the last.
  flags[3] = 1;
  flags[15] = 1;
  EXPECT_EQ(board.SetHornStates(flags, 8), 0) << "the whole table or nothing";
  EXPECT_EQ(board.SetHornStates(flags, 16), 1);
  std::string state;
  std::ifstream(root.path() / "run/horn.state") >> state;
  EXPECT_EQ(state, "0001000000000001");
  uint8_t bytes[16];
  EXPECT_EQ(board.GetHornStates(bytes, 16), 16);
  EXPECT_EQ(bytes[3], 1);
  EXPECT_EQ(bytes[4], 0);
  ASSERT_EQ(board.StartPreview(0), 1);
  board.StopPreview(nullptr);
  // Opened afresh to read the file as it is after the stop.
  std::ifstream(root.path() / "run/horn.state") >> state;
  EXPECT_EQ(state, "0000000000000000") << "stopping the preview silences every output";
}

TEST_F(CaptureBoardTest, MissingSpeakerBoardStillOpens) {
  // The second argument installs no speaker board; setting the outputs still succeeds, but only
  // the table in memory changes and no state file appears.
  SimRoot root(1, 0);
  ASSERT_TRUE(Open(4, {}, 1));
  EXPECT_EQ(board.hornMode(), CCaptureBoard::kHornMissing);
  int flags[16] = {1};
  EXPECT_EQ(board.SetHornStates(flags, 16), 1);
  int states[16];
  EXPECT_EQ(board.GetHornStates(states, 16), 16) << "the table is kept";
  EXPECT_EQ(states[0], 1);
  EXPECT_FALSE(std::filesystem::exists(root.path() / "run/horn.state"));
}

namespace {
// Stops the board from within its own callback, on the first call only: the counter is compared
// before it is raised, so after a restart later calls just count. The board pointer must be set
// before any callback can run.
struct SelfStopper {
  CM4Board* board = nullptr;
  std::atomic<int> encoded{0}, previews{0};
  static void OnEncoded(void* c, tagM4_ENCODE_FRAME*) {
    auto* s = static_cast<SelfStopper*>(c);
    if (s->encoded++ == 0) s->board->StopCaptureAll();
  }
  static void OnPreview(void* c, tagM4_PREVIEW_FRAME*) {
    auto* s = static_cast<SelfStopper*>(c);
    if (s->previews++ == 0) s->board->StopPreview();
  }
};
}  // namespace

// If a stop waited for the running callback to end, it would wait for the very call it was made
// from and this test would hang.
TEST(BoardStop, StoppingFromInsideACallbackDoesNotWaitForItself) {
  SimRoot root(1);
  CM4Board board;
  ASSERT_EQ(board.Bind(), 1);
  SelfStopper stopper;
  stopper.board = &board;
  ASSERT_EQ(board.OpenDevice(0), 1);
  board.SetPreviewCallbackProc(SelfStopper::OnPreview, &stopper);
  board.SetEncodeDataCallbackProc(SelfStopper::OnEncoded, &stopper);
  ASSERT_EQ(board.StartPreview(), 1);
  ASSERT_EQ(board.StartCaptureAll(), 1);
  // Polls for 2 seconds at most, then goes on, so that a failure shows in the checks below.
  for (int i = 0; i < 400 && (stopper.encoded == 0 || stopper.previews == 0); ++i)
    std::this_thread::sleep_for(5ms);
  std::this_thread::sleep_for(200ms);
  // The records already prepared for the stopping channel still arrive; no
  // later ones do, and the preview ends with the picture that stopped it.
  EXPECT_LE(stopper.encoded.load(), 2);
  EXPECT_EQ(stopper.previews.load(), 1);
  ASSERT_EQ(board.StartPreview(), 1) << "and starts again";
  // The count still holds the one picture from before, so reaching 3 takes two new ones.
  for (int i = 0; i < 400 && stopper.previews < 3; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_GE(stopper.previews.load(), 3);
  EXPECT_EQ(board.CloseDevice(), 1);
}

}  // namespace boards
