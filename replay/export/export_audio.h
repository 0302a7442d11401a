#pragma once
// The sound rules of the clip export, frame by frame: the padding of frames
// whose length is a multiple of 3,552 bytes, and the catch-up that writes a
// sound frame again when a ten-second window of the run got fewer sound
// frames than its length family expects.

#include <cstdint>
#include <optional>
#include <span>

#include "platform/recstore/records.h"

namespace replay::exporting {

enum class ExportFormat { kAvi = 0, kMp4 = 1, kPackage = 2 };

inline constexpr uint32_t kPaddingUnit = 3552;

// The run's catch-up counters (all 0 when a run starts).
struct CatchUpState {
  int windowCount = 0;       // sound frames in the current window
  int windowSecond = 0;      // the second the window opened at
  int shortfallWindows = 0;  // windows of the run that ended short
};

// Bytes a sound frame of this length grows by: (length / 3,552) x 130 for
// MP4 and package, x 4 for AVI, when the length is a multiple of 3,552.
uint32_t AudioPadding(ExportFormat format, uint32_t length);

// Grows the frame in `data` (holding header.dataLength bytes, room for
// `capacity`) by its padding: the last that many bytes once more; the data
// length and the total length grow alike. False (nothing changed) when the
// padding does not fit.
bool PadAudioFrame(ExportFormat format, recstore::tagSAVEPARAM& header, std::span<uint8_t> data);

// Sound frames a ten-second window should hold for a (padded) length: 80 for
// multiples of 2,000; 45 for multiples of 3,556 or 3,682; 80 for multiples of
// 2,018 (each rule over those before it); else 0.
int ExpectedAudioFrames(uint32_t length);

// The extra copies of a frame (after its padding) and the counters moved on.
// Pictures get 0 and leave the counters alone.
int AudioCatchUp(ExportFormat format, const recstore::tagSAVEPARAM& header, CatchUpState& state);

// The time of the next copy of a frame: one millisecond later, 999 rolling
// into the next second; none past second 59.
std::optional<win::SYSTEMTIME> NextCopyTime(const win::SYSTEMTIME& time);

}  // namespace replay::exporting
