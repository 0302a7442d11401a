#pragma once
// Where the central-station reports go: the keys of sections "CMS" and
// "CMSNETSETTING" of halvane.dat, read once when the client is built.

#include <filesystem>
#include <string>
#include <vector>

namespace rgate {

struct CmsStation {
  std::string address;  // at most 49 characters
  int port = 0;
  // A station is used only with an address and a port above 0.
  bool IsUsed() const { return !address.empty() && port > 0; }
};

struct CmsSettings {
  static constexpr int kMaxExtraStations = 254;
  bool enabled = false;          // "USECMS"
  std::string localAddress;      // "LOCALIP" (empty: the caller's choice)
  std::vector<CmsStation> stations;  // station 0 ("SERVERIP"), then "IP%d"
};

// Reads nothing but "USECMS" while it is 0.
CmsSettings ReadCmsSettings(const std::filesystem::path& configFile);

// The machine's serial for the records: the first 8 hexadecimal digits of
// the machine id (systemd's /etc/machine-id) as a decimal number; "0" when
// it cannot be read.
std::string MachineSerialText(const std::filesystem::path& machineIdFile = "/etc/machine-id");

}  // namespace rgate
