/*
 * Finds drives, asks for their free space and writes trees through the burn_glue calls, one at a
 * time under a process-wide mutex. The three calls share a pattern: start the libraries if needed,
 * take the lock, do the work, then drain the message queue to stderr with the lock still held. For
 * a write, the drained messages also decide the result.
 */
#include "platform/disc/disc_drives.h"

#include <cstdio>
#include <mutex>

#include "platform/disc/burn_glue.h"
#include "platform/disc/disc_libraries.h"

namespace disc {
namespace {

std::mutex g_drives;

// Logs what the libraries queued; true when any of it means lost data.
bool ReportMessages() {
  bool failure = false;
  for (const LibraryMessage& m : TakeLibraryMessages()) {
    failure |= m.failure;
    std::fprintf(stderr, "disc: %s: %s\n", m.severity.c_str(), m.text.c_str());
  }
  return failure;
}

// The context is the sink handed to burn_glue_write. WriteTree passes this function only together
// with a non-null sink, so the pointer needs no test; events other than these three are dropped.
void Progress(void* context, int event, int n, int total) {
  auto* sink = static_cast<CBurnProgress*>(context);
  switch (event) {
    case kStatusBlocks:
      sink->NotifyBlockProgress(n, total);
      break;
    case kStatusTrack:
      sink->NotifyTrackProgress(n, total);
      break;
    case kStatusStart:
      sink->NotifyPreparingBurn(n);
      break;
    default:
      break;
  }
}

}  // namespace

std::vector<DriveInfo> ScanDrives() {
  std::vector<DriveInfo> drives;
  if (!InitDiscLibraries()) return drives;
  std::lock_guard lock(g_drives);
  burn_glue_drive found[kScanLimit] = {};
  const int count = burn_glue_scan(found, kScanLimit);
  for (int i = 0; i < count; ++i)
    drives.push_back({found[i].address, std::string(found[i].address) + " " + found[i].vendor +
                                            " " + found[i].product});
  ReportMessages();
  return drives;
}

std::optional<uint64_t> DriveFreeBytes(const std::string& address) {
  if (!InitDiscLibraries()) return std::nullopt;
  std::lock_guard lock(g_drives);
  long long bytes = 0;
  const bool ok = burn_glue_free_bytes(address.c_str(), &bytes) == 1;
  ReportMessages();
  if (!ok) return std::nullopt;
  return static_cast<uint64_t>(bytes);
}

bool WriteTree(const std::string& address, const DiscTree& tree, CBurnProgress* sink) {
  if (!InitDiscLibraries() || !tree.IsValid()) return false;
  // The mutex is not recursive and stays held during the write, so a progress callback on this
  // thread must not call ScanDrives, DriveFreeBytes or WriteTree.
  std::lock_guard lock(g_drives);
  TakeLibraryMessages();  // what is queued belongs to earlier work
  bool ok = burn_glue_write(address.c_str(), tree.image(), sink ? Progress : nullptr, sink) == 1;
  // A source that could not be read may show only as a message.
  if (ReportMessages()) ok = false;
  return ok;
}

}  // namespace disc
