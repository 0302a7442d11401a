#pragma once
// CCoreTextLink: the core's side of the text link (ITextLinkTarget). The
// views have no text overlay yet, the device-type map and the PTZ binding
// are not part of this recorder: texts, device events and presets are taken
// without effect; relays, the one-camera view and the playback program act.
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
  void ShowText(int, uint32_t, std::string_view, std::span<const std::byte>, int) override {}
  void ShowCameraAlone(int camera) override;
  void RaiseTextEvent(int, uint32_t, int) override {}
  void GoToPreset(int, int) override {}
  void SetRelay(int relay, bool on) override;
  bool SendJump(std::string_view jumpText) override;
  void StartReplay(const std::vector<std::string>& arguments) override;
  std::optional<std::string> SearchingUser() const override;

 private:
  CRecorderCore& core_;
};

}  // namespace recorder
