#pragma once
// The event search of a central station's files: a record type, the
// event's source address, a camera and a time range. The address and the
// camera are joined by the first join list, the camera and the time by the
// second ("I  " and, "LUB" or); with the address and without the camera
// the time is not consulted, as the dialog has no join between the two.

#include <optional>
#include <string>
#include <string_view>

#include "journal/log_search.h"

namespace journal {

// The source text equals the address exactly.
bool MatchSourceAddress(const dvr::eventlog::tagLOGRECORD& record, std::string_view address);
// Bit `camera` (0-based) of the camera mask.
bool MatchCamera(const dvr::eventlog::tagLOGRECORD& record, int camera);

// The address control's text: four dotted numbers without leading zeros,
// an empty or missing field 0 ("010.0..7" is "10.0.0.7").
std::string DottedAddress(std::string_view typed);

struct EventSearchCriteria {
  int typeCode = 0;
  std::optional<std::string> address;  // checked: the dotted address
  std::optional<int> camera;           // checked: the camera from 0
  std::optional<TimeRange> time;       // checked: the range
  bool addressAndCamera = true;        // the join of address and camera
  bool cameraAndTime = true;           // the join of camera and time
  bool any() const { return address || camera || time; }
};

bool MatchEventCriteria(const dvr::eventlog::tagLOGRECORD& record, const EventSearchCriteria& criteria);

}  // namespace journal
