// The text link's records: what each kind asks of the core, that a record
// is taken only whole (716 bytes and all of its data), and that the
// playback program is reached only with a 16-character jump text and is
// given the user only when that user may search.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "recorder/text_link.h"

namespace recorder {
namespace {

// Feeds hand-built records to the text link and checks what it asks for in return. The fake target
// carries nothing out: it writes each request as one line in `calls`, so a single comparison
// covers the operations, their arguments and their order. Each case sets whether a playback is
// running and which user may search, then gets a fresh target and link.
class FakeLinkTarget final : public ITextLinkTarget {
 public:
  std::vector<std::string> calls;
  bool replayRunning = false;
  std::optional<std::string> user;
  int channelCount() const override { return 16; }
  void ShowText(int camera, uint32_t device, std::string_view text, std::span<const std::byte> data,
                int lines) override {
    calls.push_back("text " + std::to_string(camera) + " " + std::to_string(device) + " " +
                    std::string(text) + " " + std::to_string(data.size()) + " " + std::to_string(lines));
  }
  void ShowCameraAlone(int camera) override { calls.push_back("alone " + std::to_string(camera)); }
  void RaiseTextEvent(int camera, uint32_t device, int code) override {
    calls.push_back("event " + std::to_string(camera) + " " + std::to_string(device) + " " +
                    std::to_string(code));
  }
  void GoToPreset(int camera, int preset) override {
    calls.push_back("preset " + std::to_string(camera) + " " + std::to_string(preset));
  }
  void SetRelay(int relay, bool on) override {
    calls.push_back("relay " + std::to_string(relay) + " " + std::to_string(on));
  }
  // False means that no playback took the jump; the link then goes on to StartReplay with the same
  // 16 characters. The refused attempt leaves no line in `calls`.
  bool SendJump(std::string_view jump) override {
    if (replayRunning) calls.push_back("jump " + std::string(jump));
    return replayRunning;
  }
  void StartReplay(const std::vector<std::string>& args) override {
    std::string line = "start";
    for (const auto& a : args) line += " [" + a + "]";
    calls.push_back(line);
  }
  std::optional<std::string> SearchingUser() const override { return user; }
};

// Lays the data directly behind the record in one block. dataLength is not set from `data`, so a
// case can make the two disagree.
std::vector<std::byte> Bytes(const tagTEXT_LINK_RECORD& r, const std::string& data = {}) {
  std::vector<std::byte> bytes(sizeof r + data.size());
  std::memcpy(bytes.data(), &r, sizeof r);
  std::memcpy(bytes.data() + sizeof r, data.data(), data.size());
  return bytes;
}

// A negative camera leaves all flags at zero. Year and month can be chosen to spoil the jump text:
// 20260 makes it 17 characters long, while month 13 keeps it at 16 and must still be refused.
tagTEXT_LINK_RECORD Jump(int camera, int16_t year = 2026, int16_t month = 12) {
  tagTEXT_LINK_RECORD r{};
  r.kind = 2;
  if (camera >= 0) r.cameraFlags[camera] = 3;  // any non-zero flag
  // Year, month, day, hour, minute, second; with camera 5 at the end they give 2026 12 19 10 05 09
  // 05.
  const int16_t time[6] = {year, month, 19, 10, 5, 9};
  std::memcpy(r.time, time, sizeof time);
  return r;
}

TEST(TextLink, EachKindAsksForItsOperations) {
  tagTEXT_LINK_RECORD show{};
  show.kind = 1;
  show.device = 7;
  show.cameraFlags[1] = 1;
  show.cameraFlags[2] = 2;  // only a flag of 1 takes the text
  show.cameraFlags[20] = 1;  // beyond the 16 cameras
  // Presets are stored one higher than they are asked for: 5 here becomes "preset 3 4", and the
  // cameras left at 0 get no request.
  show.presets[3] = 5;
  show.relays[2] = 1;
  show.showFull = 1;
  show.lines = 2;
  show.eventCode = 9;
  std::strcpy(show.text, "TOTAL\n9.99");
  show.dataLength = 3;
  // The copies keep all the fields of `show`, so only the kind decides: 4 sends camera 1 an empty
  // text with device 0 and drops the other requests, and 3 asks for nothing.
  tagTEXT_LINK_RECORD clear = show;
  clear.kind = 4;
  tagTEXT_LINK_RECORD none = show;
  none.kind = 3;
  tagTEXT_LINK_RECORD overlong = show;
  // Claims one byte more than the three of "abc", so the record is refused as a whole and not even
  // its text is shown.
  overlong.dataLength = 4;

  struct Case {
    const char* name;
    std::vector<std::byte> bytes;
    bool replayRunning;
    std::optional<std::string> user;
    // 0 marks a record that is too short; a whole one gives 1 even when nothing comes of it, as
    // with month 13.
    int result;
    std::vector<std::string> calls;
  } cases[] = {
      {"show", Bytes(show, "abc"), false, {}, 1,
       {"text 1 7 TOTAL\n9.99 3 2", "alone 1", "event 1 7 9", "preset 3 4", "relay 2 1"}},
      {"clear", Bytes(clear, "abc"), false, {}, 1, {"text 1 0  0 0"}},
      {"no action", Bytes(none, "abc"), false, {}, 1, {}},
      {"data shorter than its length", Bytes(overlong, "abc"), false, {}, 0, {}},
      {"record of 715 bytes", std::vector<std::byte>(715), false, {}, 0, {}},
      {"jump to a running playback", Bytes(Jump(5)), true, {}, 1, {"jump 2026121910050905"}},
      {"start with a user who may search", Bytes(Jump(5)), false, "Anna Maria", 1,
       {"start [/d2026121910050905] [/uAnna Maria]"}},
      {"start without the search right", Bytes(Jump(5)), false, std::nullopt, 1,
       {"start [/d2026121910050905]"}},
      {"no camera flagged", Bytes(Jump(-1)), false, "x", 1, {}},
      {"year of five digits", Bytes(Jump(5, 20260)), true, "x", 1, {}},
      {"month 13", Bytes(Jump(5, 2026, 13)), false, "x", 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeLinkTarget target;
    target.replayRunning = c.replayRunning;
    target.user = c.user;
    CTextLink link(target);
    EXPECT_EQ(link.OnTextLink(c.bytes), c.result);
    EXPECT_EQ(target.calls, c.calls);
  }
}

}  // namespace
}  // namespace recorder
