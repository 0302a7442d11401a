/*
 * Reads the list of device types from one file and each type's event actions from a file of its
 * own, then answers lookups from that table without touching the disk. A pointer handed out by a
 * lookup stays good until the next load, which frees the records.
 */
#include "recorder/device_type_map.h"

#include <algorithm>

#include "common/config/config_file.h"
#include "common/config/device_type_files.h"
#include "common/config/event_action_section.h"

namespace recorder {

namespace config = dvr::config;

void CDeviceTypeMap::Load(const std::filesystem::path& programFolder) {
  types_.clear();
  const config::ConfigFile map(config::DeviceMapFile(programFolder));
  const int count = std::min(map.Int("TYPES", "LEN", 0), config::kMaxDeviceTypes);
  // The keys count from 1; a zero or negative LEN runs no pass.
  for (int i = 1; i <= count; ++i) {
    DeviceType& entry = types_.emplace_back();
    entry.type = map.Int("TYPES", config::Indexed("TYPE", i), 0);
    const config::ConfigFile file(config::DeviceTypeFile(programFolder, entry.type));
    const int events = std::min(file.Int("EVENT", "LEN", 0), config::kMaxDeviceEvents);
    for (int code = 1; code <= events; ++code) {
      auto& action = entry.events.emplace_back(std::make_unique<config::tagEVENT_ACTION>());
      config::ReadEventActionSection(file, config::Indexed("EVENT_DATA_", code), *action);
    }
  }
}

const config::tagEVENT_ACTION* CDeviceTypeMap::FindAction(int type, int code) const {
  const auto entry = std::ranges::find(types_, type, &DeviceType::type);
  if (entry == types_.end() || code < 1 || code > static_cast<int>(entry->events.size()))
    return nullptr;
  // With three codes loaded, code 3 gives events[2] and code 4 has already returned null.
  return entry->events[code - 1].get();
}

}  // namespace recorder
