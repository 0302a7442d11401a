#pragma once
// CTextLink: what the recorder does with a text-link record (message 0x80B
// from the link's thread, handed to the user-interface thread as a copy of
// its bytes). Kind 1 shows the text on the flagged cameras (each shown
// alone when asked, the device's event raised for an event code), moves
// cameras to presets and switches relays 0..3 on; kind 4 clears the flagged
// cameras' text; kind 2 opens the playback program at the record's time
// for the first flagged camera: the jump text to a running one, else a
// start with "/d" and, for a user who may search, "/u". A record is taken
// only when its 716 bytes and all of its data came; a jump only when every
// time field is in range.
//
// User-interface thread.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/portlink/text_link_record.h"

namespace recorder {

class ITextLinkTarget {
 public:
  virtual ~ITextLinkTarget() = default;
  virtual int channelCount() const = 0;
  // The camera's text overlay (empty text and data: cleared).
  virtual void ShowText(int camera, uint32_t device, std::string_view text,
                        std::span<const std::byte> data, int lines) = 0;
  virtual void ShowCameraAlone(int camera) = 0;
  // The device's event of that code on the camera (its action looked up
  // in the device-type map), raised as a text event.
  virtual void RaiseTextEvent(int camera, uint32_t device, int code) = 0;
  virtual void GoToPreset(int camera, int preset) = 0;
  virtual void SetRelay(int relay, bool on) = 0;
  // The playback program: true when a running one took the jump text.
  virtual bool SendJump(std::string_view jumpText) = 0;
  virtual void StartReplay(const std::vector<std::string>& arguments) = 0;
  // The current user's name when that user may search, else nullopt.
  virtual std::optional<std::string> SearchingUser() const = 0;
};

class CTextLink {
 public:
  static constexpr int kMaxCameras = 32;
  static constexpr int kLinkRelays = 4;

  explicit CTextLink(ITextLinkTarget& target) : target_(target) {}

  // 0 for bytes that hold no whole record, else 1.
  int OnTextLink(std::span<const std::byte> bytes);

 private:
  void Show(const tagTEXT_LINK_RECORD& record, std::span<const std::byte> data);
  void Clear(const tagTEXT_LINK_RECORD& record);
  void OpenReplay(const tagTEXT_LINK_RECORD& record);
  int Cameras() const;

  ITextLinkTarget& target_;
};

}  // namespace recorder
