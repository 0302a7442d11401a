#pragma once
// CCaptureBoard: the recorder's single door to the capture hardware: the
// capture back end of the configured board type (CaptureSource; the MPEG-4
// boards, four channels a board) and the optional speaker-out board
// (CHornBoard). Called from the user-interface thread; the callbacks arrive
// on the back end's threads.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/boards/capture_source.h"
#include "platform/boards/capture_source_types.h"
#include "platform/boards/horn_board.h"

namespace boards {

class CCaptureBoard {
 public:
  enum State { kClosed = 0, kOpen = 1, kPreviewing = 2 };
  enum HornMode { kHornNotRequested = 0, kHornPresent = 1, kHornMissing = 2 };
  static constexpr int kSensorCount = M4_SENSOR_COUNT;
  static constexpr int kRelayCount = M4_RELAY_COUNT;
  static constexpr int kHornCount = HORN_OUTPUT_COUNT;

  // Shows an error to the user (a message box in the recorder).
  using MessageSink = std::function<void(std::string_view text)>;

  // Counts a callback in on construction and out on destruction; the
  // receiver's preview callback holds one while it runs, and StopPreview
  // waits for the counter to fall to 0.
  class BusyScope {
   public:
    explicit BusyScope(std::atomic<int>& counter) : counter_(counter) { ++counter_; }
    ~BusyScope() { --counter_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    std::atomic<int>& counter_;
  };

  // libraryFolder: where the board libraries lie (empty: the program folder);
  // types: the back ends that Open chooses from by board type.
  explicit CCaptureBoard(MessageSink messages = {}, std::filesystem::path libraryFolder = {},
                         CaptureSourceTypes types = BuiltInSourceTypes());
  ~CCaptureBoard();
  CCaptureBoard(const CCaptureBoard&) = delete;
  CCaptureBoard& operator=(const CCaptureBoard&) = delete;

  // Makes the back end of boardType (BD_TYPE) and opens it; cameras holds
  // channelCount records or is empty. 1 on success, 0 after a message: the
  // back end's ("Library loading error!", "Open device error!", "Channel
  // Infomation Error!" from the MPEG-4 boards).
  // The back end stays until another board type is opened; the operations
  // below give 0 while there is none.
  int Open(int boardType, int videoFormat, int videoSort, int overlay, int speakOut,
           int channelCount, const std::vector<CaptureCameraSettings>& cameras, void* context,
           M4_PREVIEW_CALLBACK previewCallback, M4_ENCODE_CALLBACK encodeCallback);
  void Close();

  int StartPreview(int overlay);
  int StopPreview(const std::atomic<int>* busyCounter);
  int StartCapture(int channel);
  int StopCapture(int channel);

  int QuerySensors(int* flags, int count);
  int SetRelays(const int* flags, int count);
  int GetColor(int channel, uint8_t* brightness, uint8_t* contrast, uint8_t* saturation,
               uint8_t* hue);
  int SetBrightness(int channel, int value);
  int SetContrast(int channel, int value);
  int SetSaturation(int channel, int value);
  int SetHue(int channel, int value);
  int SetupWatchdog(int use, int time, int bell);
  int SelectCameraOut(int channel);
  int SetPreviewSplitAndStartCh(int split, int firstChannel);
  int SetPreviewStartCh(int channel);
  int SetEncodingOption(int keyOnly, int keyInterval);
  int SetUseMotionDetection(int channel, int on);
  int SetMotionSensitivity(int channel, int value);
  int SetBitrate(int channel, int mode, int quality, int bitrate, int maximum, int minimum);
  int SetAudioEnabled(int channel, int on);
  int ResetDevice(int board);

  int SetHornStates(const int* flags, int count);
  int GetHornStates(int* states, int count) const;
  int GetHornStates(uint8_t* states, int count) const;

  int SensorCount() const { return kSensorCount; }
  int RelayCount() const { return kRelayCount; }
  State state() const { return state_; }
  HornMode hornMode() const { return hornMode_; }

  // The pauses of StopPreview (the board settles before and after).
  void SetStopPauses(std::chrono::milliseconds step, std::chrono::milliseconds after);

 private:
  void Fail(std::string_view text);
  bool MakeSource(int boardType);
  // The back end's answer, 0 without one.
  template <typename Operation>
  int Forward(Operation operation) const {
    return source_ ? operation(*source_) : 0;
  }

  MessageSink messages_;
  std::filesystem::path libraryFolder_;
  CaptureSourceTypes types_;
  std::unique_ptr<CaptureSource> source_;
  int sourceType_ = 0;
  CHornBoard horn_;
  State state_ = kClosed;
  HornMode hornMode_ = kHornNotRequested;
  std::array<tagHORN_OUTPUT, kHornCount> hornTable_{};
  std::chrono::milliseconds stopStep_{100};
  std::chrono::milliseconds stopAfter_{500};
};

}  // namespace boards
