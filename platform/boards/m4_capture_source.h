#pragma once
// M4CaptureSource: the MPEG-4 capture boards (four channels a board, up to
// eight boards) as a capture back end, through their library's binding
// CM4Board.

#include <filesystem>
#include <string>

#include "platform/boards/capture_source.h"
#include "platform/boards/m4_board.h"

namespace boards {

// The bitrate command for a channel's settings: mode 0 when mode 1 lacks a
// bitrate or mode 2 a maximum or minimum; quantizer 31 - q*31/100 for
// q = 0..100, 0 above 100.
tagM4_BITRATE_CMD MakeBitrateCommand(int mode, int quality, int bitrate, int maximum,
                                     int minimum);

class M4CaptureSource : public CaptureSource {
 public:
  // libraryFolder: where the board library lies (empty: the program folder).
  explicit M4CaptureSource(std::filesystem::path libraryFolder = {});

  // Binds the library ("Library loading error!"), opens the boards with the
  // video sort ("Open device error!"), checks that the channel count is four
  // a board ("Channel Infomation Error!"), then sets each board's image size
  // from the camera record of its first channel and each channel's camera,
  // motion, bitrate and audio from its record, and registers the callbacks.
  bool Open(const CaptureOpening& opening, std::string& failure) override;
  void Close() override;

  // overlay: the board's second preview mode.
  int StartPreview(int overlay) override;
  int StopPreview() override;
  int StartCapture(int channel) override;
  int StopCapture(int channel) override;

  // The board reads an input as active when its bit is clear.
  int QuerySensors(int* flags, int count) override;
  int SetRelays(const int* flags, int count) override;
  CaptureColour GetColor(int channel) override;
  int SetBrightness(int channel, int value) override;
  int SetContrast(int channel, int value) override;
  int SetSaturation(int channel, int value) override;
  // Only the low byte reaches the board.
  int SetHue(int channel, int value) override;
  // The board has no bell: bell is not passed on.
  int SetupWatchdog(int use, int time, int bell) override;
  int SelectCameraOut(int channel) override;
  int SetPreviewSplitAndStartCh(int split, int firstChannel) override;
  int SetPreviewStartCh(int channel) override;
  int SetEncodingOption(int keyOnly, int keyInterval) override;
  int SetUseMotionDetection(int channel, int on) override;
  // Only on a channel whose motion detection is on.
  int SetMotionSensitivity(int channel, int value) override;
  int SetBitrate(int channel, int mode, int quality, int bitrate, int maximum,
                 int minimum) override;
  int SetAudioEnabled(int channel, int on) override;
  int ResetDevice(int board) override;

 private:
  void ApplyCameraSettings(const CaptureOpening& opening, int boardCount);

  CM4Board m4_;
};

}  // namespace boards
