/*
 * Turns a status code and its count into the text and bar position to show. A code that moves the
 * bar has its own stretch of it, given by a width and an offset, and one helper scales the count
 * into that stretch.
 */
#include "platform/disc/burn_status.h"

#include <algorithm>
#include <cstdint>

namespace disc {
namespace {

StatusStep Step(int n, int total, int scale, int offset, const char* text) {
  // A zero total is replaced before the division. With n 50, total 200, scale 50 and offset 40 the
  // result is 50 * 50 / 200 + 40 = 52.
  const int64_t t = total == 0 ? 1 : total;
  const int64_t position = static_cast<int64_t>(n) * scale / t + offset;
  return {static_cast<int>(std::clamp<int64_t>(position, 0, kProgressMax)), text};
}

}  // namespace

std::vector<StatusStep> ShowStatus(int code, int n, int total) {
  switch (code) {
    case kStatusChecking:
      return {{std::nullopt, "checking ..."}};
    case kStatusBlocks:
      return {Step(n, total, 50, 40, "Data Burn is processing ...")};
    case kStatusAdding:
      return {Step(n, total, 10, 10, "Data is Adding...")};
    case kStatusTrack:
      return {Step(n, total, 5, 90, "the burning  is finishing ...")};
    case kStatusCompleted:
      return {Step(n, total, 5, 95, "burning is completed")};
    case kStatusStart:
      return {Step(n, total, 10, 20, "Burning is start...")};
    // One count drives both steps: 5 of 10 gives position 5, then 15.
    case kStatusPreparing:
      return {Step(n, total, 10, 0, "Data is preparing..."),
              Step(n, total, 10, 10, "Data is Adding...")};
    case kStatusFailed:
      return {Step(n, total, 5, 95, "burning is failed")};
    default:
      return {};
  }
}

}  // namespace disc
