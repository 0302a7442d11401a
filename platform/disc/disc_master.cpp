/*
 * Keeps a table of recorders and writes a chosen tree to one of them. The calls build on each
 * other: Open, EnumRecorders, AddData with an index into the table, then RecordDisc. The tree and
 * the sink are held as plain pointers, so they must live until the recording is done.
 */
#include "platform/disc/disc_master.h"

#include <filesystem>
#include <system_error>

#include "platform/disc/burn_log.h"
#include "platform/disc/disc_drives.h"
#include "platform/disc/disc_libraries.h"

namespace disc {
namespace {

namespace fs = std::filesystem;

// Before an image is written: the parent folder made, an old image file
// removed (a FIFO or device is written as it is).
bool PrepareImageFile(const fs::path& file) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (fs::is_regular_file(fs::symlink_status(file, ec)) && !fs::remove(file, ec)) return false;
  // This last test decides, which is why the error of create_directories is ignored. A bare file
  // name has an empty parent path and is refused.
  return fs::is_directory(file.parent_path(), ec);
}

void RemoveFailedImage(const fs::path& file) {
  std::error_code ec;
  if (fs::is_regular_file(fs::symlink_status(file, ec))) fs::remove(file, ec);
}

}  // namespace

CDiscMaster::CDiscMaster() { WriteBurnLog(kBurnLogFile, "CDiscMaster"); }

int CDiscMaster::Open() {
  if (!open_) open_ = InitDiscLibraries();
  return open_ ? 1 : 0;
}

int CDiscMaster::EnumRecorders() {
  if (!open_) return 0;
  std::vector<Recorder> recorders;
  // One of the ten places is reserved for the image recorder: of 12 drives the first 9 are kept.
  for (const DriveInfo& drive : ScanDrives())
    if (recorders.size() + 1 < kMaxRecorders) recorders.push_back({drive.name, drive.address});
  const ImageRecorderSettings image =
      imageSettings_ ? *imageSettings_ : ReadImageRecorderSettings();
  recorders.push_back({kImageRecorderName, "stdio:" + image.file.string(), true, image.sectors});
  recorders_ = std::move(recorders);
  return GetRecorderCount();
}

int CDiscMaster::GetRecorderName(int index, std::string* text) const {
  if (index < 0 || index >= GetRecorderCount() || !text) return 0;
  *text = recorders_[index].name;
  return 1;
}

int CDiscMaster::GetTotalBlocks(uint64_t* blocks, int index) {
  *blocks = 0;
  if (!open_ || index < 0 || index >= GetRecorderCount()) return 0;
  const Recorder& recorder = recorders_[index];
  if (recorder.image) {
    *blocks = recorder.imageSectors;
    return 1;
  }
  const std::optional<uint64_t> bytes = DriveFreeBytes(recorder.address);
  if (!bytes) return 0;
  *blocks = *bytes / kBlockBytes;
  return 1;
}

int CDiscMaster::AddData(int index, const DiscTree* tree) {
  if (!open_ || index < 0 || index >= GetRecorderCount() || !tree || !tree->IsValid()) return 0;
  chosen_ = index;
  tree_ = tree;
  return 1;
}

int CDiscMaster::RecordDisc() {
  // The table may have been made anew since AddData, hence the second range test. Only the index
  // is stored, so it means whichever recorder now has that place.
  if (!open_ || !chosen_ || !tree_ || *chosen_ >= GetRecorderCount()) return 0;
  return Record(recorders_[*chosen_], *tree_) ? 1 : 0;
}

bool CDiscMaster::Record(const Recorder& recorder, const DiscTree& tree) {
  // Drops the six characters of "stdio:", so "stdio:/tmp/a.iso" becomes "/tmp/a.iso".
  const fs::path imageFile = recorder.image ? fs::path(recorder.address.substr(6)) : fs::path();
  if (recorder.image && !PrepareImageFile(imageFile)) return false;
  const bool ok = WriteTree(recorder.address, tree, sink_);
  if (!ok && recorder.image) RemoveFailedImage(imageFile);
  // Of the outcome, only success is reported to the sink here; a failure is told by the return
  // value.
  if (ok && sink_) sink_->NotifyBurnComplete(0);
  return ok;
}

}  // namespace disc
