#pragma once
// The peer a user would run instead of the recorder: one
//   ffmpeg -re -f m4v -i CAMERA -c copy -f segment -segment_time 60 out%03d.mkv
// process a camera, all at once, each in a folder of its own.

#include <filesystem>
#include <vector>

namespace bench {

// What the processes cost recording the streams to their end. The steady
// window is measured as the recorder's turns are: each process's own CPU
// clock read once their start-up (loading, probing the input, opening the
// output) is over and the first half second that -re reads at once is
// past, and again before the streams end.
struct PeerCost {
  double wholeCpu = 0;      // CPU seconds of the whole run, from getrusage
  double wholeSeconds = 0;  // its wall time
  double steadyCpu = 0;     // CPU seconds of all the processes in the window
  double steadySeconds = 0; // the window's wall time
};

// Records the streams, with a window of `windowSeconds`. False when a
// process could not be started, failed, or ended before the window closed.
bool RunPeerRecorders(const std::vector<std::filesystem::path>& streams,
                      const std::filesystem::path& folder, double windowSeconds,
                      PeerCost& cost);

}  // namespace bench
