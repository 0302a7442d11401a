// The clip export of the engine: the frames the player steps over written
// into an MP4 file, then packed into a clip package beside it.
#include <cstdio>

#include "common/clip/pack_forge.h"
#include "platform/win/paths.h"
#include "platform/win/systime.h"
#include "sifter/search_engine.h"

namespace sifter {

ClipSources DefaultClipSources() {
  const std::filesystem::path programs = win::ProgramFolder();
  return {programs / "Unpacker", programs / "MovieShow"};
}

// Returns true at once while an export is running, without looking at the folder. A failed open
// leaves writer_ and exportPath_ as they were.
bool CSearchEngine::StartExport(const std::filesystem::path& folder) {
  if (exporting_) return true;
  // A closed file still waiting to be packed is packed now, because exportPath_ is about to be
  // replaced.
  if (packagePending_) StopExport();
  auto writer = std::make_unique<recstore::CAVISaveDB>();
  char name[64];
  // Cameras count from 0 inside and from 1 in the name, so camera 0 gives CAM1. Without a player
  // camera the search's camera is used.
  std::snprintf(name, sizeof name, "CAM%d_%u.mp4", (playerCamera_ >= 0 ? playerCamera_ : camera_) + 1, win::GetTickCount());
  const std::filesystem::path path = folder / name;
  if (!writer->OpenAVIFile(path.c_str())) return false;
  writer_ = std::move(writer);
  exportPath_ = path;
  firstSaved_ = false;
  exporting_ = true;
  return true;
}

// Expects frame_ and text_ to hold the current frame, as ReadCurrent leaves them. Sound before the
// first picture is dropped.
void CSearchEngine::SaveExportFrame(const recstore::tagSAVEPARAM& stored,
                                    const recstore::tagTEXT_HEADER& text) {
  if (!firstSaved_) {
    if (stored.audio == 1) return;
    if (stored.keyFrame == 0) {
      // The file starts with the key frame the first picture follows.
      recstore::tagSAVEPARAM key{};
      recstore::tagDB_DATA_POS position{};
      // The key frame gets a buffer of its own, since frame_ still holds the picture to be written
      // after it.
      std::vector<uint8_t> keyData(kFrameBufferBytes);
      if (db_.GetCurrentIFrameHeader(&key, nullptr) && key.keyFrame != 0 && key.marker == 0x0202 &&
          db_.GetCurrentIFrameData(keyData.data(), kFrameBufferBytes, nullptr, 0, &position)) {
        key.keyFrame = 2;
        writer_->SaveImage(&key, keyData.data(), nullptr, nullptr);
      }
    }
    firstSaved_ = true;
  }
  const bool withText = text.textLength > 0;
  writer_->SaveImage(&stored, frame_.data(), withText ? &text : nullptr,
                     withText ? text_.data() : nullptr);
}

// Only closes the MP4. Packing waits for StopExport or the next StartExport, so StepNext can end a
// file at the range's end without building the package.
void CSearchEngine::CloseExport() {
  if (!exporting_) return;
  exporting_ = false;
  firstSaved_ = false;
  writer_->CloseAVIFile();
  writer_.reset();
  packagePending_ = true;
}

void CSearchEngine::StopExport() {
  CloseExport();
  if (!packagePending_) return;
  // Cleared before packing, so each file gets one attempt; a failure is left in packageError_.
  packagePending_ = false;
  BuildPackage(exportPath_);
}

bool CSearchEngine::BuildPackage(const std::filesystem::path& mp4) {
  packageError_.clear();
  const std::string ext = mp4.extension().string();
  if (ext != ".mp4" && ext != ".MP4") {
    packageError_ = mp4.string() + ": not an MP4 file name";
    return false;
  }
  std::filesystem::path package = mp4;
  package.replace_extension(".EXE");
  clip::package::CPackForge forge;
  forge.SetCallBack([](uint64_t, uint64_t) {});
  forge.Reset();
  forge.SetSourceName(clipSources_.extractor);
  forge.AddFile(clipSources_.player, "MovieShow.exe");
  forge.AddFile(mp4);
  if (!forge.PackForge(package)) {
    packageError_ = forge.error();
    return false;
  }
  // The MP4 goes only once the package is built. A failed removal is ignored and still counts as
  // success.
  std::error_code ec;
  std::filesystem::remove(mp4, ec);
  return true;
}

}  // namespace sifter
