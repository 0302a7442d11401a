#pragma once
// The simulated MPEG-4 capture boards behind the M4_ entry points: 4
// channels a board, the board count from the settings file. One capture
// thread delivers the encoded records of every channel (video from a loop
// pre-rendered per channel, motion bitmaps, audio, board faults); one preview
// thread delivers the preview pictures, drawn from a pre-rendered background.
// People and tests steer sensors, video loss, motion and faults through the
// control socket (sim_commands.h).

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/ima_adpcm.h"
#include "platform/boards/m4board_abi.h"
#include "platform/boards/m4sim/control_server.h"
#include "platform/boards/m4sim/sim_settings.h"
#include "platform/boards/m4sim/test_scene.h"

namespace m4sim {

enum class Colour { Brightness, Contrast, Hue, Saturation };

class SimDevice {
 public:
  static SimDevice& Instance();
  ~SimDevice();

  // Entry points (see m4board_abi.h).
  int MaxDevice();
  int Open(int videoSort);
  int Close();
  int StartCapture(int channel);  // -1: all
  int StopCapture(int channel);   // -1: all
  int SetEncodeCallback(M4_ENCODE_CALLBACK callback, void* context);
  int StartPreview();
  int StopPreview();
  int SetPreviewCallback(M4_PREVIEW_CALLBACK callback, void* context);
  int SetSplit(int split);
  int Split();
  int SetStartChannel(int channel);
  int StartChannel();
  int SetSplitAndStart(int split, int channel);
  int EnableCamera(int channel, int on);
  int SetColour(int channel, Colour which, int value);
  int GetColour(int channel, Colour which);
  int InitColours(int channel);
  int QuerySensors(uint32_t* inputs);
  int SelectRelays(const uint16_t* relays);
  int SelectCameraOut(int channel);
  int SetMotionDetection(int channel, int on);
  int MotionDetection(int channel);
  int SetMotionSensitivity(int channel, int value);
  int SetEncodingOption(int option, int keyOnly, int keyIntervalSeconds);
  int SetBitrate(int channel, const tagM4_BITRATE_CMD* command);
  int SetAudio(int channel, int on);
  int SetImageSize(int board, int sizeCode);
  int SetupWatchdog(int use, int seconds);
  int SetFirmware(int on);
  int ResetBoard(int board);
  int SetOsdText(int channel, const char* text);  // null clears
  bool ValidChannel(int channel);

  // Steering from the control socket.
  bool SetSensorActive(int input, bool active);
  void SetSensorWord(uint32_t word);
  bool SetVideoLoss(int channel, bool lost);
  // Motion data and the pictures' moving patch in the region (null: none),
  // both from the next frame on; the loop with the patch is rendered here,
  // off the capture thread.
  bool SetMotionRegion(int channel, std::optional<Region> region);
  bool RaiseBoardFault(int board);
  void SetRefuseLayout(bool refuse);
  uint16_t RelayWord();
  std::string StatusText();

 private:
  struct Channel {
    bool enabled = true;
    bool capturing = false;
    bool audio = false;
    bool motionDetection = false;
    int sensitivity = 0;
    std::array<int, 4> colour{128, 128, 128, 128};
    tagM4_BITRATE_CMD bitrate{0, 7, 0, -1, -1, -1};
    bool lost = false;
    bool needKey = true;
    std::optional<Region> motion;
    std::string osd;
    std::shared_ptr<const EncodedLoop> loop;
    std::shared_ptr<const EncodedLoop> spare;  // the loop before the last motion change
    size_t position = 0;
    uint32_t counter = 0;
    uint64_t audioBlocks = 0;  // IMA ADPCM blocks delivered
    audio::CImaEncoder audioEncoder;
  };

  SimDevice() = default;
  int ChannelCount() const { return settings_.boards * M4_CHANNELS_PER_BOARD; }
  bool Valid(int channel) const { return channel >= 0 && channel < ChannelCount(); }
  int FrameRate() const;
  void FrameSize(int board, int& width, int& height) const;
  LoopParams LoopParamsOf(int channel) const;
  void RenderLoops(std::unique_lock<std::mutex>& lock, const std::vector<int>& channels);
  void StopThread(std::thread& thread, std::unique_lock<std::mutex>& lock);
  void WaitIdle(std::unique_lock<std::mutex>& lock, int channel);

  // A thread run ends when it is stopped or a newer run has started (a
  // thread stopped from its own callback is left to end by itself).
  void CaptureLoop(uint64_t run);
  // Buffers of one thread run, so that a run that ends late never shares
  // them with the next.
  struct CaptureScratch {
    std::vector<uint8_t> video, motion, audio;
  };
  struct PreviewScratch {
    std::vector<Background> backgrounds;
    std::vector<uint8_t> picture, part;
  };
  void DeliverChannel(std::unique_lock<std::mutex>& lock, int channel, CaptureScratch& scratch);
  void DeliverFaults(std::unique_lock<std::mutex>& lock);
  void PreviewLoop(uint64_t run);
  void DeliverPreview(std::unique_lock<std::mutex>& lock, int firstChannel, bool quad,
                      uint64_t tick, PreviewScratch& scratch);

  std::mutex mutex_;
  std::condition_variable wake_;  // stop requests for the threads
  std::condition_variable idle_;  // a callback returned
  SimSettings settings_;
  bool open_ = false;
  int videoSort_ = 0;
  int firmware_ = 0;
  int split_ = 1;
  int startChannel_ = 0;
  bool refuseLayout_ = false;
  uint32_t sensors_ = 0xFFFFFFFFu;
  uint16_t relays_ = 0;
  int spot_ = 0;
  bool keyOnly_ = false;
  int keySeconds_ = 1;
  int watchdogSeconds_ = 0;
  std::optional<std::chrono::steady_clock::time_point> watchdogDeadline_;
  bool watchdogExpired_ = false;
  std::array<int, M4_MAX_BOARDS> sizeCode_{};
  std::array<int, M4_MAX_BOARDS> resets_{};
  uint32_t pendingFaults_ = 0;
  std::array<Channel, M4_MAX_CHANNELS> channels_{};

  M4_ENCODE_CALLBACK encodeCallback_ = nullptr;
  void* encodeContext_ = nullptr;
  M4_PREVIEW_CALLBACK previewCallback_ = nullptr;
  void* previewContext_ = nullptr;

  bool captureRun_ = false;
  // Frame intervals the capture thread let pass without delivering, because
  // the callbacks held it past their time (a real board drops them too).
  uint64_t skippedFrames_ = 0;
  bool previewRun_ = false;
  uint64_t captureGeneration_ = 0;
  uint64_t previewGeneration_ = 0;
  int busyChannel_ = -1;  // channel whose records are being delivered; kFaultBusy for faults
  std::thread captureThread_;
  std::thread previewThread_;
  std::unique_ptr<ControlServer> control_;
};

}  // namespace m4sim
