#include "platform/boards/capture_board.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

tagM4_BITRATE_CMD MakeBitrateCommand(int mode, int quality, int bitrate, int maximum,
                                     int minimum) {
  if ((mode == 1 && bitrate == -1) || (mode == 2 && (maximum == -1 || minimum == -1))) mode = 0;
  tagM4_BITRATE_CMD cmd{};
  cmd.mode = static_cast<uint8_t>(mode);
  cmd.quantizer = static_cast<uint8_t>(quality > 100 || quality < 0 ? 0 : 31 - quality * 31 / 100);
  cmd.bitrate = bitrate;
  cmd.maxBitrate = maximum;
  cmd.minBitrate = minimum;
  return cmd;
}

CCaptureBoard::CCaptureBoard(MessageSink messages, std::filesystem::path libraryFolder)
    : messages_(std::move(messages)), m4_(libraryFolder), horn_(libraryFolder) {
  for (int i = 0; i < kHornCount; ++i) hornTable_[i] = {static_cast<uint32_t>(i), 0, 0};
}

CCaptureBoard::~CCaptureBoard() { Close(); }

void CCaptureBoard::Fail(std::string_view text) {
  if (messages_)
    messages_(text);
  else
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

void CCaptureBoard::SetStopPauses(std::chrono::milliseconds step,
                                  std::chrono::milliseconds after) {
  stopStep_ = step;
  stopAfter_ = after;
}

int CCaptureBoard::Open(int /*boardType*/, int /*videoFormat*/, int videoSort, int /*overlay*/,
                        int speakOut, int channelCount,
                        const std::vector<CaptureCameraSettings>& cameras, void* context,
                        M4_PREVIEW_CALLBACK previewCallback, M4_ENCODE_CALLBACK encodeCallback) {
  if (speakOut) hornMode_ = horn_.Bind() && horn_.GetBoardCount() > 0 ? kHornPresent : kHornMissing;
  if (!m4_.Bind()) {
    Fail("Library loading error!");
    return 0;
  }
  m4_.SetIORFirmWare(1);
  if (!m4_.OpenDevice(videoSort)) {
    Fail("Open device error!");
    return 0;
  }
  const int boardCount = m4_.GetMaxDevice();
  if (channelCount != boardCount * M4_CHANNELS_PER_BOARD) {
    Fail("Channel Infomation Error!");
    m4_.CloseDevice();
    return 0;
  }
  const bool haveCameras = !cameras.empty() && static_cast<int>(cameras.size()) >= channelCount;
  for (int b = 0; b < boardCount; ++b) {
    int size = 0;
    if (haveCameras) {
      const int resolution = cameras[b * M4_CHANNELS_PER_BOARD].imageResolution;
      size = resolution == 1 ? 3 : (resolution & 0xFF);
    }
    m4_.SetCaptureImageSize(b, size);
  }
  for (int c = 0; c < channelCount; ++c) {
    m4_.SetAudioEnabled(c, 0);
    if (!haveCameras) {
      m4_.EnableCamera(c, 1);
      continue;
    }
    const CaptureCameraSettings& cam = cameras[c];
    m4_.EnableCamera(c, cam.use);
    if (cam.use) {
      m4_.SetUseMotionDetection(c, 1);
      SetMotionSensitivity(c, cam.mdValue & 0xFF);
      SetBitrate(c, cam.compressMode, cam.compressRate & 0xFF, cam.compressBitrate,
                 cam.compressMaxBitrate, cam.compressMinBitrate);
    }
  }
  if (haveCameras) {
    for (int c = 0; c < channelCount; ++c) {
      const int v = cameras[c].useSound;
      if (v >= 0 && v < channelCount) m4_.SetAudioEnabled(v, 1);
    }
  }
  m4_.SetPreviewCallbackProc(previewCallback, context);
  m4_.SetEncodeDataCallbackProc(encodeCallback, context);
  state_ = kOpen;
  if (hornMode_ == kHornPresent) horn_.OpenDevice(0);
  return 1;
}

void CCaptureBoard::Close() {
  if (state_ == kClosed) return;
  if (hornMode_ == kHornPresent) horn_.CloseDevice();
  if (state_ == kPreviewing) StopPreview(nullptr);
  m4_.CloseDevice();
  state_ = kClosed;
}

int CCaptureBoard::StartPreview(int overlay) {
  if (state_ != kOpen) return 0;
  const int r = overlay ? m4_.StartPreview2() : m4_.StartPreview();
  state_ = kPreviewing;
  return r;
}

int CCaptureBoard::StopPreview(const std::atomic<int>* busyCounter) {
  if (state_ != kPreviewing) return 0;
  std::this_thread::sleep_for(stopStep_);
  while (busyCounter && busyCounter->load() > 0) std::this_thread::sleep_for(stopStep_);
  const int r = m4_.StopPreview();
  const std::array<int, kHornCount> off{};
  SetHornStates(off.data(), kHornCount);
  std::this_thread::sleep_for(stopAfter_);
  state_ = kOpen;
  return r;
}

int CCaptureBoard::StartCapture(int channel) {
  return channel == -1 ? m4_.StartCaptureAll() : m4_.StartCapture(channel);
}

int CCaptureBoard::StopCapture(int channel) {
  return channel == -1 ? m4_.StopCaptureAll() : m4_.StopCapture(channel);
}

int CCaptureBoard::QuerySensors(int* flags, int count) {
  uint32_t word = 0;
  const int r = m4_.QuerrySensorInput(&word);
  if (r && flags) {
    const uint32_t active = ~word;
    for (int i = 0; i < count && i < kSensorCount; ++i) flags[i] = (active >> i) & 1u;
  }
  return r;
}

int CCaptureBoard::SetRelays(const int* flags, int count) {
  uint16_t word = 0;
  for (int i = 0; flags && i < count && i < kRelayCount; ++i)
    if (flags[i]) word = static_cast<uint16_t>(word | (1u << i));
  return m4_.SelectRelayOut(&word);
}

int CCaptureBoard::GetColor(int channel, uint8_t* brightness, uint8_t* contrast,
                            uint8_t* saturation, uint8_t* hue) {
  if (state_ == kClosed) return 0;
  const auto put = [](uint8_t* out, int value) {
    if (out) *out = static_cast<uint8_t>(value);
  };
  put(brightness, m4_.GetBrightness(channel));
  put(contrast, m4_.GetContrast(channel));
  put(saturation, m4_.GetSaturation(channel));
  put(hue, m4_.GetHue(channel));
  return 1;
}

int CCaptureBoard::SetBrightness(int channel, int value) {
  return m4_.SetBrightness(channel, value);
}
int CCaptureBoard::SetContrast(int channel, int value) { return m4_.SetContrast(channel, value); }
int CCaptureBoard::SetSaturation(int channel, int value) {
  return m4_.SetSaturation(channel, value);
}
int CCaptureBoard::SetHue(int channel, int value) { return m4_.SetHue(channel, value & 0xFF); }

int CCaptureBoard::SetupWatchdog(int use, int time, int /*bell*/) {
  if (state_ == kClosed) return 0;
  m4_.SetupWatchdog(use, time);
  return 1;
}

int CCaptureBoard::SelectCameraOut(int channel) { return m4_.SelectCameraOut(channel); }

int CCaptureBoard::SetPreviewSplitAndStartCh(int split, int firstChannel) {
  if (state_ == kClosed) return 0;
  return m4_.SetPreviewSplitAndStartCh(split, firstChannel);
}

int CCaptureBoard::SetPreviewStartCh(int channel) { return m4_.SetPreviewStartCh(channel); }

int CCaptureBoard::SetEncodingOption(int keyOnly, int keyInterval) {
  return m4_.SetEncodingOption(3, keyOnly, keyInterval);
}

int CCaptureBoard::SetUseMotionDetection(int channel, int on) {
  return m4_.SetUseMotionDetection(channel, on);
}

int CCaptureBoard::SetMotionSensitivity(int channel, int value) {
  if (!m4_.IsMotionDetectionUse(channel)) return 0;
  return m4_.SetMotionDetectionSensitive(channel, value);
}

int CCaptureBoard::SetBitrate(int channel, int mode, int quality, int bitrate, int maximum,
                              int minimum) {
  const tagM4_BITRATE_CMD cmd = MakeBitrateCommand(mode, quality, bitrate, maximum, minimum);
  return m4_.SetBitrateCommand(channel, &cmd);
}

int CCaptureBoard::SetAudioEnabled(int channel, int on) {
  return m4_.SetAudioEnabled(channel, on);
}

int CCaptureBoard::ResetDevice(int board) {
  if (state_ != kPreviewing) return 0;
  return m4_.ResetDevice(board);
}

int CCaptureBoard::SetHornStates(const int* flags, int count) {
  if (count != kHornCount || hornMode_ == kHornNotRequested || !flags) return 0;
  for (int i = 0; i < kHornCount; ++i)
    hornTable_[i] = {static_cast<uint32_t>(i), flags[i] ? 1u : 0u, 0};
  if (hornMode_ == kHornPresent) horn_.SetupHorn(hornTable_.data(), kHornCount);
  return 1;
}

int CCaptureBoard::GetHornStates(int* states, int count) const {
  if (hornMode_ == kHornNotRequested) return 0;
  for (int i = 0; states && i < count && i < kHornCount; ++i)
    states[i] = static_cast<int>(hornTable_[i].state);
  return kHornCount;
}

int CCaptureBoard::GetHornStates(uint8_t* states, int count) const {
  if (hornMode_ == kHornNotRequested) return 0;
  for (int i = 0; states && i < count && i < kHornCount; ++i)
    states[i] = static_cast<uint8_t>(hornTable_[i].state);
  return kHornCount;
}
