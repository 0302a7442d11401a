#pragma once
// Stamping exported files and reading their stamps back. The trailer (450
// bytes): "XX", a 4-byte check block, the scrambled record. A JPEG gets it
// right after its last end-of-image marker, with a check block over the
// picture bytes; an AVI file at its end, with four zero bytes as check block.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "common/clip/stamp_record.h"

namespace clip::stamp {

struct CheckBlock {
  uint8_t index1 = 0, index2 = 0, sum1 = 0, sum2 = 0;
  bool operator==(const CheckBlock&) const = default;
};

// The sums over the bytes before the first end-of-image marker (FF D9), with
// the strides the two indexes (0..19) choose. An index out of range gives
// nullopt.
std::optional<CheckBlock> ComputeStampChecksum(std::span<const uint8_t> data, uint8_t index1,
                                               uint8_t index2);

// A file is stamped when "XX" stands 450 bytes before its end right after an
// end-of-image marker (JPEG) or, with any bytes before it, as an AVI stamp.
bool HasJpegStamp(std::span<const uint8_t> file);

// The trailer's bytes for a record and a check block.
std::array<uint8_t, kTrailerSize> BuildTrailer(const StampFields& fields, CheckBlock check);

// Stamps a saved JPEG file (camera 1-based; recording time "%d,%d,%d,%d,%d,%d").
// A stamped file is left as it is. The trailer goes right after the last
// end-of-image marker (at the end without one) and the file ends with it.
// False when the file cannot be read or written.
bool AppendJpegStamp(const std::filesystem::path& path, uint32_t camera,
                     std::string_view cameraName, std::string_view recordingTime,
                     std::string_view siteName);

// Appends a stamp to a finished AVI file: camera 0-based (stored + 1), the
// recording time of the export run's first video frame, no names.
bool AppendAviStamp(uint32_t camera, const std::filesystem::path& path,
                    std::string_view recordingTime);

// What a checker reads back from a stamped file.
struct StampReading {
  StampFields fields;
  CheckBlock check;
  bool jpeg = false;          // the file starts with a JPEG start-of-image
  bool checkMatches = false;  // JPEG: the sums agree with the picture bytes
};

// The stamp at the end of the file; nullopt when there is none.
std::optional<StampReading> ReadStamp(std::span<const uint8_t> file);

}  // namespace clip::stamp
