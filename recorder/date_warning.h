#pragma once
// The date warning: DATEWARNING_TERM days after its start (the date of
// DATEWARNING_STARTDATE at the hour and minute of DATEWARNING_TIME, local
// time) the recorder warns the operator.

#include <cstdint>
#include <ctime>
#include <optional>

namespace recorder {

// The start as a time; none while no start date is set (year 0) or the
// date is not one.
std::optional<std::time_t> DateWarningStart(const int32_t (&date)[3], const int32_t (&time)[2]);
// Due once `termDays` x 86,400 seconds have passed since the start.
bool DateWarningDue(bool use, int termDays, std::optional<std::time_t> start, std::time_t now);

}  // namespace recorder
