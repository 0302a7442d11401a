#pragma once
// The record inside an export stamp (444 bytes after the marker and the check
// block): the export and recording times, the camera, its name, the site name
// and who exported it, every number and text scrambled with the record's key.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/clip/stamp_constants.h"

namespace clip::stamp {

struct StampTime {
  uint32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  bool operator==(const StampTime&) const = default;
};

// The record in clear.
struct StampFields {
  uint32_t key = 1;  // 1..9
  StampTime exported;
  StampTime recorded;
  uint32_t camera = 0;  // 1-based
  std::string cameraName;    // at most 10 bytes are kept
  std::string siteName;      // at most 255
  std::string productId;     // at most 40 each
  std::string owner;
  std::string organisation;
};

using StampRecordBytes = std::array<uint8_t, kRecordSize>;

// value + key * multiplier of the class (2, 3, 4, 5, any other); 0 stays 0.
uint32_t ScrambleStampNumber(uint32_t key, int digitClass, uint32_t value);
uint32_t UnscrambleStampNumber(uint32_t key, int digitClass, uint32_t stored);

// Non-zero bytes XOR (kTextConstant - key); zero bytes stay. Undoes itself.
void ScrambleStampText(uint32_t key, std::span<uint8_t> field);

// "%d,%d,%d,%d,%d,%d" (year, month, day, hour, minute, second); fields that
// are missing or not numbers read 0.
StampTime ParseRecordingTime(std::string_view text);

// A key drawn at random: 1..9 (a draw of 0 gives kSubstituteKey).
uint32_t DrawStampKey();

// The local time now, as the record holds it.
StampTime LocalTimeNow();

// The record bytes of the fields. Texts are cut to their fields; control
// characters in them are stored as '?', so that none scrambles to a zero.
StampRecordBytes EncodeStampRecord(const StampFields& fields);

// The fields of record bytes; nullopt when the key is not 1..9.
std::optional<StampFields> DecodeStampRecord(std::span<const uint8_t, kRecordSize> record);

}  // namespace clip::stamp
