#pragma once
// CGearKitExt: the device map, which device types the capture program can
// serve and which of them send their texts as XML records. The map is the
// file "GearKit.ini" in the given folder (the program's own):
//   [MAP]  LEN = n, DEVICE1 .. DEVICEn = the device types, in map order
//   [XML]  TYPE<t> = 1 for a type t whose texts go as XML records
// Without the file every device type 1 .. 256 is in the map, in order, and
// sends plain text.

#include <filesystem>
#include <string>
#include <vector>

namespace collector {

class CGearKitExt {
 public:
  // The number of map entries.
  int GetMapDeviceLength(const std::string& directory);
  // The device type at the 1-based position; 0 outside the map.
  int GetMapDeviceIndex(const std::string& directory, int position);
  // Non-zero when the type's texts go as XML records (the map read last).
  int GetUseXML(int deviceType) const;

 private:
  void Load(const std::string& directory);

  std::string loaded_;
  bool hasFile_ = false;
  std::vector<int> types_;
  std::filesystem::path file_;
};

// The map position of the type (1-based), 0 when it is not in the map.
int MapPosition(CGearKitExt& kit, const std::string& directory, int deviceType);

}  // namespace collector
