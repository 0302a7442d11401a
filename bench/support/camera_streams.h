#pragma once
// Each camera's recorded pictures as one MPEG-4 elementary stream file (the
// frames' data back to back, as ffmpeg's m4v reader takes it), read from
// the database of the system folder. Key frames the database stored again
// at a volume's start are left out: they are no frames of the recording.

#include <filesystem>
#include <vector>

#include "platform/win/systime.h"

namespace bench {

struct CameraStream {
  std::filesystem::path file;
  long frames = 0;
};

std::vector<CameraStream> WriteCameraStreams(int cameras, const win::SYSTEMTIME& day,
                                             const std::filesystem::path& folder);

}  // namespace bench
