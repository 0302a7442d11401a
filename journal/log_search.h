#pragma once
// The log search: the criteria of the search dialog, and the walk over the
// store's groups that both searches run on a worker thread and can stop.

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "common/eventlog/event_log_file.h"

namespace journal {

// The four pickers of the time criterion, each "none" or its text: dates
// "YYYY-MM-DD", times "HH:MM:SS".
struct TimeRange {
  std::optional<std::string> startDate, startTime, endDate, endTime;
};

bool MatchKeyword(const dvr::eventlog::tagLOGRECORD& record, const std::string& keyword);
bool MatchTimeRange(const dvr::eventlog::tagLOGRECORD& record, const TimeRange& range);

struct LogSearchCriteria {
  int typeCode = 0;
  std::optional<std::string> keyword;  // checked: the keyword
  std::optional<TimeRange> time;       // checked: the range
  bool both = true;                    // the join: "I  " (and) or "LUB" (or)
  bool any() const { return keyword || time; }
};

bool MatchLogCriteria(const dvr::eventlog::tagLOGRECORD& record, const LogSearchCriteria& criteria);

using SearchHit = std::function<void(int index, const dvr::eventlog::tagLOGRECORD&)>;
using SearchProgress = std::function<void(int index, int count)>;
using RecordMatch = std::function<bool(const dvr::eventlog::tagLOGRECORD&)>;

// Calls `hit` with the record's index in its group for every match of the
// groups of `typeCode`, `progress` with each index walked; stops early when
// asked. Gives false when stopped.
bool SearchGroups(const std::vector<dvr::eventlog::tagLOGGROUP>& groups, int typeCode,
                  const RecordMatch& match, std::stop_token stop, const SearchHit& hit,
                  const SearchProgress& progress);
bool SearchLog(const std::vector<dvr::eventlog::tagLOGGROUP>& groups,
               const LogSearchCriteria& criteria, std::stop_token stop, const SearchHit& hit,
               const SearchProgress& progress);

}  // namespace journal
