#pragma once
// The hand-off of a log record to a local player: the jump text of its
// first camera at its time, the logged-in user's right to see that camera,
// and the delivery: WM_COPYDATA to a running player, else the player
// started from the program folder with "/d<jump>" and "/u<user>".

#include <filesystem>
#include <optional>
#include <string>

#include "common/eventlog/log_record.h"
#include "common/gatekeep/user_info.h"

namespace journal {

inline constexpr int kTargetEventPlayer = 1;
inline constexpr int kTargetReplay = 2;

// The record's lowest camera and time as a jump text; none for a mask of 0.
std::optional<std::string> RecordJumpText(const dvr::eventlog::tagLOGRECORD& record);
// The search right, and the camera under the user's restriction (0 every
// camera, 1 the per-camera table, anything else none).
bool MayShowCamera(const dvr::gatekeep::USERINFO& user, int camera);

enum class HandOffResult { Nothing, Sent, Started, Failed };

// Hands the record to the target (1 the event player, 2 the playback
// program) as the user; `programs` is the folder the player is started from.
HandOffResult HandOffRecord(const dvr::eventlog::tagLOGRECORD& record,
                            const dvr::gatekeep::USERINFO& user, int target,
                            const std::filesystem::path& programs);

}  // namespace journal
