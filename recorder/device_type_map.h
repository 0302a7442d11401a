#pragma once
// CDeviceTypeMap: the event actions of the external devices (point-of-sale,
// access control) by device type and event code, loaded from devmap.ini and
// the types' files in the program folder. At most 256 types and 999 codes a
// type are read, whatever LEN says. A type listed twice answers from its
// first entry.

#include <filesystem>
#include <memory>
#include <vector>

#include "common/config/event_action.h"

namespace recorder {

class CDeviceTypeMap {
 public:
  // Drops the table, then reads it from the folder's files; missing files
  // or keys give an empty table or types without codes.
  void Load(const std::filesystem::path& programFolder);
  // The action record of a type's event code (1..its LEN); null when the
  // type is not listed or the code is outside.
  const dvr::config::tagEVENT_ACTION* FindAction(int type, int code) const;
  size_t typeCount() const { return types_.size(); }

 private:
  struct DeviceType {
    int type = 0;
    std::vector<std::unique_ptr<dvr::config::tagEVENT_ACTION>> events;  // code 1 first
  };
  std::vector<DeviceType> types_;
};

}  // namespace recorder
