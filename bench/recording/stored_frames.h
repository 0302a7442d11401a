#pragma once
// The frames a recorder run stored, read back from its database: to be
// stored again by the database writer alone, and dumped to one MPEG-4
// elementary stream a camera for the peer recorder.

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/recstore/records.h"
#include "platform/win/systime.h"

namespace bench {

struct StoredFrame {
  recstore::tagSAVEPARAM header;
  std::vector<uint8_t> data;
  // When it was taken, in milliseconds: worked out once when read back, so
  // that the writer alone is not charged a calendar conversion (mktime reads
  // the time zone file again each call) for every frame it is fed.
  int64_t takenMs = 0;
};

// Every picture stored since `from`, in the order they were taken.
std::vector<StoredFrame> ReadBack(const win::SYSTEMTIME& from, int cameras);

// How the writer alone is fed.
enum class Feeding {
  // All frames in one loop, as fast as it takes them: warm caches, no
  // wake-ups, the background flusher idle. Information only.
  kTightLoop,
  // As the board delivers them: one thread, each round of cameras in one
  // burst when its time comes (a round is the frames taken less than half a
  // frame interval apart), at the pace they were taken.
  kBoardPace,
};

// CPU seconds of the whole process storing the frames into a fresh database
// (open to close); negative when it refused one. `frameRate` is the
// cameras' frames a second, for kBoardPace.
double StoreAlone(std::span<const StoredFrame> frames, Feeding feeding, int frameRate);

// The frames of the last `seconds` seconds of the recording.
std::span<const StoredFrame> LastSeconds(const std::vector<StoredFrame>& frames, int seconds);

// One MPEG-4 elementary stream a camera.
struct DumpedStreams {
  std::vector<std::filesystem::path> files;
  uint64_t frames = 0;   // the pictures they hold in all
  size_t shortest = 0;   // the pictures of the shortest
};

// Writes "cam01.m4v".. into `folder`: each camera's pictures from its first
// key frame, at most `perCamera` of them.
DumpedStreams DumpStreams(const std::vector<StoredFrame>& frames, int cameras, size_t perCamera,
                          const std::filesystem::path& folder);

}  // namespace bench
