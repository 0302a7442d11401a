// This machine's facts for the system report, read from Linux.

#include <sched.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/win/paths.h"
#include "remotegate/system_report.h"

namespace rgate {
namespace {

namespace fs = std::filesystem;

// A file that is missing or cannot be read gives an empty string, which the numeric callers below
// parse as 0.
std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The value of "key" in a "key : value" or key="value" file.
std::string ValueOf(const fs::path& file, const std::string& key, char separator) {
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(separator);
    if (at == std::string::npos) continue;
    std::string name = line.substr(0, at);
    // When the name is all blanks, find_last_not_of gives npos, and npos + 1 wraps to 0, so the
    // whole name is erased. The trimming matters for /proc/cpuinfo, which pads its keys with tabs
    // before the colon.
    name.erase(name.find_last_not_of(" \t") + 1);
    if (name != key) continue;
    std::string value = line.substr(at + 1);
    // Quotes are stripped along with blanks, so PRETTY_NAME="Some Linux" yields Some Linux. A
    // value of nothing but these characters becomes empty.
    value.erase(0, value.find_first_not_of(" \t\""));
    value.erase(value.find_last_not_of(" \t\"") + 1);
    return value;
  }
  return "";
}

// The vendor and device names of pci.ids, when it is installed.
std::string PciName(unsigned vendor, unsigned device) {
  for (const char* ids : {"/usr/share/misc/pci.ids", "/usr/share/hwdata/pci.ids"}) {
    std::ifstream in(ids);
    if (!in) continue;
    char vendorKey[8], deviceKey[8];
    // In pci.ids a vendor line is four hex digits, two spaces and the name, so the name starts at
    // 6. A device line has a tab in front, so its name starts at 7. Subsystem lines begin with two
    // tabs and therefore do not match the device key.
    std::snprintf(vendorKey, sizeof vendorKey, "%04x  ", vendor);
    std::snprintf(deviceKey, sizeof deviceKey, "\t%04x ", device);
    std::string vendorName;
    for (std::string line; std::getline(in, line);) {
      if (vendorName.empty()) {
        if (line.rfind(vendorKey, 0) == 0) vendorName = line.substr(6);
      } else if (line.rfind(deviceKey, 0) == 0) {
        return vendorName + " " + line.substr(7);
      } else if (!line.empty() && line[0] != '\t' && line[0] != '#') {
        return vendorName;  // the vendor's devices have ended
      }
    }
  }
  return "";
}

std::vector<SystemFacts::Device> PciDevices() {
  std::vector<SystemFacts::Device> devices;
  std::error_code ec;
  std::vector<fs::path> paths;
  for (const auto& entry : fs::directory_iterator("/sys/bus/pci/devices", ec))
    paths.push_back(entry.path());
  // Directory order is unspecified, and AdapterText keeps the last device of each class, so
  // sorting makes its choice repeatable.
  std::sort(paths.begin(), paths.end());
  for (const fs::path& p : paths) {
    const unsigned long pciClass = std::strtoul(FirstLine(p / "class").c_str(), nullptr, 16);
    const char* name = nullptr;
    // The class code holds base class, subclass and interface in one byte each: 0x030000 shifted
    // by 16 leaves 0x03, a display device.
    switch (pciClass >> 16) {
      case 0x03: name = "Display"; break;
      case 0x02: name = "Net"; break;
      case 0x04: name = "MEDIA"; break;
      // This continues the for loop, not the switch, so devices of other classes are left out.
      default: continue;
    }
    const unsigned vendor = static_cast<unsigned>(std::strtoul(FirstLine(p / "vendor").c_str(), nullptr, 16));
    const unsigned device = static_cast<unsigned>(std::strtoul(FirstLine(p / "device").c_str(), nullptr, 16));
    std::string description = PciName(vendor, device);
    if (description.empty()) {
      char id[32];
      std::snprintf(id, sizeof id, "PCI %04x:%04x", vendor, device);
      description = id;
    }
    devices.push_back({name, description});
  }
  return devices;
}

std::vector<SystemFacts::Drive> Drives() {
  std::vector<SystemFacts::Drive> drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const fs::path root = win::DriveRoot(letter);
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    SystemFacts::Drive drive;
    drive.letter = letter;
    struct statvfs vfs{};
    // On failure the drive is still listed, with zero sizes and sized false, and the report prints
    // fixed zeros for it.
    drive.sized = ::statvfs(root.c_str(), &vfs) == 0;
    if (drive.sized) {
      // Block counts are in units of f_frsize: 1,000,000 blocks of 4,096 bytes are 4,096,000,000
      // bytes. The cast widens the product to 64 bits first.
      drive.totalBytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
      drive.freeBytes = static_cast<uint64_t>(vfs.f_bfree) * vfs.f_frsize;
    }
    drives.push_back(drive);
  }
  return drives;
}

}  // namespace

SystemFacts ReadSystemFacts() {
  SystemFacts facts;
  struct sysinfo info{};
  // The kernel counts totalram in units of mem_unit bytes, so the two must be multiplied; if the
  // call fails the memory stays 0.
  if (::sysinfo(&info) == 0) facts.memoryBytes = static_cast<uint64_t>(info.totalram) * info.mem_unit;
  // When no such line exists the name stays empty, and since the architecture is left at its
  // unknown default, the report then says "CPU Type: Unknown".
  facts.processorName = ValueOf("/proc/cpuinfo", "model name", ':');
  facts.pageSize = static_cast<uint32_t>(::sysconf(_SC_PAGESIZE));
  facts.minAddress = std::strtoull(FirstLine("/proc/sys/vm/mmap_min_addr").c_str(), nullptr, 10);
  // The top of the user address space with 4-level page tables.
  facts.maxAddress = sizeof(void*) == 8 ? 0x7FFFFFFFEFFFull : 0xBFFFFFFFull;
  // The mask has one bit for each of processors 0 to 63; higher ones do not fit in it. A process
  // allowed on 0, 1 and 3 gets 1 + 2 + 8 = 11.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0)
    for (int cpu = 0; cpu < 64; ++cpu)
      if (CPU_ISSET(cpu, &set)) facts.processorMask |= uint64_t{1} << cpu;
  facts.osName = ValueOf("/etc/os-release", "PRETTY_NAME", '=');
  facts.devices = PciDevices();
  facts.drives = Drives();
  return facts;
}

}  // namespace rgate
