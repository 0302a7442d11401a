#pragma once
// The names of the record types, as the recorder's log kinds title them:
// 101 SYSTEM, 102 SENSOR/RELAY (both kinds log 102), 103 MOTION, 104 USER,
// 105 LOSS, 106 DISK, 107 ETC.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dvrlog {

// "-" for a type code no log kind gives.
std::string TypeName(int32_t typeCode);

// A kind's title in any letter case, or a type code in digits.
std::optional<int32_t> TypeCodeOf(std::string_view nameOrCode);

}  // namespace dvrlog
