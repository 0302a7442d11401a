/*
 * Drives one channel recorder with made-up board frames, motion data, sound and previews, and
 * checks what reaches its ports. The fixture owns the configuration and the fakes; its helpers
 * feed frames named in order, so the stored payloads show which frames were written and in what
 * order. Schedules, flags and fake answers are changed between frames to move the recorder from
 * one state to another. The fake clock advances only when a test or helper moves it, which makes
 * rate and time-out checks exact.
 */
#include "recorder/channel/channel_recorder.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/config/event_action.h"
#include "recorder/channel/tests/channel_fakes.h"

namespace channel {
namespace {

using namespace channel::testing;
using dvr::config::EK_CAMERA_MOVE;
using dvr::config::EK_LOSS;
using dvr::config::EK_MOTION;

constexpr int kW = 352, kH = 240;

// The recorder holds the address of camera_, so a test may change a setting between two frames and
// the next frame follows it.
class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    camera_.use = 1;
    SetSchedule(1);
    system_.soundTime = 10000;
    Start(3);
  }
  // Gives a new recorder but keeps the fakes and the frame counter. The pre-event and text ports
  // are joined only when their flags are set beforehand, so tests that need them set the flag and
  // call this again.
  void Start(int channel) {
    recorder_ = std::make_unique<CChannelRecorder>();
    ports_ = ChannelPorts{&store_, &feed_, &clock_, &host_, &events_, &motion_, nullptr, nullptr};
    if (withPreEvent_) ports_.preEvent = &preEvent_;
    if (withText_) ports_.text = &text_;
    recorder_->Init(channel, &system_, &camera_, nullptr, ports_);
    recorder_->SetEnabled(true);
  }
  // Fills every hour of every day, so the fake clock's time does not matter unless a test changes
  // a single hour.
  void SetSchedule(int mode) {
    for (auto& day : camera_.schedule)
      for (int& hour : day) hour = mode;
  }
  // A board frame 100 ms after the one before; its payload names it.
  int Board(int kind, int loss = 0, int eRecord = 0, int diskHalt = 0) {
    // The step is what the save-rate tests count on; motion and sound calls do not move the clock.
    clock_.tick += 100;
    payload_ = "frame" + std::to_string(next_++);
    return recorder_->OnEncodedFrame(0, eRecord, diskHalt, kind,
                                     reinterpret_cast<uint8_t*>(payload_.data()), kW, kH,
                                     static_cast<uint32_t>(payload_.size()), loss);
  }
  // Board motion data whose first byte is the detector's answer.
  int Motion(uint8_t answer) {
    // The other seven bytes are zero and unused by the fake detector.
    uint8_t bits[8] = {answer};
    return recorder_->OnEncodedFrame(0, 0, 0, kMotionData, bits, kW, kH, sizeof bits, 0);
  }
  std::vector<std::string> StoredPayloads() const {
    std::vector<std::string> out;
    for (const auto& f : store_.frames) out.push_back(f.data);
    return out;
  }

  dvr::config::tagSYSTEM_CONFIG system_;
  dvr::config::tagCAMERA_CONFIG camera_;
  FakeStore store_;
  FakeFeed feed_;
  FakeClock clock_;
  FakeHost host_;
  FakeEvents events_;
  FakeMotion motion_;
  FakePreEvent preEvent_;
  FakeText text_;
  bool withPreEvent_ = false;
  bool withText_ = false;
  ChannelPorts ports_;
  std::unique_ptr<CChannelRecorder> recorder_;
  std::string payload_;
  int next_ = 0;
};

TEST_F(RecorderTest, ContinuousFrameIsStoredWithItsHeader) {
  ASSERT_EQ(Board(kKeyFrame), 1);
  ASSERT_EQ(store_.frames.size(), 1u);
  const StoredFrame& f = store_.frames[0];
  EXPECT_TRUE(f.withPlace);
  EXPECT_EQ(f.header.marker, 0x0202);
  EXPECT_EQ(f.header.camera, 3);
  EXPECT_EQ(f.header.audio, 0);
  EXPECT_EQ(f.header.mode, 1);
  EXPECT_EQ(f.header.codec, 5);
  EXPECT_EQ(f.header.sizeCode, 7);
  EXPECT_EQ(f.header.keyFrame, 1);
  // "frame0" has six characters.
  EXPECT_EQ(f.header.dataLength, 6u);
  EXPECT_EQ(f.header.event, 0);
  EXPECT_EQ(f.header.time.wHour, 10);
  EXPECT_EQ(f.data, "frame0");
  EXPECT_TRUE(recorder_->lastFrameStored());
  // The indicator is reported on a change, not for each frame.
  EXPECT_EQ(host_.indicators, std::vector<int>{1});
  // Published with sequence 0; the next frame gets 1.
  ASSERT_EQ(feed_.encodes.size(), 1u);
  EXPECT_EQ(feed_.encodes[0].sequence, 0u);
  EXPECT_EQ(feed_.encodes[0].keyFrame, 1);
  EXPECT_EQ(feed_.encodes[0].codec, 5);
  Board(kInterFrame);
  EXPECT_EQ(feed_.sequences, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(store_.frames[1].header.keyFrame, 0);
}

TEST_F(RecorderTest, ScheduleNoneStoresNothingButPublishes) {
  // Changes one hour only. The fake time is 10:15 on day 0, so this passes only if the schedule is
  // looked up by weekday first and hour second.
  camera_.schedule[0][10] = 4;  // this Sunday hour
  EXPECT_EQ(Board(kKeyFrame), 0);
  EXPECT_EQ(Board(kInterFrame), 0);
  EXPECT_TRUE(store_.frames.empty());
  EXPECT_EQ(feed_.encodes.size(), 2u);
  // Two frames in the same state give one report.
  EXPECT_EQ(host_.indicators, std::vector<int>{0});
}

TEST_F(RecorderTest, ERecordStoresInContinuousModeWhateverTheSchedule) {
  SetSchedule(4);
  // The schedule says mode 4, nothing, yet the stored header carries mode 1, as RecordingMode puts
  // E-Record before the schedule.
  EXPECT_EQ(Board(kKeyFrame, 0, /*eRecord=*/1), 1);
  ASSERT_EQ(store_.frames.size(), 1u);
  EXPECT_EQ(store_.frames[0].header.mode, 1);
  // A halted disk stops the schedule, not manual recording.
  SetSchedule(1);
  EXPECT_EQ(Board(kInterFrame, 0, 0, /*diskHalt=*/1), 0);
  recorder_->SetSensorMark(2);  // forced save sets manual recording
  // Saved in spite of the halted disk, because RecordingMode looks at manual recording before the
  // halt.
  EXPECT_EQ(Board(kInterFrame, 0, 0, 1), 1);
  EXPECT_EQ(store_.frames.size(), 2u);
  EXPECT_EQ(store_.frames[1].header.event, 2);
}

TEST_F(RecorderTest, HolidayScheduleComesFirst) {
  // A holiday mode of 4 wins over the weekly schedule's 1 until it goes back to -1.
  host_.holiday = 4;
  EXPECT_EQ(recorder_->GetScheduleMode(), 4);
  EXPECT_EQ(Board(kKeyFrame), 0);
  host_.holiday = -1;
  EXPECT_EQ(recorder_->GetScheduleMode(), 1);
}

TEST_F(RecorderTest, NormalSaveRateSpacesStoredFrames) {
  camera_.saveSpeedCtrl = 1;
  camera_.normalSaveFrame = 30;  // 323 ms
  // After a save the next frames come at 100, 200 and 300 ms, all below 323, and the one at 400
  // passes. Of the 20 frames, numbers 0, 4, 8, 12 and 16 are stored.
  for (int i = 0; i < 20; ++i) Board(i == 0 ? kKeyFrame : kInterFrame);  // 100 ms apart
  // Stored at 0, 400, 800, ... ms: one frame in four.
  EXPECT_EQ(store_.frames.size(), 5u);
  // From 990 up the interval is 0, so no frame is held back.
  camera_.normalSaveFrame = 990;
  store_.frames.clear();
  for (int i = 0; i < 5; ++i) Board(kInterFrame);
  EXPECT_EQ(store_.frames.size(), 5u);
  camera_.normalSaveFrame = 0;  // no rate: every frame, no crash
  camera_.eventSaveFrame = 0;
  store_.frames.clear();
  for (int i = 0; i < 5; ++i) Board(kInterFrame);
  EXPECT_EQ(store_.frames.size(), 5u);
}

TEST_F(RecorderTest, VideoLossIsReportedOnceAndNotRecorded) {
  Board(kKeyFrame);
  // Leaves only the events raised from the loss onwards.
  events_.raised.clear();
  EXPECT_EQ(Board(kInterFrame, 1), 0);
  EXPECT_EQ(Board(kInterFrame, 1), 0);
  EXPECT_EQ(recorder_->displayStatus(), kStatusLoss);
  EXPECT_EQ(recorder_->lossState(), 1);
  EXPECT_EQ(Board(kKeyFrame, 0), 1);
  EXPECT_EQ(recorder_->displayStatus(), kStatusPicture);
  // The event is raised for each lost frame, but its act is 1 only where the state changes: loss
  // begins, loss goes on, picture is back. The host, in contrast, hears of the two changes alone.
  EXPECT_EQ(events_.raised, (std::vector<RaisedEvent>{{EK_LOSS, 1, 1}, {EK_LOSS, 1, 0}, {EK_LOSS, 0, 1}}));
  EXPECT_EQ(host_.losses, (std::vector<int>{1, 0}));
  EXPECT_EQ(store_.frames.size(), 2u);
  // Lost frames do not move the sequence.
  EXPECT_EQ(feed_.sequences, (std::vector<uint32_t>{0, 1, 1, 1}));
  // A loss frame without data is published as loss.
  EXPECT_EQ(recorder_->OnEncodedFrame(0, 0, 0, kInterFrame, nullptr, kW, kH, 0, 1), 0);
  // The feed gets an entry even though there is nothing to store, so viewers can learn of the
  // loss.
  EXPECT_EQ(feed_.encodes.back().videoLoss, 1u);
  EXPECT_EQ(feed_.encodes.back().dataLength, 0u);
}

// The encoded path may see a loss before the preview path: the preview
// path still has the no-video cell drawn once.
TEST_F(RecorderTest, ALossSeenFirstByTheEncodedPathIsStillDrawn) {
  // Two bytes for each pixel, the size that goes with pixel format 1 in these calls.
  std::vector<uint8_t> picture(kW * kH * 2);
  Board(kKeyFrame);
  EXPECT_TRUE(recorder_->OnPreviewFrame(0, kW, kH, 1, uint32_t(picture.size()), picture.data(), 0));
  // The encoded path sets the loss state here, ahead of the preview. If the preview compared only
  // that shared state, the next call would find no change and the old picture would stay on
  // screen.
  EXPECT_EQ(Board(kInterFrame, 1), 0);
  EXPECT_TRUE(recorder_->OnPreviewFrame(1, kW, kH, 1, uint32_t(picture.size()), picture.data(), 0));
  EXPECT_FALSE(recorder_->OnPreviewFrame(1, kW, kH, 1, uint32_t(picture.size()), picture.data(), 0));
}

TEST_F(RecorderTest, ChannelsThatTakeNoFrames) {
  // Result -1 means the call itself cannot be used: no data without a loss, or the spare channel.
  // A channel that is disabled or has no camera settings gives 0 instead.
  EXPECT_EQ(recorder_->OnEncodedFrame(0, 0, 0, kKeyFrame, nullptr, kW, kH, 0, 0), -1);
  Start(CChannelRecorder::kSpareChannel);
  EXPECT_EQ(Board(kKeyFrame), -1);
  // Has no camera settings, so there is no schedule to read and the mode is -1.
  CChannelRecorder bare;
  bare.Init(1, &system_, nullptr, nullptr, ports_);
  uint8_t b[4] = {};
  EXPECT_EQ(bare.OnEncodedFrame(0, 0, 0, kKeyFrame, b, kW, kH, 4, 0), 0);
  EXPECT_EQ(bare.GetScheduleMode(), -1);
  Start(2);
  recorder_->SetEnabled(false);
  EXPECT_EQ(Board(kKeyFrame), 0);
  EXPECT_TRUE(store_.frames.empty());
}

TEST_F(RecorderTest, RefusedWriteGivesMinusTwoUntilAFrameIsStored) {
  // Both key frames are refused but still published, so the feed ends up holding the second,
  // frame1.
  store_.refuse = 2;
  EXPECT_EQ(Board(kKeyFrame), -2);
  EXPECT_FALSE(recorder_->lastFrameStored());
  EXPECT_EQ(Board(kKeyFrame), -2);
  // The refused key frame is read back and stored in front of its inter frame.
  EXPECT_EQ(Board(kInterFrame), 1);
  EXPECT_TRUE(recorder_->lastFrameStored());
  EXPECT_EQ(StoredPayloads(), (std::vector<std::string>{"frame1", "frame2"}));
  // A key frame stored after its time is marked 2, whether it comes from the feed or from the
  // pre-event store; one stored as it arrives is marked 1.
  EXPECT_EQ(store_.frames[0].header.keyFrame, 2);
}

TEST_F(RecorderTest, FramesNotStoredAreNotReportedAsStored) {
  // Mode 3 saves only during an event, and there is none here. This is why callers need
  // lastFrameStored and not the result alone.
  SetSchedule(3);
  EXPECT_EQ(Board(kKeyFrame), 1);  // the steps ran, nothing stored
  EXPECT_TRUE(store_.frames.empty());
  EXPECT_FALSE(recorder_->lastFrameStored());
}

TEST_F(RecorderTest, MotionRecordsWithPreEventAndPostEventFrames) {
  withPreEvent_ = true;
  camera_.preSave = 5;
  camera_.postSave = 2;
  SetSchedule(3);
  // Needed again, since the recorder made in SetUp has no pre-event store.
  Start(3);
  Board(kKeyFrame);    // frame0
  Board(kInterFrame);  // frame1
  Board(kInterFrame);  // frame2
  EXPECT_TRUE(store_.frames.empty());
  // Motion data stores nothing itself; it sets the state that the next picture is judged by.
  EXPECT_EQ(Motion(1), 0);
  EXPECT_EQ(motion_.lastFlags, 1);
  EXPECT_EQ(feed_.motions, 1);
  EXPECT_EQ(Board(kInterFrame), 1);  // frame3, the first with motion
  // The key frame from the pre-event store is stored once, not read back again.
  ASSERT_EQ(StoredPayloads(), (std::vector<std::string>{"frame0", "frame1", "frame2", "frame3"}));
  EXPECT_EQ(store_.frames[0].header.keyFrame, 2);
  // Frames from before the event carry 1, and the frame that came during it carries 2.
  EXPECT_EQ(store_.frames[0].header.event, 1);
  // Pre-event frames go through the store call that returns no place; only the live frame asks for
  // one.
  EXPECT_FALSE(store_.frames[0].withPlace);
  EXPECT_EQ(store_.frames[2].header.event, 1);
  EXPECT_EQ(store_.frames[3].header.event, 2);
  EXPECT_EQ(store_.frames[3].header.mode, 3);
  EXPECT_TRUE(store_.frames[3].withPlace);
  Board(kInterFrame);  // frame4, motion goes on
  Motion(0);
  // With PostSave 2, frames 5, 6 and 7 are still stored and 8 and 9 are not, which makes eight
  // frames, 0 to 7.
  for (int i = 0; i < 5; ++i) Board(kInterFrame);  // frames 5..9
  // PostSave + 1 frames follow the end of the motion.
  EXPECT_EQ(StoredPayloads().back(), "frame7");
  EXPECT_EQ(store_.frames.size(), 8u);
  // Frames 3 and 4 both fell within the motion, yet its start and its end are each raised once.
  EXPECT_EQ(events_.raised, (std::vector<RaisedEvent>{{EK_MOTION, 1, 1}, {EK_MOTION, 0, 1}}));
  EXPECT_EQ(host_.indicators, (std::vector<int>{0, 1, 0}));
}

TEST_F(RecorderTest, InterFrameStoresTheKeyFrameItDependsOn) {
  // In mode 2 nothing is stored until the sensor mark is set, so the key frame exists only in the
  // feed when recording starts.
  SetSchedule(2);
  Board(kKeyFrame);  // published, not stored
  Board(kInterFrame);
  EXPECT_TRUE(store_.frames.empty());
  recorder_->SetSensorMark(1);
  store_.refuse = 1;  // the key frame's write fails: the next inter frame tries again
  EXPECT_EQ(Board(kInterFrame), 1);
  // A failed key frame does not hold back the inter frame, which is stored without it.
  ASSERT_EQ(StoredPayloads(), std::vector<std::string>{"frame2"});
  EXPECT_EQ(Board(kInterFrame), 1);
  // The key frame lands behind frame2, as it could only be written when frame3 came.
  ASSERT_EQ(StoredPayloads(), (std::vector<std::string>{"frame2", "frame0", "frame3"}));
  const StoredFrame& key = store_.frames[1];
  EXPECT_EQ(key.header.keyFrame, 2);
  EXPECT_EQ(key.header.event, 2);
  EXPECT_EQ(key.header.dataLength, 6u);
  EXPECT_FALSE(key.withPlace);
  Board(kInterFrame);
  EXPECT_EQ(store_.frames.size(), 4u);  // stored once only
  // One read for the refused attempt and one for the successful one; the last frame causes none.
  EXPECT_EQ(feed_.keyReads, 2);
}

TEST_F(RecorderTest, KeyFramesStoredInTurnAreNotReadBack) {
  // The feed has no copy of this key frame, so reading it back would fail; the recorder must know
  // from its own store result that nothing is missing.
  feed_.failWrites = true;
  Board(kKeyFrame);  // stored but not published
  feed_.failWrites = false;
  Board(kKeyFrame);  // stored and published
  Board(kInterFrame);
  EXPECT_EQ(feed_.keyReads, 0);
  EXPECT_EQ(store_.frames.size(), 3u);
}

TEST_F(RecorderTest, CameraMoveRecordsContinuouslyAndRaisesOnce) {
  SetSchedule(4);
  // Adds the camera-move check to the detector's flags, which are then 3 instead of the 1 seen
  // with motion alone.
  camera_.checkCheat = 1;
  SetSchedule(3);
  // The detector's answer 2 stands for a moved camera, and 1 for motion.
  EXPECT_EQ(Motion(2), 0);
  EXPECT_EQ(motion_.lastFlags, 3);
  Motion(2);
  EXPECT_EQ(events_.raised, (std::vector<RaisedEvent>{{EK_CAMERA_MOVE, 1, 1}}));
  EXPECT_EQ(Board(kKeyFrame), 1);
  ASSERT_EQ(store_.frames.size(), 1u);
  // The schedule's mode is 3, but DecideStore turns a moved camera into continuous recording, and
  // the header shows the mode after that change.
  EXPECT_EQ(store_.frames[0].header.mode, 1);
}

TEST_F(RecorderTest, AudioIsStoredWhileItsPicturesAre) {
  SetSchedule(3);
  uint8_t sound[32] = {};
  // For sound the width and height arguments carry the bits per sample and the rate, as the header
  // checks below show. Result 1 again means only that the steps ran.
  EXPECT_EQ(recorder_->OnEncodedFrame(0, 0, 0, kAudio, sound, 16, 8000, sizeof sound, 0), 1);
  EXPECT_TRUE(store_.frames.empty());  // no picture stored lately
  recorder_->SetSensorMark(2);
  Board(kKeyFrame);
  // Ends picture recording; from here sound is stored only because a picture was stored within the
  // last 10000 ms.
  recorder_->SetSensorMark(0);
  clock_.tick += 5000;
  EXPECT_EQ(recorder_->OnEncodedFrame(0, 0, 0, kAudio, sound, 16, 8000, sizeof sound, 0), 1);
  ASSERT_EQ(store_.frames.size(), 2u);
  const tagSAVEPARAM& h = store_.frames[1].header;
  EXPECT_EQ(h.audio, 1);
  EXPECT_EQ(h.codec, 5);
  EXPECT_EQ(h.audioBits, 16);
  EXPECT_EQ(h.audioRate, 8000);
  EXPECT_EQ(h.dataLength, 32u);
  EXPECT_FALSE(store_.frames[1].withPlace);
  // Makes 10001 ms since the picture but only 5001 since the last sound, so the time is shown to
  // count from the picture; stored sound does not extend it.
  clock_.tick += 5001;  // SoundTime has passed
  recorder_->OnEncodedFrame(0, 0, 0, kAudio, sound, 16, 8000, sizeof sound, 0);
  EXPECT_EQ(store_.frames.size(), 2u);
}

TEST_F(RecorderTest, TextGoesWithTheFrameAndIsPublishedWithItsPlace) {
  withText_ = true;
  text_.items = {"TOTAL 12.50"};
  text_.itemDevice = 5;
  // Joins the text port, which the recorder made in SetUp lacks.
  Start(3);
  EXPECT_EQ(Board(kKeyFrame), 1);
  ASSERT_EQ(store_.frames.size(), 1u);
  EXPECT_TRUE(store_.frames[0].hasText);
  EXPECT_EQ(store_.frames[0].text, "TOTAL 12.50");
  // The 11 is the number of characters in the text.
  EXPECT_EQ(feed_.lastTextLength, 80u + 11u);
  ASSERT_EQ(feed_.texts.size(), 1u);
  EXPECT_EQ(feed_.texts[0].text, "TOTAL 12.50");
  EXPECT_STREQ(feed_.texts[0].info.path, "D:\\M4DATA\\M4DATA00001.DAT");
  // The place the fake store gave to its first frame. The text can be published with it only after
  // the frame has been written.
  EXPECT_EQ(feed_.texts[0].info.position, 1000u);
  EXPECT_EQ(feed_.texts[0].info.camera, 3u);
  EXPECT_EQ(feed_.texts[0].info.textMode, 1u);
  EXPECT_EQ(feed_.texts[0].info.databaseNo, 5u);  // the device that sent the text
}

TEST_F(RecorderTest, TextStartsAnEventInEventModes) {
  withText_ = true;
  SetSchedule(3);
  Start(3);
  // The text port is joined but has no items, so no event starts and the key frame is only
  // published.
  EXPECT_EQ(Board(kKeyFrame), 1);
  EXPECT_TRUE(store_.frames.empty());
  text_.items = {"CARD 0042"};
  // Text alone starts the event; no motion data was sent.
  Board(kInterFrame);
  ASSERT_EQ(store_.frames.size(), 2u);  // the key frame read back, then the frame
  EXPECT_EQ(store_.frames[1].header.event, 2);
  // The text was stored; not published again.
  EXPECT_EQ(feed_.texts.size(), 1u);
  EXPECT_STREQ(feed_.texts[0].info.path, "D:\\M4DATA\\M4DATA00001.DAT");
}

class NetworkPreviewTest : public RecorderTest {
 protected:
  void SetUp() override {
    RecorderTest::SetUp();
    // Set after the recorder was started, which works because it reads the settings through their
    // address.
    camera_.type = 1;
  }
};

TEST_F(NetworkPreviewTest, WrongLengthIsVideoLoss) {
  std::vector<uint8_t> picture(kW * kH * 3);
  // 352 x 240 x 3 bytes is 253440, the exact length expected for this size. One byte less, as
  // below, is treated as a lost picture even though the loss argument is 0.
  EXPECT_TRUE(recorder_->OnPreviewFrame(0, kW, kH, 0, 253440, picture.data(), 0));
  ASSERT_EQ(feed_.images.size(), 1u);
  EXPECT_TRUE(feed_.images[0].hasData);
  EXPECT_EQ(feed_.images[0].info.dataLength, 253440u);
  EXPECT_EQ(feed_.images[0].info.camera, 3u);
  EXPECT_EQ(recorder_->displayStatus(), kStatusPicture);

  EXPECT_TRUE(recorder_->OnPreviewFrame(0, kW, kH, 0, 253439, picture.data(), 0));
  const FakeFeed::Image& lost = feed_.images.back();
  EXPECT_FALSE(lost.hasData);
  // A lost picture is published without data and with its length and width set to 0, so readers of
  // the feed cannot take the short data for a picture.
  EXPECT_EQ(lost.info.dataLength, 0u);
  EXPECT_EQ(lost.info.width, 0u);
  EXPECT_EQ(lost.info.videoLoss, 1u);
  EXPECT_EQ(recorder_->displayStatus(), kStatusLoss);
  // Unchanged loss: nothing new to draw, no new act.
  EXPECT_FALSE(recorder_->OnPreviewFrame(0, kW, kH, 0, 253439, picture.data(), 0));
  // The first good picture ends the loss and has to be drawn.
  EXPECT_TRUE(recorder_->OnPreviewFrame(0, kW, kH, 0, 253440, picture.data(), 0));
  EXPECT_EQ(events_.raised, (std::vector<RaisedEvent>{{EK_LOSS, 1, 1}, {EK_LOSS, 1, 0}, {EK_LOSS, 0, 1}}));
  EXPECT_EQ(host_.losses, (std::vector<int>{1, 0}));
  // While the loss state is set the encoded path records nothing.
  recorder_->OnPreviewFrame(1, kW, kH, 0, 0, nullptr, 0);
  // Data and loss argument are both good here; the loss seen by the preview path is enough to stop
  // recording.
  EXPECT_EQ(recorder_->OnEncodedFrame(0, 0, 0, kKeyFrame, picture.data(), kW, kH, 253440, 0), 0);
}

TEST_F(NetworkPreviewTest, ConnectionStateAndStoreOnly) {
  // The last argument reports the connection state, which is shown in its own way and not as a
  // loss.
  EXPECT_TRUE(recorder_->OnPreviewFrame(0, kW, kH, 0, 0, nullptr, 1));
  EXPECT_EQ(recorder_->displayStatus(), kStatusConnection);
  recorder_->SetStoreOnly(true);
  std::vector<uint8_t> picture(kW * kH * 3);
  // Store-only turns off drawing, hence false and an empty status, but not publishing.
  EXPECT_FALSE(recorder_->OnPreviewFrame(0, kW, kH, 0, 253440, picture.data(), 0));
  EXPECT_EQ(recorder_->displayStatus(), kStatusNothing);
  EXPECT_EQ(feed_.images.size(), 2u);  // published all the same
}

TEST_F(RecorderTest, PreviewTextIsBurntIntoTheCamerasPart) {
  withText_ = true;
  Start(3);
  std::vector<uint8_t> quad(704 * 480 * 2);
  // The buffer holds a 704x480 picture of four cameras, and the part names the upper right
  // quarter, which starts at x 352.
  recorder_->OnPreviewFrame(0, 704, 480, 1, uint32_t(quad.size()), quad.data(), 0,
                            QuadPart{352, 0, 352, 240});
  // The mark is in the caller's own buffer, so the text was drawn in place and not into a copy.
  EXPECT_EQ(quad[0], 0xEE);
  EXPECT_EQ(text_.drawnPart, (std::array<int, 4>{352, 0, 352, 240}));
  ASSERT_EQ(feed_.images.size(), 1u);
  EXPECT_EQ(feed_.images[0].info.pixelFormat, 1u);
}

TEST_F(RecorderTest, SpareChannelNeverPublishes) {
  // The picture itself is valid, so the channel number is the only reason that nothing is
  // published.
  Start(CChannelRecorder::kSpareChannel);
  std::vector<uint8_t> picture(kW * kH * 2);
  recorder_->OnPreviewFrame(0, kW, kH, 1, kW * kH * 2, picture.data(), 0);
  EXPECT_TRUE(feed_.images.empty());
}

}  // namespace
}  // namespace channel
