#pragma once
// What the unpacked entries are for, by their names in capitals: the last
// entry ending ".MP4" is the video, the last ending ".EXE" the player.
// "MOTIONJPEG.DLL" and "mcodec.inf" (the codec and its setup file on the
// system the packages come from) are unpacked and left alone: FFmpeg decodes
// the video here.

#include <string>
#include <vector>

namespace unpacker {

struct PackageRoles {
  std::string video;   // empty: none
  std::string player;  // empty: none
};

PackageRoles FindRoles(const std::vector<std::string>& names);

}  // namespace unpacker
