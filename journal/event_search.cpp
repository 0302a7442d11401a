/*
 * Tests one log record against the criteria that are set, folding them from left to right:
 * address, camera, then time. The address test compares plain text, so a typed address has to go
 * through DottedAddress first to match a stored one.
 */
#include "journal/event_search.h"

#include <charconv>

namespace journal {

using dvr::eventlog::FieldText;
using dvr::eventlog::tagLOGRECORD;

namespace {

bool Join(bool both, bool left, bool right) { return both ? left && right : left || right; }

}  // namespace

bool MatchSourceAddress(const tagLOGRECORD& record, std::string_view address) {
  return FieldText(record.source, sizeof record.source) == address;
}

bool MatchCamera(const tagLOGRECORD& record, int camera) {
  // The range test comes first, which keeps the shift count between 0 and 31.
  return camera >= 0 && camera < 32 && (record.cameraMask >> camera & 1u) != 0;
}

std::string DottedAddress(std::string_view typed) {
  std::string text;
  for (int field = 0; field < 4; ++field) {
    const size_t dot = typed.find('.');
    const std::string_view part = typed.substr(0, dot);
    unsigned value = 0;
    // Without digits, value stays 0; "010" gives 10, and "300" is cut to 255 below.
    std::from_chars(part.data(), part.data() + part.size(), value);
    text += (field ? "." : "") + std::to_string(std::min(value, 255u));
    typed.remove_prefix(dot == std::string_view::npos ? typed.size() : dot + 1);
  }
  return text;
}

bool MatchEventCriteria(const tagLOGRECORD& record, const EventSearchCriteria& criteria) {
  const auto camera = [&] { return MatchCamera(record, *criteria.camera); };
  const auto time = [&] { return MatchTimeRange(record, *criteria.time); };
  if (criteria.address) {
    bool match = MatchSourceAddress(record, *criteria.address);
    if (!criteria.camera) return match;
    match = Join(criteria.addressAndCamera, match, camera());
    // The joins nest to the left: with "or" and then "and", a record that misses the address but
    // has the camera must still lie in the time range.
    return criteria.time ? Join(criteria.cameraAndTime, match, time()) : match;
  }
  if (criteria.camera) return criteria.time ? Join(criteria.cameraAndTime, camera(), time()) : camera();
  return criteria.time && time();
}

}  // namespace journal
