/*
 * Decides which log records meet the search criteria and walks the groups to report them.
 * SearchLog wraps the criteria in a predicate and hands it to SearchGroups, which calls back for
 * hits and progress. The stop token is polled between records, so a stop takes effect after the
 * current record's callbacks return.
 */
#include "journal/log_search.h"

#include "journal/record_columns.h"

namespace journal {

using dvr::eventlog::FieldText;
using dvr::eventlog::tagLOGRECORD;

namespace {

std::string DateText(const tagLOGRECORD& record) { return RecordTimeText(record, false).substr(0, 10); }

}  // namespace

// The comparison is case-sensitive, and an empty keyword matches every record.
bool MatchKeyword(const tagLOGRECORD& record, const std::string& keyword) {
  return FieldText(record.text, sizeof record.text).find(keyword) != std::string_view::npos;
}

// Dates and times are compared as text, which gives time order because the pickers' fields are
// zero-padded and run from year to second.
bool MatchTimeRange(const tagLOGRECORD& record, const TimeRange& range) {
  if (!range.startDate) return false;
  const std::string date = DateText(record);
  const std::string dateTime = RecordTimeText(record, false);
  // Without an end date the test is for equality: the whole day, or the exact second when a start
  // time is set.
  if (!range.endDate) {
    if (!range.startTime) return date == *range.startDate;
    return dateTime == *range.startDate + " " + *range.startTime;
  }
  if (!range.startTime && !range.endTime) return *range.startDate <= date && date <= *range.endDate;
  // This is one continuous span, not a daily window: 2024-03-01 22:00:00 to 2024-03-02 06:00:00
  // includes midnight. With two dates but just one time, nothing matches.
  if (range.startTime && range.endTime)
    return *range.startDate + " " + *range.startTime <= dateTime &&
           dateTime <= *range.endDate + " " + *range.endTime;
  return false;
}

bool MatchLogCriteria(const tagLOGRECORD& record, const LogSearchCriteria& criteria) {
  if (criteria.keyword && criteria.time) {
    const bool keyword = MatchKeyword(record, *criteria.keyword);
    const bool time = MatchTimeRange(record, *criteria.time);
    return criteria.both ? keyword && time : keyword || time;
  }
  if (criteria.keyword) return MatchKeyword(record, *criteria.keyword);
  if (criteria.time) return MatchTimeRange(record, *criteria.time);
  return false;
}

bool SearchGroups(const std::vector<dvr::eventlog::tagLOGGROUP>& groups, int typeCode,
                  const RecordMatch& match, std::stop_token stop, const SearchHit& hit,
                  const SearchProgress& progress) {
  for (const auto& group : groups) {
    if (group.typeCode != typeCode) continue;
    const int count = static_cast<int>(group.records.size());
    for (int i = 0; i < count; ++i) {
      if (stop.stop_requested()) return false;
      // The index counts from 0 again in each group, even when several groups share the type code.
      if (match(group.records[i])) hit(i, group.records[i]);
      progress(i, count);
    }
  }
  return !stop.stop_requested();
}

bool SearchLog(const std::vector<dvr::eventlog::tagLOGGROUP>& groups,
               const LogSearchCriteria& criteria, std::stop_token stop, const SearchHit& hit,
               const SearchProgress& progress) {
  return SearchGroups(
      groups, criteria.typeCode, [&](const tagLOGRECORD& r) { return MatchLogCriteria(r, criteria); },
      stop, hit, progress);
}

}  // namespace journal
