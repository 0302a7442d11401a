// The core's intake of the network server's records: sizes, codes and
// numbers out of range are ignored; what is left reaches the core's
// operation with its values, and nothing is taken outside Start..Stop.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "recorder/remote_intake.h"

namespace recorder {
namespace {

using namespace dvr::records;

// Writes each operation it is asked for as one line.
class FakeTarget final : public IRemoteTarget {
 public:
  // Lines in the order of the calls. Tests compare the whole list, so an extra, missing or
  // reordered call fails as surely as a wrong value.
  std::vector<std::string> calls;
  // This count and the relay count below set the edges the cases probe: camera 15 and relay 3 are
  // the last valid ones.
  int channelCount() const override { return 16; }
  int relayCount() const override { return 4; }
  void RequestColor(int camera) override { Note("color?", camera); }
  void SetColor(const tagCAMERA_COLOR& c) override {
    Note("color", c.camera, c.brightness, c.contrast, c.saturation, c.hue);
  }
  void RunPtz(int camera, int ptzClass, int command, int action, int number) override {
    Note("ptz", camera, ptzClass, command, action, number);
  }
  void SetRelay(int relay, bool on) override { Note("relay", relay, on); }
  void SetSpeakerOutput(int output, int value) override { Note("speaker", output, value); }
  void NoteHeartbeat() override { Note("heartbeat"); }
  void SetManualRecord(int camera, bool on) override { Note("record", camera, on); }
  void MuteCameraNotices(int camera, bool mute) override { Note("mute-camera", camera, mute); }
  void MuteSensorNotices(int sensor, bool mute) override { Note("mute-sensor", sensor, mute); }
  void ReportSensor(int sensor, bool active) override { Note("sensor", sensor, active); }
  void RequestRestart(unsigned bits) override { Note("restart", static_cast<int>(bits)); }
  void ShowOnSpot(int camera, int ms) override { Note("spot", camera, ms); }
  // The fake accepts whatever packet it is given, so a refused packet in these tests was refused
  // by the intake itself.
  bool QueueAudio(std::span<const std::byte> packet) override {
    Note("audio", static_cast<int>(packet.size()));
    return true;
  }

 private:
  // Joins the name and the values with spaces. Each value goes through long long, so a bool shows
  // as 1 or 0: SetRelay(3, true) becomes "relay 3 1".
  template <typename... Values>
  void Note(const char* what, Values... values) {
    std::string line = what;
    ((line += " " + std::to_string(static_cast<long long>(values))), ...);
    calls.push_back(line);
  }
};

// Copies a record into a buffer of the asked size, to build records of the wrong length. A smaller
// size cuts the end off; a larger one leaves zero bytes after the record, and the minimum keeps
// memcpy from reading past it.
template <typename Record>
std::vector<std::byte> Bytes(const Record& r, size_t size = sizeof(Record)) {
  std::vector<std::byte> bytes(size);
  std::memcpy(bytes.data(), &r, std::min(size, sizeof r));
  return bytes;
}

// The size defaults to the exact record size; the length cases pass 53 or 55 to show that both a
// shorter and a longer command are ignored.
std::vector<std::byte> Remote(int16_t code, int16_t target, uint32_t argument = 0,
                              size_t size = sizeof(tagREMOTE_COMMAND)) {
  tagREMOTE_COMMAND c;
  c.code = code;
  c.target = target;
  c.argument = argument;
  return Bytes(c, size);
}

// In the cases below kind 1 addresses a relay and kind 3 a speaker output. The kind has to agree
// with the message number, or the record is ignored.
tagOUTPUT_COMMAND Output(uint32_t kind, uint32_t index, uint32_t value) {
  tagOUTPUT_COMMAND o;
  o.kind = kind;
  o.index = index;
  o.value = value;
  return o;
}

// One line per camera of the fake's 16.
std::vector<std::string> EveryCamera(const std::string& what, int value) {
  // A manual record command with target -1 is expected to reach the cameras one by one in
  // ascending order, not as a single call with -1.
  std::vector<std::string> lines;
  for (int camera = 0; camera < 16; ++camera)
    lines.push_back(what + " " + std::to_string(camera) + " " + std::to_string(value));
  return lines;
}

// The number dwData selects how the data is read. An empty list of calls also means that
// OnCopyData has to return 0.
struct Case {
  const char* name;
  uint32_t dwData;
  std::vector<std::byte> data;
  std::vector<std::string> calls;  // empty: ignored
};

TEST(RemoteIntake, EachRecordReachesItsOperationOnlyWithinRange) {
  tagCAMERA_COLOR color{.camera = 5, .brightness = 1, .contrast = 2, .saturation = 3, .hue = 4};
  tagCAMERA_COLOR color40 = color;
  // Differs from the valid record in the camera alone, so that its refusal can only come from the
  // range check.
  color40.camera = 40;
  // Camera -1 is handed on unchanged for PTZ, whereas a mute command for camera -1 is ignored.
  tagPTZ_COMMAND ptz{.camera = -1, .ptzClass = 5, .command = 0, .action = 1, .number = 7};
  tagPTZ_COMMAND ptz16 = ptz;
  ptz16.camera = 16;
  // Message 22 carries its own record type but ends in the same RunPtz call as message 3, with the
  // fields in the same order of arguments.
  tagPTZ_PRESET_COMMAND preset{.camera = 2, .ptzClass = 1, .command = 3, .action = 2, .number = 0};
  // Most limits are tried from both sides. Out-of-range numbers are not all treated alike: muting
  // sensor 33 keeps the low five bits, 33 & 31 = 1, while a report for sensor 32 is dropped. A
  // spot time outside the accepted range is replaced, not refused: 10,000 and 70,000 ms both
  // become 20,000, while 45,000 stays as it is. A relay value is reduced to on or off, so 9
  // arrives as 1.
  const std::vector<Case> cases = {
      {"colour request", 1, Bytes(color, 4), {"color? 5"}},
      {"colour request, camera 40 of 16", 1, Bytes(color40, 4), {}},
      {"colour request too short", 1, Bytes(color, 3), {}},
      {"colour set, then the reply", 2, Bytes(color), {"color 5 1 2 3 4", "color? 5"}},
      {"colour set short", 2, Bytes(color, 7), {}},
      {"colour set, camera 40", 2, Bytes(color40), {}},
      {"ptz, current camera", 3, Bytes(ptz), {"ptz -1 5 0 1 7"}},
      {"ptz, camera 16 of 16", 3, Bytes(ptz16), {}},
      {"ptz short", 3, Bytes(ptz, 7), {}},
      {"ptz preset layout", 22, Bytes(preset), {"ptz 2 1 3 2 0"}},
      {"relay on", 5, Bytes(Output(1, 3, 9)), {"relay 3 1"}},
      {"relay beyond RelayCount", 5, Bytes(Output(1, 4, 1)), {}},
      {"relay record of the wrong kind", 5, Bytes(Output(3, 1, 1)), {}},
      {"speaker output", 15, Bytes(Output(3, 15, 2)), {"speaker 15 2"}},
      {"speaker output 16", 15, Bytes(Output(3, 16, 2)), {}},
      {"output record short", 5, Bytes(Output(1, 0, 1), 63), {}},
      {"client list", 11, {}, {"heartbeat"}},
      {"remote command of 53 bytes", 13, Remote(2, 3, 0, 53), {}},
      {"remote command of 55 bytes", 13, Remote(2, 3, 0, 55), {}},
      {"remote code 12", 13, Remote(12, 0), {}},
      {"record on, all", 13, Remote(0, -1), EveryCamera("record", 1)},
      {"record on, camera 16 of 16", 13, Remote(0, 16), {}},
      {"record off, camera 2", 13, Remote(1, 2), {"record 2 0"}},
      {"mute camera 3", 13, Remote(2, 3), {"mute-camera 3 1"}},
      {"unmute camera 3", 13, Remote(3, 3), {"mute-camera 3 0"}},
      {"mute camera -1", 13, Remote(2, -1), {}},
      {"mute sensor 33: low five bits", 13, Remote(4, 33), {"mute-sensor 1 1"}},
      {"unmute sensor", 13, Remote(5, 7), {"mute-sensor 7 0"}},
      {"relay on by command", 13, Remote(6, 0), {"relay 0 1"}},
      {"relay off beyond RelayCount", 13, Remote(7, 4), {}},
      {"sensor active", 13, Remote(8, 31), {"sensor 31 1"}},
      {"sensor 32", 13, Remote(9, 32), {}},
      {"restart bits", 13, Remote(10, 3), {"restart 3"}},
      {"spot 10,000 ms", 13, Remote(11, 4, 10000), {"spot 4 20000"}},
      {"spot 45,000 ms", 13, Remote(11, 4, 45000), {"spot 4 45000"}},
      {"spot 70,000 ms", 13, Remote(11, 4, 70000), {"spot 4 20000"}},
      {"spot camera 16", 13, Remote(11, 16, 30000), {}},
      {"audio of 4,999 bytes", 0, std::vector<std::byte>(4999), {"audio 4999"}},
      {"audio of 5,000 bytes", 0, std::vector<std::byte>(5000), {}},
      {"unknown kind", 99, std::vector<std::byte>(64), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new target and intake, so no call carries over to the next comparison. The
    // intake has to be set running first, because a new one takes nothing.
    FakeTarget target;
    CRemoteIntake intake(target);
    intake.SetRunning(true);
    EXPECT_EQ(intake.OnCopyData(c.dwData, c.data), c.calls.empty() ? 0 : 1);
    EXPECT_EQ(target.calls, c.calls);
  }
}

TEST(RemoteIntake, NothingIsTakenOutsideStartAndStop) {
  FakeTarget target;
  CRemoteIntake intake(target);
  const auto audio = std::vector<std::byte>(100);
  // Both records here are valid ones that a running intake accepts, so the 0 comes from its not
  // having been started.
  EXPECT_EQ(intake.OnCopyData(0, audio), 0);
  EXPECT_EQ(intake.OnCopyData(13, Remote(6, 0)), 0);
  intake.SetRunning(true);
  EXPECT_EQ(intake.OnCopyData(0, audio), 1);
  intake.SetRunning(false);
  // The client list needs no data and gives a heartbeat while running; here it must be refused
  // because the intake was stopped again.
  EXPECT_EQ(intake.OnCopyData(11, {}), 0);
  // Only the packet sent between the two SetRunning calls may have arrived, and the refused ones
  // must not be kept and delivered later.
  EXPECT_EQ(target.calls, std::vector<std::string>{"audio 100"});
}

}  // namespace
}  // namespace recorder
