#pragma once
// Settings of the database writer. The defaults are what a recorder uses;
// tests and tools make volumes small and the rings short.

#include <cstdint>
#include <string>

namespace recstore {

struct StoreOptions {
  // Recording drive letters in ring order; empty: every drive folder of the
  // system folder from D to Z that exists (D when there is none).
  std::string drives;
  uint32_t volumeBytes = 64u << 20;
  // Volume slots of a new disk, volume 0 included (which is never recorded
  // into); 0: as many volumes as the free space holds.
  uint32_t slotsPerDisk = 0;
  uint64_t reserveBytes = 256ull << 20;
  // Frames reach the files at least this often, and whenever this many bytes
  // are waiting; this bounds what a crash of the writer can lose.
  uint32_t flushIntervalMs = 250;
  uint32_t flushBytes = 512u << 10;
  // Flushed frames are synced to the disk (and only then named by the volume
  // header, the links of older records and the day index) at least this
  // often; this bounds what a power cut can lose.
  uint32_t syncIntervalMs = 1000;
  // Flush from a background thread when frames stop coming.
  bool flushThread = true;
};

}  // namespace recstore
