/*
 * Packs an exported movie into a single program file. BuildClipPackage writes the info file first,
 * because the forge is given it by path, then packs and cleans up. A failed info file skips the
 * packing but still reaches the clean-up.
 */
#include "replay/export/clip_package.h"

#include <cstdio>

#include "common/clip/pack_forge.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace replay::exporting {

namespace fs = std::filesystem;

PackageSources DefaultPackageSources() {
  const fs::path programs = win::ProgramFolder();
  return {programs / "Unpacker", programs / "MovieShow"};
}

bool WriteMovieInfo(const fs::path& file, int camera, const fs::path& settings) {
  // Key and section number the camera differently: camera 0 gives the key CAMERA_NAME01 but the
  // section Camera1.
  char key[32];
  std::snprintf(key, sizeof key, "CAMERA_NAME%02d", camera + 1);
  const std::string cameraName = win::GetPrivateProfileString(
      "Camera" + std::to_string(camera + 1), "CAMERA_NAME", "No Name", settings);
  const std::string site = win::GetPrivateProfileString("System", "DVR_NAME", "No Name", settings);
  return win::WritePrivateProfileString("INFO", key, cameraName, file) &&
         win::WritePrivateProfileString("INFO", "SITENAME", site, file);
}

std::optional<fs::path> BuildClipPackage(const fs::path& mp4, int camera,
                                         const PackageSources& sources, const fs::path& settings,
                                         std::string* error) {
  const std::string ext = mp4.extension().string();
  if (ext != ".mp4" && ext != ".MP4") {
    if (error) *error = mp4.string() + ": not an MP4 file name";
    return std::nullopt;
  }
  fs::path package = mp4;
  package.replace_extension(".EXE");
  const fs::path info = mp4.parent_path() / kMovieInfoFile;
  std::error_code ec;
  // Profile writes change single keys and keep the rest, so an old file would leave another
  // camera's name in the package. The error code keeps a failed removal from throwing.
  fs::remove(info, ec);
  bool built = WriteMovieInfo(info, camera, settings);
  if (!built && error) *error = info.string() + ": cannot be written";

  clip::package::CPackForge forge;
  forge.Reset();
  forge.SetSourceName(sources.extractor);
  forge.AddFile(sources.player, kPlayerEntry);
  forge.AddFile(mp4);
  forge.AddFile(info);
  if (built) {
    built = forge.PackForge(package);
    if (!built && error) *error = forge.error();
  }
  fs::remove(info, ec);
  if (!built) return std::nullopt;
  // Reached only once the package is built; if the MP4 file cannot be deleted, the package still
  // counts as made.
  fs::remove(mp4, ec);
  return package;
}

}  // namespace replay::exporting
