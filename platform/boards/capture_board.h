#pragma once
// CCaptureBoard: the recorder's single door to the capture hardware: the
// MPEG-4 boards (CM4Board, four channels a board) and the optional
// speaker-out board (CHornBoard). Called from the user-interface thread; the
// board's callbacks arrive on the board's threads.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/boards/horn_board.h"
#include "platform/boards/m4_board.h"

// What the facade takes from a camera record when it opens the boards.
struct CaptureCameraSettings {
  int use = 1;              // USE
  int imageResolution = 0;  // Image_Resolution (image-size code)
  int mdValue = 0;          // MD_Value
  int compressMode = 0;     // COMPRESSMODE
  int compressRate = 80;    // COMPRESS_RATE, 0..100
  int compressBitrate = -1;
  int compressMaxBitrate = -1;
  int compressMinBitrate = -1;
  int useSound = -1;        // UseSound: channel whose audio this camera records
};

// The bitrate command for a channel's settings: mode 0 when mode 1 lacks a
// bitrate or mode 2 a maximum or minimum; quantizer 31 - q*31/100 for
// q = 0..100, 0 above 100.
tagM4_BITRATE_CMD MakeBitrateCommand(int mode, int quality, int bitrate, int maximum,
                                     int minimum);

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

  // libraryFolder: where the board libraries lie (empty: the program folder).
  explicit CCaptureBoard(MessageSink messages = {}, std::filesystem::path libraryFolder = {});
  ~CCaptureBoard();
  CCaptureBoard(const CCaptureBoard&) = delete;
  CCaptureBoard& operator=(const CCaptureBoard&) = delete;

  // Binds and opens the boards; cameras holds channelCount records or is
  // empty. 1 on success, 0 after a message ("Library loading error!",
  // "Open device error!", "Channel Infomation Error!").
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

  MessageSink messages_;
  CM4Board m4_;
  CHornBoard horn_;
  State state_ = kClosed;
  HornMode hornMode_ = kHornNotRequested;
  std::array<tagHORN_OUTPUT, kHornCount> hornTable_{};
  std::chrono::milliseconds stopStep_{100};
  std::chrono::milliseconds stopAfter_{500};
};
