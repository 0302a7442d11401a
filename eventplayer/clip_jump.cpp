#include "eventplayer/clip_jump.h"

#include <cstdint>

namespace eventplayer {

std::optional<JumpTime> ParseClipJump(std::string_view text, int channelCount) {
  std::optional<JumpTime> jump = dvr::records::ParsePlaybackJump(text);
  if (jump && jump->camera >= channelCount) return std::nullopt;
  return jump;
}

std::optional<std::string> JumpTextOfRecord(const void* data, size_t size) {
  if (data == nullptr || size < size_t(dvr::records::kJumpTextLength)) return std::nullopt;
  return std::string(static_cast<const char*>(data), size_t(dvr::records::kJumpTextLength));
}

recstore::SYSTEMTIME TimeOf(const JumpTime& jump) {
  recstore::SYSTEMTIME t{};
  t.wYear = uint16_t(jump.year);
  t.wMonth = uint16_t(jump.month);
  t.wDay = uint16_t(jump.day);
  t.wHour = uint16_t(jump.hour);
  t.wMinute = uint16_t(jump.minute);
  t.wSecond = uint16_t(jump.second);
  return t;
}

}  // namespace eventplayer
