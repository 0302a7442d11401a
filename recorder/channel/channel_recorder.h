#pragma once
// CChannelRecorder: one channel's state and its frame paths without a
// window. Encoded frames (board key and inter frames, audio, motion data,
// and the raw pictures of a network camera) come to OnEncodedFrame, which
// keeps the video-loss state, runs motion detection, encodes network
// pictures, publishes the frame in the live feed, decides from the schedule,
// events, pre- and post-event rules and save-rate limits whether it is
// stored, and stores it with its overlay text. Raw preview pictures come to
// OnPreviewFrame, which publishes them and keeps the display status the view
// draws. Recording never waits on the screen.
//
// Each path is entered by the capture threads; a lock of the channel keeps
// two threads (a camera's frames and the audio of another board) apart.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/config/camera_config.h"
#include "common/config/system_config.h"
#include "recorder/channel/channel_ports.h"

class CEncoderPool;
class CVidpackDll;

namespace channel {

// Frame kinds handed to OnEncodedFrame.
enum FrameKind : int { kKeyFrame = 0, kInterFrame = 1, kAudio = 2, kMotionData = 3 };

// Display status of a channel.
enum DisplayStatus : uint16_t {
  kStatusNothing = 0,
  kStatusPicture = 1,
  kStatusLoss = 2,
  kStatusConnection = 3,
  kStatusUnset = 0xFFFF,
};

// The part of a preview picture that shows this channel's camera (a quad
// picture holds four); no size: the whole picture.
struct QuadPart {
  int x = 0, y = 0, width = 0, height = 0;
};

class CChannelRecorder {
 public:
  static constexpr int kSpareChannel = 32;
  static constexpr int kEncodeBufferSize = 720 * 576 * 3 + 16;
  static constexpr uint32_t kDefaultSoundTime = 10000;

  CChannelRecorder();
  ~CChannelRecorder();
  CChannelRecorder(const CChannelRecorder&) = delete;
  CChannelRecorder& operator=(const CChannelRecorder&) = delete;

  // Channel 0..31, or 32 for the spare view. Records and ports are kept, not
  // copied; a channel without a camera record records nothing.
  void Init(int channel, const dvr::config::tagSYSTEM_CONFIG* system,
            const dvr::config::tagCAMERA_CONFIG* camera, CEncoderPool* encoders,
            const ChannelPorts& ports);

  // Encoded-frame path. 1 when the recording steps ran, -2 when the database
  // refused the frame, 0 when nothing was to be recorded (and for motion
  // data), -1 when the channel takes no frames. `data` is writable: motion
  // detection masks motion data in place.
  int OnEncodedFrame(int source, int eRecord, int diskHalt, int kind, uint8_t* data, int width,
                     int height, uint32_t length, int loss);

  // Preview path (no drawing): lets the overlay burn its text into the
  // camera's part of the picture (only when `writable`: the board's own
  // picture is not), publishes the picture, keeps the display status, and
  // for a network camera the loss state. True when the view should draw.
  // `readHere`: the view reads the picture where the feed holds it, which
  // the feed then holds even while no other program reads pictures.
  bool OnPreviewFrame(int loss, int width, int height, int pixelFormat, uint32_t length,
                      uint8_t* data, int connectionState, const QuadPart& part = {},
                      bool writable = true, bool readHere = false);
  // Where the feed holds the picture this channel published last (null
  // when it holds none of this channel's).
  sharedfeed::PublishedPicture LastPublished();

  // The schedule's mode of this hour (the holiday schedule first), -1
  // without a camera record.
  int GetScheduleMode();
  // Fills now with the local time; true when its hour or minute differ
  // from the remembered one, which becomes now.
  bool IsNewMinute(SYSTEMTIME* now, SYSTEMTIME* remembered);

  // The camera's current picture decoded from the live feed (24-bit B, G, R,
  // bottom row first), for snapshots. Gives its byte count, or -1 when the
  // camera is off, the channel disabled, the video lost or nothing decodes.
  int DecodeLivePicture(std::vector<uint8_t>* rgb, int* width, int* height, int* flag);

  // Set by the core (capture may run on other threads).
  void SetEnabled(bool enabled);
  void SetStoreOnly(bool storeOnly) { storeOnly_ = storeOnly; }
  // 0 none, 1 sensor alarm, 2 forced save (also sets manual recording; 0
  // clears it, 1 leaves it).
  void SetSensorMark(int mark);
  void SetManualRecord(bool on) { manualRecord_ = on; }
  void SetTextDwell(bool enabled, int seconds);
  void SetCameraNumber(int number) { cameraNumber_ = number; }

  int channel() const { return channel_; }
  int cameraNumber() const { return cameraNumber_; }
  const dvr::config::tagCAMERA_CONFIG* camera() const { return camera_; }
  const dvr::config::tagSYSTEM_CONFIG* system() const { return system_; }
  bool enabled() const { return enabled_; }
  bool storeOnly() const;
  bool cameraOn() const { return camera_ && camera_->use; }
  // TYPE of the camera (0 board, above 0 network), -1 without a record.
  int sourceKind() const { return camera_ ? camera_->type : -1; }
  // UseSound of the camera, -1 without a record.
  int audioChannel() const { return camera_ ? camera_->audioChannel : -1; }
  bool enabledAndOn() const { return enabled_ && cameraOn(); }
  // The camera number is not below BD_CHANNEL (unless that is 32).
  bool beyondChannels() const;
  int lossState() const { return lossState_; }
  uint16_t displayStatus() const { return status_; }
  int connectionState() const { return connectionState_; }
  int recordingIndicator() const { return indicator_; }
  int sensorMark() const { return sensorMark_; }
  bool manualRecord() const { return manualRecord_; }
  int postEventCounter() const { return postCounter_; }
  // True when the last call of OnEncodedFrame stored its frame with its
  // place (the database-warning flag is cleared only then).
  bool lastFrameStored() const { return lastFrameStored_; }

 private:
  struct Frame;     // the frame being stored
  struct Text;      // the overlay text that goes with it
  struct Incoming;  // an encoded frame on its way through the phases

  bool IsNetworkCamera() const { return camera_ && camera_->type > 0; }
  uint16_t StatusFor(int loss) const;
  int ScheduleModeAt(const SYSTEMTIME& now);
  void RaiseEvent(int kind, int state, int act);
  void ReportIndicator(int indicator);
  // The loss events and the loss report after the loss state was kept.
  void RaiseLossEvents(int lossBefore);
  int DetectMotion(int mode, int pixelFormat, int width, int height, uint8_t* data,
                   uint32_t length);
  void TakeText(int mode, Text* text, bool* mayStartEvent);
  bool EncodePicture(int source, const uint8_t* data, int width, int height, Frame* frame);

  // The phases of OnEncodedFrame, in their order.
  // The board camera's loss state; a lost picture is not recorded.
  void KeepLossState(Incoming& f);
  // The recording mode by the frame's time.
  void ChooseMode(Incoming& f);
  // Board motion data: examined and published, never stored.
  void ExamineMotionData(Incoming& f);
  // The waiting overlay text; it may start a text event.
  void TakeFrameText(Incoming& f);
  // The frame to store: the board's as it came, a network camera's picture
  // published raw and encoded here.
  void PrepareFrame(Incoming& f);
  // The frame in the live feed, with its text.
  void Publish(Incoming& f);
  // Whether the schedule and events store the frame, and its header.
  void Decide(Incoming& f);
  // The pre-event frames, the post-event count, the save-rate limit and
  // E-Record, then the frame itself.
  void StoreVideo(Incoming& f);
  // Stores the frame after the key frame it depends on.
  void StoreFrame(Incoming& f);
  // Motion starts or ends.
  void RaiseMotionChange();
  // The text items with the place of their frame, the recording indicator,
  // and the frame kept for a later event.
  void ReportStoredVideo(const Incoming& f);

  void FlushPreEvent(const tagSAVEPARAM& header);
  void StoreDependentKeyFrame(const tagSAVEPARAM& header, const Text& text);
  void PublishTextItems(const SYSTEMTIME& t, const char* path, uint32_t position);
  // Publishes the live picture: only its record while the camera has lost
  // its video, else the record with the picture and its text, remembering
  // where the feed holds it when `readHere`.
  void PublishPicture(tagLIVE_IMAGE_INFO info, const uint8_t* data, uint32_t length, int width,
                      int height, const char* text, uint32_t textLength, bool readHere);
  void StoreAudio(const tagSAVEPARAM& header, const uint8_t* data, uint32_t length, int width,
                  int height, int mode);
  uint32_t Tick();

  int channel_ = -1;
  std::atomic<int> cameraNumber_{-1};
  const dvr::config::tagSYSTEM_CONFIG* system_ = nullptr;
  const dvr::config::tagCAMERA_CONFIG* camera_ = nullptr;
  CEncoderPool* encoders_ = nullptr;
  ChannelPorts ports_;

  std::mutex lock_;
  std::atomic<bool> enabled_{false};
  std::atomic<bool> storeOnly_{false};
  std::atomic<int> sensorMark_{0};
  std::atomic<bool> manualRecord_{false};
  std::atomic<int> lossState_{0};
  std::atomic<uint16_t> status_{kStatusUnset};
  uint16_t previewStatus_ = kStatusUnset;  // the status the preview path last drew
  std::atomic<int> connectionState_{0};
  std::atomic<int> indicator_{-1};
  bool lossEnded_ = false;

  int encodedSequence_ = 0;
  int previewSequence_ = 0;
  sharedfeed::PublishedPicture published_;
  int eventState_ = 0;
  int cameraMoved_ = 0;
  int previousEventState_ = -1;
  int postCounter_ = 0;
  uint32_t lastSaveTick_ = 0;
  bool lastFrameStored_ = false;

  // Key-frame bookkeeping (-1 at start): what was published last, what was
  // stored last, what the regular path stored last, what came from the
  // pre-event store.
  int publishedKeySequence_ = -1;
  int publishedKeyLength_ = -1;
  bool publishedKeyInDatabase_ = false;
  int storedKeySequence_ = -1;
  int regularKeySequence_ = -1;
  int preEventKeySequence_ = -1;
  int preEventKeyLength_ = -1;

  SYSTEMTIME keyMinute_{0, 0, 0, 0, 0xFFFF, 0xFFFF, 0, 0};
  std::vector<uint8_t> encodeBuffer_;
  std::string keyFrameBuffer_;

  std::mutex decodeLock_;
  std::unique_ptr<CVidpackDll> decoder_;
  int decoderWidth_ = 0, decoderHeight_ = 0;
  std::string liveFrame_;

  std::atomic<bool> dwellEnabled_{false};
  std::atomic<int> dwellSeconds_{0};
  std::string lastText_;
  uint32_t lastTextTick_ = 0;
};

}  // namespace channel
