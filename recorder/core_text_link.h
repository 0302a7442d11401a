#pragma once
// CCoreTextLink: the core's side of the text link (ITextLinkTarget): relays,
// the one-camera view and the playback program act; texts go to the
// camera's overlay; device events and presets go to the stand-ins of the
// absent device-type map and PTZ driver (absent_parts.h).
//
// User-interface thread.

#include "recorder/absent_parts.h"
#include "recorder/text_link.h"

namespace recorder {

class CRecorderCore;

class CCoreTextLink final : public ITextLinkTarget {
 public:
  static constexpr int kJumpTimeoutMs = 2000;

  explicit CCoreTextLink(CRecorderCore& core) : core_(core) {}

  int channelCount() const override;
  void ShowText(int camera, uint32_t device, std::string_view text, std::span<const std::byte> data,
                int lines) override {
    ShowOverlayText(camera, device, text, data, lines);
  }
  void ShowCameraAlone(int camera) override;
  void RaiseTextEvent(int camera, uint32_t device, int code) override {
    absent::RaiseDeviceEvent(camera, device, code);
  }
  void GoToPreset(int camera, int preset) override { absent::GoToPreset(camera, preset); }
  void SetRelay(int relay, bool on) override;
  bool SendJump(std::string_view jumpText) override;
  void StartReplay(const std::vector<std::string>& arguments) override;
  std::optional<std::string> SearchingUser() const override;

 private:
  void ShowOverlayText(int camera, uint32_t device, std::string_view text,
                       std::span<const std::byte> data, int lines);

  CRecorderCore& core_;
};

}  // namespace recorder
