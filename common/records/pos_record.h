#pragma once
// tagPOS_CMS_RECORD: the capture program's notice of one stored point-of-
// sale or access-control text, sent to the network server ("RemoteGate",
// WM_COPYDATA dwData CDS_POS_RECORD of program_records.h) for the central
// stations. Packed, 1,316 bytes (kPosRecordBytes).

#include <cstddef>
#include <cstdint>

#include "common/records/program_records.h"
#include "platform/win/systime.h"

namespace dvr::records {

#pragma pack(push, 1)
struct tagPOS_CMS_RECORD {
  int32_t rowId;          // f_id of the stored row
  int32_t databaseNo;     // the device type
  char path[260];         // the picture's volume file, zero-terminated
  uint32_t position;      // the picture's place in it
  int32_t queryValue;
  win::SYSTEMTIME time;   // of the text
  char text[1024];        // as the device sent it, zero-terminated
};
#pragma pack(pop)

static_assert(sizeof(tagPOS_CMS_RECORD) == to_server::kPosRecordBytes);
static_assert(offsetof(tagPOS_CMS_RECORD, position) == 268);
static_assert(offsetof(tagPOS_CMS_RECORD, time) == 276);
static_assert(offsetof(tagPOS_CMS_RECORD, text) == 292);

}  // namespace dvr::records
