#pragma once
// The clip package of an MP4 export: the extractor program, the player
// (stored as "MovieShow.exe": the extractor finds the player by ".EXE"), the
// MP4 file and "mp4info.txt" with the camera's and the site's names.

#include <filesystem>
#include <optional>
#include <string>

namespace replay::exporting {

inline constexpr const char* kMovieInfoFile = "mp4info.txt";
inline constexpr const char* kPlayerEntry = "MovieShow.exe";

struct PackageSources {
  std::filesystem::path extractor;  // the program the package starts with
  std::filesystem::path player;     // the packed player
};

// The suite's own: "Unpacker" and "MovieShow" of the program folder.
PackageSources DefaultPackageSources();

// Writes mp4info.txt: [INFO] CAMERA_NAME%02d (camera + 1) = CAMERA_NAME of
// [Camera%d] and SITENAME = DVR_NAME of [System] of the settings file, each
// "No Name" when missing.
bool WriteMovieInfo(const std::filesystem::path& file, int camera,
                    const std::filesystem::path& settings);

// Packs the MP4 file (its name must end in ".mp4" or ".MP4") into the same
// path ending ".EXE". On success the MP4 file is deleted and the package's
// path given; on failure the MP4 file stays and *error says why. The info
// file is deleted either way.
std::optional<std::filesystem::path> BuildClipPackage(const std::filesystem::path& mp4, int camera,
                                                      const PackageSources& sources,
                                                      const std::filesystem::path& settings,
                                                      std::string* error);

}  // namespace replay::exporting
