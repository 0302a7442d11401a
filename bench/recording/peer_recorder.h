#pragma once
// The peer a user would run instead of the recorder: one
//   ffmpeg -re -f m4v -i CAMERA -c copy -f segment -segment_time 60 out%03d.mkv
// process a camera, all at once, each in a folder of its own.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace bench {

// The CPU seconds (user and system) the processes took to record the
// streams to their end, from getrusage of the children; negative when one
// could not be started or failed.
double RunPeerRecorders(const std::vector<std::filesystem::path>& streams,
                        const std::filesystem::path& folder);

}  // namespace bench
