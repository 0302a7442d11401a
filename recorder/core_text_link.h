#pragma once
// CCoreTextLink: the core's side of the text link (ITextLinkTarget): relays,
// the one-camera view, the playback program and the device types' event
// actions act; texts go to the camera's overlay; presets to the PTZ driver.
//
// User-interface thread.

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
  // The device type's action of the code becomes the point-of-sale action
  // and runs with the event; a code the type does not list raises nothing.
  void RaiseTextEvent(int camera, uint32_t device, int code) override;
  void GoToPreset(int camera, int preset) override;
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
