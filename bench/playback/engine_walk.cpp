/*
 * Counts the pictures a playback engine hands to a callback while stepping from the day's first
 * recorded frame until a step returns nonzero, and prints that count with the CPU and wall time
 * taken.
 */
#include "bench/playback/engine_walk.h"

#include <cstdio>

#include "bench/support/timing.h"
#include "common/playback/playback_engine.h"

namespace bench {
namespace {

struct Counted {
  long frames = 0;
  unsigned sum = 0;  // one byte of each picture, so that nothing is left unused
};

int CountFrame(void* user, const replay::tagSAVEPARAM*, const uint8_t* picture,
               const replay::tagTEXT_HEADER*, const char*, int width, int height,
               const replay::tagDB_DATA_POS*) {
  Counted* c = static_cast<Counted*>(user);
  ++c->frames;
  c->sum += picture[size_t(width) * height * 3 / 2];
  return 1;
}

}  // namespace

int WalkEveryFrame(const win::SYSTEMTIME& day) {
  replay::CPlaybackEngine engine;
  if (engine.OpenDatabase(nullptr) != 1) {
    std::fprintf(stderr, "bench_playback: the database does not open\n");
    return 1;
  }
  Counted counted;
  engine.SetFrameCallback(&counted, CountFrame);
  engine.SetViewMode(1);
  replay::tagSAVEPARAM header{};
  if (engine.MoveFirst(0, recstore::kAllCameras, recstore::kFirstOfDay, &day, &header, nullptr) ==
      0) {
    std::fprintf(stderr, "bench_playback: no recording that day\n");
    return 1;
  }
  // Both clocks start after opening and positioning, so the bench can subtract this CPU time from
  // the whole process's to get the set-up cost.
  const double cpu = CpuSeconds();
  const auto start = Clock::now();
  engine.ShowCurrentFrame(&header, nullptr);  // the frame the walk starts at
  while (!engine.StepForward(1)) {
  }
  // The bench parses this line's start with sscanf, so "frames N walk-cpu S" must keep its wording
  // and order.
  std::printf("frames %ld walk-cpu %.3f walk-wall %.3f check %u\n", counted.frames,
              CpuSeconds() - cpu, Seconds(Clock::now() - start), counted.sum);
  return counted.frames > 0 ? 0 : 1;
}

}  // namespace bench
