#pragma once
// The status fields of the shown frame and the pacing of normal play.

#include <optional>
#include <string>

#include "platform/recstore/records.h"
#include "platform/win/systime.h"

namespace replay {

// Skin texts of the status fields.
inline constexpr int kTextCameraPrefix = 44;

std::string TimeFieldText(int hour, int minute, int second);  // "%02d:%02d:%02d"
std::string ByteFieldText(int bytes);                          // "(%d Byte)"
// The skin text of an event kind 0..6 (18, 18, 19, 20, 18, 21, 22); nullopt
// for another kind, which leaves the field as it was.
std::optional<int> EventKindText(int kind);
// "(MPEG)" for 1, 3, 5; "(JPEG)" for 0 and 2; "(MPEG4)" for 6 and 8; nullopt
// for another codec.
std::optional<std::string> CodecFieldText(int codec);
// "%d*%d" of the size a code stands for, as the field shows it: a 720-wide
// picture of codec 6 at 288 lines and of codec 8 show 704; codes 2 and 3
// show the height doubled.
std::string SizeFieldText(int width, int height, int sizeCode, int codec);

// Milliseconds normal play waits between two frames: the distance of their
// times of day (either direction alike), at most 1000; none when there is no
// previous frame (its year 0).
int PacingDelayMs(const win::SYSTEMTIME& previous, const win::SYSTEMTIME& current);

}  // namespace replay
