/*
 * Drives the capture boards through the binding m4_, translating the facade's settings into the
 * forms the library takes: bit words for sensors and relays, a command record for bitrates, a size
 * code for each board. Open must succeed first, because it binds the library, opens the device,
 * applies the camera records and registers the callbacks that preview and capture deliver to. Most
 * other operations are plain forwards whose result is the library's own.
 */
#include "platform/boards/m4_capture_source.h"

#include <utility>

namespace boards {

tagM4_BITRATE_CMD MakeBitrateCommand(int mode, int quality, int bitrate, int maximum,
                                     int minimum) {
  // A bitrate of -1 means not set. Mode 1 needs bitrate and mode 2 needs both limits; otherwise
  // the command falls back to mode 0, while the -1 values are still copied into it.
  if ((mode == 1 && bitrate == -1) || (mode == 2 && (maximum == -1 || minimum == -1))) mode = 0;
  tagM4_BITRATE_CMD cmd{};
  cmd.mode = static_cast<uint8_t>(mode);
  // Higher quality gives a smaller quantizer, with integer division: 80 gives 31 - 24 = 7, 0 gives
  // 31 and 100 gives 0. A negative quality also gives 0.
  cmd.quantizer = static_cast<uint8_t>(quality > 100 || quality < 0 ? 0 : 31 - quality * 31 / 100);
  cmd.bitrate = bitrate;
  cmd.maxBitrate = maximum;
  cmd.minBitrate = minimum;
  return cmd;
}

M4CaptureSource::M4CaptureSource(std::filesystem::path libraryFolder)
    : m4_(std::move(libraryFolder)) {}

bool M4CaptureSource::Open(const CaptureOpening& opening, std::string& failure) {
  if (!m4_.Bind()) {
    failure = "Library loading error!";
    return false;
  }
  m4_.SetIORFirmWare(1);
  if (!m4_.OpenDevice(opening.videoSort)) {
    failure = "Open device error!";
    return false;
  }
  const int boardCount = m4_.GetMaxDevice();
  // The match must be exact: two boards need 8 channels, and a configuration of 4 or 16 is
  // refused. The device is already open here, so this path closes it again.
  if (opening.channelCount != boardCount * M4_CHANNELS_PER_BOARD) {
    failure = "Channel Infomation Error!";
    m4_.CloseDevice();
    return false;
  }
  ApplyCameraSettings(opening, boardCount);
  m4_.SetPreviewCallbackProc(opening.previewCallback, opening.context);
  m4_.SetEncodeDataCallbackProc(opening.encodeCallback, opening.context);
  return true;
}

void M4CaptureSource::ApplyCameraSettings(const CaptureOpening& opening, int boardCount) {
  const auto& cameras = opening.cameras;
  const int channelCount = opening.channelCount;
  // Fewer records than channels counts as having none, which keeps every cameras[c] below within
  // bounds.
  const bool haveCameras = !cameras.empty() && static_cast<int>(cameras.size()) >= channelCount;
  for (int b = 0; b < boardCount; ++b) {
    int size = 0;
    if (haveCameras) {
      // The first channel's record decides for the whole board: board 1 reads camera 4. Code 1
      // becomes 3; other codes pass as their low byte.
      const int resolution = cameras[b * M4_CHANNELS_PER_BOARD].imageResolution;
      size = resolution == 1 ? 3 : (resolution & 0xFF);
    }
    m4_.SetCaptureImageSize(b, size);
  }
  for (int c = 0; c < channelCount; ++c) {
    // All channels start with audio off; the last loop turns on those that records name.
    m4_.SetAudioEnabled(c, 0);
    if (!haveCameras) {
      m4_.EnableCamera(c, 1);
      continue;
    }
    const CaptureCameraSettings& cam = cameras[c];
    m4_.EnableCamera(c, cam.use);
    if (cam.use) {
      // Must come before the sensitivity, which SetMotionSensitivity drops while detection is off.
      m4_.SetUseMotionDetection(c, 1);
      SetMotionSensitivity(c, cam.mdValue & 0xFF);
      SetBitrate(c, cam.compressMode, cam.compressRate & 0xFF, cam.compressBitrate,
                 cam.compressMaxBitrate, cam.compressMinBitrate);
    }
  }
  if (!haveCameras) return;
  // A separate pass, because a record may name a later channel: if camera 0 names channel 5, a
  // single loop would switch 5 off again on reaching it. Values outside the channel range, such as
  // -1, enable nothing.
  for (int c = 0; c < channelCount; ++c) {
    const int v = cameras[c].useSound;
    if (v >= 0 && v < channelCount) m4_.SetAudioEnabled(v, 1);
  }
}

// The library stays bound, so the next Open skips loading it.
void M4CaptureSource::Close() { m4_.CloseDevice(); }

int M4CaptureSource::StartPreview(int overlay) {
  return overlay ? m4_.StartPreview2() : m4_.StartPreview();
}

int M4CaptureSource::StopPreview() { return m4_.StopPreview(); }

int M4CaptureSource::StartCapture(int channel) {
  return channel == -1 ? m4_.StartCaptureAll() : m4_.StartCapture(channel);
}

int M4CaptureSource::StopCapture(int channel) {
  return channel == -1 ? m4_.StopCaptureAll() : m4_.StopCapture(channel);
}

int M4CaptureSource::QuerySensors(int* flags, int count) {
  uint32_t word = 0;
  const int r = m4_.QuerrySensorInput(&word);
  if (r && flags) {
    // The board's bits are inverted: a word of 0xFFFFFFFE has bit 0 clear, so flags[0] becomes 1
    // and the rest 0. If the query fails, flags keeps its old contents.
    const uint32_t active = ~word;
    for (int i = 0; i < count && i < M4_SENSOR_COUNT; ++i) flags[i] = (active >> i) & 1u;
  }
  return r;
}

int M4CaptureSource::SetRelays(const int* flags, int count) {
  // The word covers all relays at once, so those at or beyond count are sent as off, and null
  // flags send 0. Flags 1, 0, 1 give 5.
  uint16_t word = 0;
  for (int i = 0; flags && i < count && i < M4_RELAY_COUNT; ++i)
    if (flags[i]) word = static_cast<uint16_t>(word | (1u << i));
  return m4_.SelectRelayOut(&word);
}

CaptureColour M4CaptureSource::GetColor(int channel) {
  // The order follows the fields of CaptureColour; each value is cut to its low byte.
  return {static_cast<uint8_t>(m4_.GetBrightness(channel)),
          static_cast<uint8_t>(m4_.GetContrast(channel)),
          static_cast<uint8_t>(m4_.GetSaturation(channel)),
          static_cast<uint8_t>(m4_.GetHue(channel))};
}

int M4CaptureSource::SetBrightness(int channel, int value) {
  return m4_.SetBrightness(channel, value);
}
int M4CaptureSource::SetContrast(int channel, int value) { return m4_.SetContrast(channel, value); }
int M4CaptureSource::SetSaturation(int channel, int value) {
  return m4_.SetSaturation(channel, value);
}
int M4CaptureSource::SetHue(int channel, int value) { return m4_.SetHue(channel, value & 0xFF); }

int M4CaptureSource::SetupWatchdog(int use, int time, int /*bell*/) {
  // The library's result is dropped, so the caller gets 1 even when the entry is missing.
  m4_.SetupWatchdog(use, time);
  return 1;
}

int M4CaptureSource::SelectCameraOut(int channel) { return m4_.SelectCameraOut(channel); }

int M4CaptureSource::SetPreviewSplitAndStartCh(int split, int firstChannel) {
  return m4_.SetPreviewSplitAndStartCh(split, firstChannel);
}

int M4CaptureSource::SetPreviewStartCh(int channel) { return m4_.SetPreviewStartCh(channel); }

int M4CaptureSource::SetEncodingOption(int keyOnly, int keyInterval) {
  return m4_.SetEncodingOption(3, keyOnly, keyInterval);
}

int M4CaptureSource::SetUseMotionDetection(int channel, int on) {
  return m4_.SetUseMotionDetection(channel, on);
}

int M4CaptureSource::SetMotionSensitivity(int channel, int value) {
  if (!m4_.IsMotionDetectionUse(channel)) return 0;
  return m4_.SetMotionDetectionSensitive(channel, value);
}

int M4CaptureSource::SetBitrate(int channel, int mode, int quality, int bitrate, int maximum,
                                int minimum) {
  // The command lives on this stack frame and is handed over by address for the duration of the
  // call.
  const tagM4_BITRATE_CMD cmd = MakeBitrateCommand(mode, quality, bitrate, maximum, minimum);
  return m4_.SetBitrateCommand(channel, &cmd);
}

int M4CaptureSource::SetAudioEnabled(int channel, int on) {
  return m4_.SetAudioEnabled(channel, on);
}

int M4CaptureSource::ResetDevice(int board) { return m4_.ResetDevice(board); }

}  // namespace boards
