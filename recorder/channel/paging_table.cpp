/*
 * Picks a row of constant arrays by split and channel count and hands it out as a span, without a
 * copy. The index into a row is the page number and its length the number of pages. The rows live
 * as long as the program, so a span stays valid.
 */
#include "recorder/channel/paging_table.h"

namespace channel {
namespace {

constexpr int kOne16[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
constexpr int kFour16[] = {0, 4, 8, 12};
constexpr int kSix16[] = {0, 4, 8, 12};
constexpr int kNine16[] = {0, 8};
constexpr int kTen16[] = {0, 8};
constexpr int kSixteen16[] = {0};

constexpr int kOne32[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                          16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
constexpr int kFour32[] = {0, 4, 8, 12, 16, 20, 24, 28};
constexpr int kSix32[] = {0, 6, 12, 18, 24, 26};
// The last page starts early so that it ends at the last camera: 23 + 9 = 32, which puts cameras
// 23 to 26 on two pages.
constexpr int kNine32[] = {0, 9, 18, 23};
constexpr int kTen32[] = {0, 10, 20, 22};
constexpr int kSixteen32[] = {0, 16};
constexpr int kAll32[] = {0};

}  // namespace

// An 8-channel system gets the 16-camera rows too, so the caller must check a first camera against
// its own count.
std::span<const int> PageRow(int split, int channelCount) {
  const bool full = channelCount == 32;
  switch (split) {
    case 1: return full ? std::span<const int>(kOne32) : std::span<const int>(kOne16);
    case 4: return full ? std::span<const int>(kFour32) : std::span<const int>(kFour16);
    case 6: return full ? std::span<const int>(kSix32) : std::span<const int>(kSix16);
    case 9: return full ? std::span<const int>(kNine32) : std::span<const int>(kNine16);
    case 10: return full ? std::span<const int>(kTen32) : std::span<const int>(kTen16);
    case 16: return full ? std::span<const int>(kSixteen32) : std::span<const int>(kSixteen16);
    case 33: return full ? std::span<const int>(kAll32) : std::span<const int>();
    default: return {};
  }
}

}  // namespace channel
