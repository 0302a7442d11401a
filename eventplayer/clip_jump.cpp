/*
 * Reads jump targets from text or raw record bytes and converts them to system time, giving
 * nullopt for unusable input.
 */
#include "eventplayer/clip_jump.h"

#include <cstdint>

#include "platform/win/systime.h"

namespace eventplayer {

std::optional<JumpTime> ParseClipJump(std::string_view text, int channelCount) {
  std::optional<JumpTime> jump = dvr::records::ParsePlaybackJump(text);
  // Cameras count from 0: with 16 channels, 15 passes and 16 is refused.
  if (jump && jump->camera >= channelCount) return std::nullopt;
  return jump;
}

std::optional<std::string> JumpTextOfRecord(const void* data, size_t size) {
  if (data == nullptr || size < size_t(dvr::records::kJumpTextLength)) return std::nullopt;
  return std::string(static_cast<const char*>(data), size_t(dvr::records::kJumpTextLength));
}

recstore::SYSTEMTIME TimeOf(const JumpTime& jump) {
  return win::MakeSystemTime(jump.year, jump.month, jump.day, jump.hour, jump.minute, jump.second);
}

}  // namespace eventplayer
