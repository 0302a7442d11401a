#pragma once
// The jumps the clip window carries out: the 16-digit jump text of the
// command line or of a WM_COPYDATA record, checked before anything uses it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "common/records/program_arguments.h"
#include "platform/recstore/records.h"

namespace eventplayer {

using dvr::records::JumpTime;

// 16 digits, a day that exists and a camera below 32 and below the
// channel count; nullopt for anything else.
std::optional<JumpTime> ParseClipJump(std::string_view text, int channelCount);
// The text of a WM_COPYDATA record: its first 16 bytes; nullopt when it is
// shorter (a longer record is cut).
std::optional<std::string> JumpTextOfRecord(const void* data, size_t size);
// The jump's time (milliseconds 0).
recstore::SYSTEMTIME TimeOf(const JumpTime& jump);

}  // namespace eventplayer
