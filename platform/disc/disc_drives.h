#pragma once
// The optical drives and the writing of a disc tree to a drive address
// (libisoburn). Internal to the disc layer; calls of a process are
// serialised, as libburn grabs a drive for one user at a time.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/disc/burn_progress.h"
#include "platform/disc/disc_tree.h"

namespace disc {

struct DriveInfo {
  std::string address;  // "/dev/sr0"
  std::string name;     // "/dev/sr0 VENDOR PRODUCT"
};

inline constexpr int kScanLimit = 16;

// The optical drives found now (at most kScanLimit), released again.
std::vector<DriveInfo> ScanDrives();

// The free bytes of the medium in the drive; nullopt when the drive cannot be
// grabbed or holds no writable medium.
std::optional<uint64_t> DriveFreeBytes(const std::string& address);

// Writes the tree as a new ISO 9660 + Joliet session to the drive address
// ("/dev/sr0", or "stdio:/path/file.iso" for an image), reporting progress to
// the sink (may be null). True when the write went well and no source failed
// to be read.
bool WriteTree(const std::string& address, const DiscTree& tree, CBurnProgress* sink);

}  // namespace disc
