#pragma once
// The answer to "IF": a text of CRLF lines describing the machine: memory,
// processor, operating system, the display, network and sound adapters and
// the drives. The texts are built from facts a provider gathers, so the
// rules run on any facts (the tests give their own); ReadSystemFacts gives
// this machine's. Each section is cut to 999 characters and the whole to
// 1,999, at a line end.

#include <cstdint>
#include <string>
#include <vector>

namespace rgate {

struct SystemFacts {
  // The processor as the table of the report names it...
  static constexpr int kArchitectureX86 = 0;
  static constexpr int kArchitectureUnknown = 0xFFFF;
  int architecture = kArchitectureUnknown;
  int processorLevel = 0;
  uint16_t processorRevision = 0;  // model in the high byte, stepping in the low
  bool mmx = false;
  // ...or, when set, the processor's own name (this machine's: the model
  // name of /proc/cpuinfo), which takes the table's place.
  std::string processorName;

  uint64_t memoryBytes = 0;
  uint32_t pageSize = 0;
  uint64_t minAddress = 0;
  uint64_t maxAddress = 0;
  uint64_t processorMask = 0;

  // The version the table names (platform 1: the 9x family, 2: NT)...
  int osPlatform = 0;
  int osMajor = 0;
  int osMinor = 0;
  // ...or, when set, the system's own name (PRETTY_NAME of os-release).
  std::string osName;

  // PCI devices in the order of the walk: class "Display", "Net", "MEDIA" or
  // another, and the description.
  struct Device {
    std::string deviceClass;
    std::string description;
  };
  std::vector<Device> devices;

  enum class DriveType { kRemovable, kFixed, kRemote, kCdRom, kRamDisk };
  struct Drive {
    char letter = 'C';
    DriveType type = DriveType::kFixed;
    bool sized = true;  // false: no medium (the sizes are unknown)
    uint64_t totalBytes = 0;
    uint64_t freeBytes = 0;
  };
  std::vector<Drive> drives;  // in letter order
};

inline constexpr size_t kMaxSectionChars = 999;
inline constexpr size_t kMaxReportChars = 1999;

std::string MemoryText(const SystemFacts& facts);
std::string HardwareText(const SystemFacts& facts);
std::string OsText(const SystemFacts& facts);
std::string AdapterText(const SystemFacts& facts);
std::string DriveText(const SystemFacts& facts);
// The sections in their order, each and the whole cut at a line end.
std::string BuildSystemReport(const SystemFacts& facts);

// This machine's facts (Linux): memory from sysinfo, the page size, the
// address range a program may map (mmap_min_addr up to the top of the user
// address space), the processors this process may run on, /proc/cpuinfo's
// model name, os-release's PRETTY_NAME, the PCI devices under /sys by class
// (named from pci.ids when it is installed) and the drive letters mapped in
// the system folder with statvfs.
SystemFacts ReadSystemFacts();

}  // namespace rgate
