/*
 * Moves line assignments between memory and AudioCtrl.ini, and searches the system's mixers for
 * the two wizard pages. Each device row has its own section with one key per role, and loading and
 * saving build the section name through the same helper. FindSpeakerMixers supplies the devices to
 * choose from; MixersLike then widens the chosen name to its related mixers.
 */
#include "setup/mixer/line_assign.h"

#include <charconv>
#include <cstdio>

#include "platform/audio/mixer.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace setup::mixer {

namespace {

// Row 3 gives LINE_ASSIGN_03. The row is the position in the device list, not the mixer id.
std::string AssignSection(int row) {
  char name[32];
  std::snprintf(name, sizeof name, "LINE_ASSIGN_%02d", row);
  return name;
}

}  // namespace

std::filesystem::path AudioCtrlFile() { return win::WindowsDirectory() / "AudioCtrl.ini"; }

tagLINEASSIGN ParseLineAssign(std::string_view text) {
  tagLINEASSIGN assign;
  if (text.empty()) return assign;
  int* fields[] = {&assign.mixerId, &assign.destination, &assign.source, &assign.playback};
  size_t start = 0;
  for (int* field : fields) {
    // Without a further comma, find gives npos and the minimum turns that into the end of the
    // text, which makes this the last item.
    const size_t end = std::min(text.find(',', start), text.size());
    const std::string_view item = text.substr(start, end - start);
    int value = 0;
    // An item that doesn't start with a number keeps its default: "2,0,,1" gives mixer 2,
    // destination 0, source -1, playback 1. A leading blank also fails, while "3x" reads as 3.
    if (std::from_chars(item.data(), item.data() + item.size(), value).ec == std::errc())
      *field = value;
    if (end >= text.size()) break;
    start = end + 1;
  }
  return assign;
}

LineAssignments LoadLineAssignments(int deviceRow) {
  LineAssignments assignments;
  const std::filesystem::path file = AudioCtrlFile();
  for (int role = 0; role < kRoleCount; ++role)
    assignments[role] = ParseLineAssign(
        win::GetPrivateProfileString(AssignSection(deviceRow), kRoles[role].key, "", file));
  return assignments;
}

bool SaveLineAssignments(int deviceRow, const LineAssignments& assignments, int deviceCount,
                         int mixerCount) {
  const std::filesystem::path file = AudioCtrlFile();
  // The first failed write ends the save; what was written before it is not rolled back here.
  if (!win::WritePrivateProfileInt("BASIC_INFO", "DEVICE_COUNT", deviceCount, file) ||
      !win::WritePrivateProfileInt("BASIC_INFO", "MIXER_COUNT", mixerCount, file))
    return false;
  for (int role = 0; role < kRoleCount; ++role) {
    const tagLINEASSIGN& a = assignments[role];
    char value[64];
    std::snprintf(value, sizeof value, "%d,%d,%d,%d", a.mixerId, a.destination, a.source,
                  a.playback);
    if (!win::WritePrivateProfileString(AssignSection(deviceRow), kRoles[role].key, value, file))
      return false;
  }
  return true;
}

std::vector<SpeakerMixer> FindSpeakerMixers() {
  std::vector<SpeakerMixer> found;
  const int count = audio::MixerCount();
  for (int id = 0; id < count && static_cast<int>(found.size()) < kMaxDevices; ++id) {
    // Mixers without speakers are skipped, so row and id can differ: if mixer 0 has none and mixer
    // 1 does, row 0 holds id 1.
    CMixerDevice device;
    if (device.Open(id) && device.HasSpeakers()) found.push_back({id, device.GetDeviceInfo()});
  }
  return found;
}

std::vector<std::pair<std::string, tagMIXERENTRY>> MixersLike(std::string_view deviceName) {
  // "USB Audio" gives the prefix "USB". A name without a blank is used whole up to 255 characters,
  // and an empty name matches every mixer that opens.
  const std::string_view prefix = deviceName.substr(0, std::min(deviceName.find(' '), size_t{255}));
  std::vector<std::pair<std::string, tagMIXERENTRY>> entries;
  const int count = audio::MixerCount();
  for (int id = 0; id < count; ++id) {
    CMixerDevice device;
    if (!device.Open(id)) continue;
    const std::string name = device.GetDeviceInfo().name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    tagMIXERENTRY entry{id, device.FindDestination(false), device.FindDestination(true), 0};
    // Index 0 is a valid destination, hence the test against zero and not for truth. A mixer with
    // both kinds gets flags 3.
    entry.flags = (entry.speakers >= 0 ? 1 : 0) | (entry.waveIn >= 0 ? 2 : 0);
    entries.emplace_back(name, entry);
  }
  return entries;
}

}  // namespace setup::mixer
