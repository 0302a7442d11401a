/*
 * Passes a log record on to one of two player programs. Target, jump text and the user's rights
 * are checked before any window is looked up, and a failed check ends as Nothing. After that the
 * outcome is Sent or Started, or Failed when the delivery was tried without success.
 */
#include "journal/hand_off.h"

#include <bit>

#include "common/records/program_arguments.h"
#include "platform/win/process.h"
#include "platform/win/winmsg.h"

namespace journal {

using dvr::eventlog::FieldText;

std::optional<std::string> RecordJumpText(const dvr::eventlog::tagLOGRECORD& record) {
  // A mask of 0 has no lowest bit: countr_zero would return the width of the mask, which is no
  // camera. For a mask of 0x0C it returns 2.
  if (record.cameraMask == 0) return std::nullopt;
  const auto& t = record.time;
  return dvr::records::JumpText({.year = t.wYear, .month = t.wMonth, .day = t.wDay, .hour = t.wHour,
                                 .minute = t.wMinute, .second = t.wSecond,
                                 .camera = std::countr_zero(record.cameraMask)});
}

bool MayShowCamera(const dvr::gatekeep::USERINFO& user, int camera) {
  if (user.rights[dvr::config::POS_SEARCH] != 1) return false;
  // Restriction 0 returns before the camera number is looked at; the table below is read only for
  // 0 to 31.
  if (user.cameraRestriction == 0) return true;
  return user.cameraRestriction == 1 && camera >= 0 && camera < 32 && user.cameras[camera] == 1;
}

HandOffResult HandOffRecord(const dvr::eventlog::tagLOGRECORD& record,
                            const dvr::gatekeep::USERINFO& user, int target,
                            const std::filesystem::path& programs) {
  if (target != kTargetEventPlayer && target != kTargetReplay) return HandOffResult::Nothing;
  const std::optional<std::string> jump = RecordJumpText(record);
  // The empty jump text is tested first, so countr_zero here sees only a mask with a bit set.
  if (!jump || !MayShowCamera(user, std::countr_zero(record.cameraMask))) return HandOffResult::Nothing;
  const std::string_view title = target == kTargetEventPlayer ? "Clip Window" : "DVR Replay";
  if (win::FindWindow(title)) {
    const auto reply = win::SendCopyData(title, 0, std::as_bytes(std::span(jump->data(), jump->size())));
    // Once the window is found, a failed send is final; no second copy of the player is started.
    return reply.status == win::SendStatus::Ok ? HandOffResult::Sent : HandOffResult::Failed;
  }
  const std::string name(FieldText(user.name, sizeof user.name));
  const std::filesystem::path program =
      programs / (target == kTargetEventPlayer ? "EventPlayer" : "Replay");
  const auto started =
      win::StartProcess({program.string(), "/d" + *jump, "/u" + name}, programs);
  return started ? HandOffResult::Started : HandOffResult::Failed;
}

}  // namespace journal
