#pragma once
// One line per log record:
//   #1 2026-12-19 01:30:00.123 MOTION type=103 mask=0x00000004 sub=0 origin=2 text=Motion
// (the type's name beside its code, "-" for a code without a name)
// with source= and site= before the text when those fields are filled.
// Control characters and backslashes in texts are written as \n, \t, \\ or \xNN.

#include <ostream>
#include <string_view>

#include "common/eventlog/log_record.h"

namespace dvrlog {

void PrintRecord(std::ostream& out, size_t number, const dvr::eventlog::tagLOGRECORD& record);
std::string EscapeText(std::string_view text);

}  // namespace dvrlog
