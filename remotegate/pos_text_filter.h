#pragma once
// CPosTextFilter: the conditions of a device-event text search and the
// matcher that decides whether one stored line meets them, with the line
// layouts of the camera's device type (pos_device_type.h). The session
// thread fills it before the search starts; the search thread then uses
// it alone.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "remotegate/pos_device_type.h"

namespace rgate {

// The names of DV/devevent.ini ([EVENT] MAX, TYPE1..TYPEn), each non-empty
// one followed by ",", the whole list within `capacity` bytes (a name that
// would not fit ends the list). `count` is MAX (at most 255).
struct EventTypeList {
  std::string list;
  int count = 0;
};
EventTypeList ReadEventTypeNames(const std::filesystem::path& deviceFolder, size_t capacity);

class CPosTextFilter {
 public:
  static constexpr int kConditions = 5;
  static constexpr int kMaxKindFlags = 100;
  static constexpr size_t kMaxSearchText = 255;

  void SetDeviceType(PosDeviceType type) { type_ = std::move(type); }
  const PosDeviceType& deviceType() const { return type_; }

  // Clears the conditions and their switches.
  void ResetConditions();
  // Switches 0..4 turn conditions 0..4 on (bits of the request's flags);
  // the amount mode is 1 at most the first bound, 2 between, 3 at least.
  void SetSwitches(int flags) { switches_ = flags; }
  void SetAmountMode(int mode) { amountMode_ = mode; }
  // The condition text: fields ended by "/", each taken when its condition
  // is on: 0 a term, 1 the kinds selected ("1" at the kind's number),
  // 2 the transaction text, 3 "first,second" amount bounds, 4 the employee.
  void ParseConditions(std::string_view text);

  bool MatchLine(const std::string& line) const;

  // What the conditions hold (for the tests).
  const std::string& term() const { return term_; }
  int kindCount() const { return kindCount_; }

 private:
  bool On(int condition) const { return (switches_ >> condition) & 1; }
  bool KindMatches(const std::string& line) const;
  // The search fields named `name`: the first that tests something and
  // passes makes it true; where its value (label or columns) begins in the
  // line goes to `valueAt` (npos when it has none).
  bool MatchField(std::string_view name, const std::string* wanted, const std::string& line,
                  size_t& valueAt) const;
  bool AmountMatches(size_t valueAt, const std::string& line) const;

  PosDeviceType type_;
  int switches_ = 0;
  int amountMode_ = 0;
  std::string term_, transaction_, employee_;
  std::array<bool, kMaxKindFlags> kinds_{};
  int kindCount_ = 0;
  double first_ = 0, second_ = 0;
};

}  // namespace rgate
