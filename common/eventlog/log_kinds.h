#pragma once
// The recorder's log kinds: what each becomes in the log and which LogOption
// switch lets it through.

#include <cstdint>

#include "common/config/system_config.h"

namespace dvr::eventlog {

struct tagLOG_KIND {
  int kind;           // the value the recorder's parts log with, 1..8
  int32_t typeCode;   // tagLOGRECORD::typeCode
  const char* title;  // TBLLOG f_title
  dvr::config::LogKindSlot option;  // the tagSYSTEM_CONFIG::logOption switch
};

// Null for a kind outside 1..8.
const tagLOG_KIND* FindLogKind(int kind);

}  // namespace dvr::eventlog
