#pragma once
// The texts of a record's row in the main list: one column kind per column
// (COLUM_INFO_<code> of the skin file):
//   1 source address, 2 cameras from 1 ("1, 3" first, "1, 3, " elsewhere),
//   3 sub-kind (the skin texts for 201 and 202, else the number plus 1),
//   4 time with milliseconds, 5 message, 6 the message split at commas over
//   this column and the ones after it (not in the first column).

#include <array>
#include <string>
#include <vector>

#include "common/eventlog/log_record.h"

namespace journal {

using SubKindTexts = std::array<std::string, 6>;

// "%d, " per set bit of the mask, cameras counted from 1; `cutLast` drops
// the final ", ".
std::string CameraListText(uint32_t mask, bool cutLast);
std::string SubKindText(const dvr::eventlog::tagLOGRECORD& record, const SubKindTexts& texts);
std::string RecordTimeText(const dvr::eventlog::tagLOGRECORD& record, bool withMilliseconds);

// One text per kind; an unknown kind leaves its column empty.
std::vector<std::string> RecordColumns(const dvr::eventlog::tagLOGRECORD& record,
                                       const std::vector<int>& kinds, const SubKindTexts& texts);

}  // namespace journal
