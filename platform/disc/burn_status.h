#pragma once
// The burn status codes and what the status line and the progress bar
// (0 .. 100) show for each.
//   0 checking, 1 block progress, 2 adding, 3 finishing, 4 and 6 nothing,
//   5 completed, 7 start, 8 preparing then adding, 9 failed.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace disc {

enum BurnStatus : int {
  kStatusChecking = 0,
  kStatusBlocks = 1,
  kStatusAdding = 2,
  kStatusTrack = 3,
  kStatusCompleted = 5,
  kStatusErased = 6,
  kStatusStart = 7,
  kStatusPreparing = 8,
  kStatusFailed = 9,
};

inline constexpr int kProgressMax = 100;

// One change of the two controls; an empty field leaves its control as it is.
struct StatusStep {
  std::optional<int> position;  // already clamped to 0 .. 100
  std::optional<std::string> text;
};

// What a status report shows, in order (code 8 shows two steps). A total of
// 0 counts as 1; positions are computed in signed integers, product first.
std::vector<StatusStep> ShowStatus(int code, int n, int total);

// Where a job's status reports go (called on the job's thread).
using StatusSink = std::function<void(int code, int n, int total)>;

}  // namespace disc
