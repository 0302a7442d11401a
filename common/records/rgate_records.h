#pragma once
// The network server's names for the records and messages it exchanges
// with the other programs (common/records/program_records.h).

#include <cstdint>

#include "common/records/program_records.h"

namespace rgate {

using dvr::records::kRecorderTitle;
using dvr::records::kServerTitle;

// Records the network server takes (dwData of WM_COPYDATA to "RemoteGate").
using dvr::records::to_server::CDS_AUDIO_IN;
using dvr::records::to_server::CDS_CAMERA_COLOR;
using dvr::records::to_server::CDS_EVENT_NOTICE;
using dvr::records::to_server::CDS_IO_STATE;
using dvr::records::to_server::CDS_POS_RECORD;
using dvr::records::to_server::kPosRecordBytes;

// Records the network server sends to the recorder (dwData to "Dvr").
using dvr::records::to_recorder::CDS_CLIENT_LIST;
using dvr::records::to_recorder::CDS_REMOTE_LOGIN;

using dvr::records::WM_CHANNEL_COMMAND;

}  // namespace rgate
