#pragma once
// CaptureSource: one kind of capture hardware behind the recorder's facade
// (CCaptureBoard), which picks the back end by the board type and holds it.
// A back end opens its devices for the configured channels, delivers preview
// pictures and encoded frames through the two callbacks as the records of
// m4board_abi.h (with the threading guarantees stated there), and serves the
// per-channel and board-wide operations the facade forwards.
//
// Called from the facade's thread only. The facade keeps the open state and
// its gates, the pauses of the preview stop and the speaker outputs; a back
// end only drives its hardware. An operation the hardware lacks keeps the
// default here: it does nothing and gives 0.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/boards/m4board_abi.h"

namespace boards {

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

// What a back end is opened with; cameras holds channelCount records or is
// empty (every channel then captures with the hardware's defaults).
struct CaptureOpening {
  int videoFormat = 0;  // IMAGE_FORMAT
  int videoSort = 0;    // VideoSort: 0 NTSC, 1 PAL
  int overlay = 0;      // BD_OVERLAY
  int channelCount = 0;
  const std::vector<CaptureCameraSettings>& cameras;
  void* context = nullptr;
  M4_PREVIEW_CALLBACK previewCallback = nullptr;
  M4_ENCODE_CALLBACK encodeCallback = nullptr;
};

// The four colour values of a channel.
struct CaptureColour {
  uint8_t brightness = 0, contrast = 0, saturation = 0, hue = 0;
};

class CaptureSource {
 public:
  virtual ~CaptureSource() = default;

  // Opens the devices and registers the callbacks; false with the message
  // for the user in failure (the devices are then closed again).
  virtual bool Open(const CaptureOpening& opening, std::string& failure) = 0;
  virtual void Close() = 0;

  // overlay: the live pictures go to the overlay board as well.
  virtual int StartPreview(int overlay) = 0;
  // Returns once no preview callback runs any more.
  virtual int StopPreview() = 0;
  // channel -1: every channel. Stopping returns once no encoded-frame
  // callback of what was stopped runs any more.
  virtual int StartCapture(int channel) = 0;
  virtual int StopCapture(int channel) = 0;

  // Flag i (below count and the hardware's 32) is 1 while input i is active.
  virtual int QuerySensors(int* /*flags*/, int /*count*/) { return 0; }
  // Relay i (below count and the hardware's 16) on for each non-zero flag.
  virtual int SetRelays(const int* /*flags*/, int /*count*/) { return 0; }
  virtual CaptureColour GetColor(int /*channel*/) { return {}; }
  virtual int SetBrightness(int /*channel*/, int /*value*/) { return 0; }
  virtual int SetContrast(int /*channel*/, int /*value*/) { return 0; }
  virtual int SetSaturation(int /*channel*/, int /*value*/) { return 0; }
  virtual int SetHue(int /*channel*/, int /*value*/) { return 0; }
  virtual int SetupWatchdog(int /*use*/, int /*time*/, int /*bell*/) { return 0; }
  // The spot (analogue) output shows the channel.
  virtual int SelectCameraOut(int /*channel*/) { return 0; }
  virtual int SetPreviewSplitAndStartCh(int /*split*/, int /*firstChannel*/) { return 0; }
  virtual int SetPreviewStartCh(int /*channel*/) { return 0; }
  virtual int SetEncodingOption(int /*keyOnly*/, int /*keyInterval*/) { return 0; }
  virtual int SetUseMotionDetection(int /*channel*/, int /*on*/) { return 0; }
  virtual int SetMotionSensitivity(int /*channel*/, int /*value*/) { return 0; }
  // mode, quality (0..100) and the bitrates of COMPRESSMODE, COMPRESS_RATE,
  // COMPRESS_BITRATE, COMPRESS_MAXBITRATE and COMPRESS_MINBITRATE.
  virtual int SetBitrate(int /*channel*/, int /*mode*/, int /*quality*/, int /*bitrate*/,
                         int /*maximum*/, int /*minimum*/) {
    return 0;
  }
  virtual int SetAudioEnabled(int /*channel*/, int /*on*/) { return 0; }
  virtual int ResetDevice(int /*board*/) { return 0; }
};

}  // namespace boards
