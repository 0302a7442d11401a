// The jumps of the main port: a text hit's picture ("ES"), the minute map
// that positions the next step ("TS"), a time ("TC") and a motion hit ("MM").

#include <cstdlib>
#include <cstring>

#include "platform/win/systime.h"
#include "remotegate/protocol_parser.h"
#include "remotegate/recorded_layout.h"
#include "remotegate/recorded_requests.h"
#include "remotegate/socket_base.h"

namespace rgate {
namespace {

using recstore::SYSTEMTIME;
using recstore::tagSAVEPARAM;

int Digits(const char* params, int offset, int count) {
  return static_cast<int>(FieldToNumber(params, offset, count));
}

// The cast keeps bytes from 128 up from turning negative where char is signed.
int Byte(const char* params, int at) { return static_cast<uint8_t>(params[at]); }

void Send(CSocketBase& session, const std::string& message) {
  session.SendAll(message.data(), static_cast<int>(message.size()));
}

// The first frame of the hour, of the minute, or at or after the second.
int PositionKind(const SYSTEMTIME& t) {
  // The hour test has to come first, since 10:00:00 passes the minute test too. 10:00:00 gives the
  // hour's first frame, 10:05:00 the minute's, and 10:05:07 the first at or after that second.
  if (t.wMinute == 0 && t.wSecond == 0) return recstore::kFirstOfHour;
  if (t.wSecond == 0) return recstore::kFirstOfMinute;
  return recstore::kAtOrAfterSecond;
}

}  // namespace

// Gives a jump a freshly opened database. Resetting mode_ with it makes a later ChangeMode to a
// nonzero mode call the database again instead of taking that mode as already set.
bool CRecordedRequests::Reopen() {
  if (open_) db_.CloseSearchDataBase();
  open_ = false;
  mode_ = 0;
  return Open();
}

// A frame that is not a key frame cannot be decoded alone, so its key frame goes out first,
// flagged 2, and the frame follows with its text. On false the caller sends the error reply.
bool CRecordedRequests::SendJumpFrames(CSocketBase& session,
                                       const std::function<bool(tagSAVEPARAM&)>& position) {
  tagSAVEPARAM at{};
  if (!position(at)) return false;
  if (at.keyFrame == 0) {
    Step key;
    if (!ReadFrame(key, true, false)) return false;
    Send(session, "EH" + StepHeader(key.frame, 2) + std::string(frame_.data(), key.length));
    // Positions again, so that the read below starts from the wanted frame wherever the key-frame
    // read left the database.
    if (!position(at)) return false;
  }
  Step frame;
  if (!ReadFrame(frame, false, true)) return false;
  Send(session, "EH" + StepHeader(frame.frame, frame.frame.keyFrame) +
                    std::string(frame_.data(), frame.length) + frame.textRecord);
  // Without this, a flag left by a minute map would make the next step read this same frame again
  // instead of moving.
  continue_ = false;
  return true;
}

void CRecordedRequests::OnHitPicture(CSocketBase& session, const RecordedAccess& access,
                                     const char* params) {
  // "%04d%02d%02d%02d%02d%02d%02d%03d%02d": the time, a 2-digit field,
  // the milliseconds and the camera; then the 10-digit position, 5 bytes,
  // and the first 25 bytes of the hit's picture place.
  const int year = Digits(params, 0, 4), month = Digits(params, 4, 2), day = Digits(params, 6, 2);
  const int hour = Digits(params, 8, 2), minute = Digits(params, 10, 2), second = Digits(params, 12, 2);
  const int camera = Digits(params, 19, 2);
  const uint32_t position = static_cast<uint32_t>(FieldToNumber(params, 21, 10));
  recstore::tagPOS_HIT_PLACE place{};
  // Copied bytewise, since this offset promises no alignment. 36 is 21 + 10 + 5, and 36 + 25 ends
  // at the 61 parameter bytes of ES.
  std::memcpy(&place, params + 36, 25);
  char folder[recstore::kMaxPath];
  // The position arrives twice, as ten digits and inside the place, and both must agree. The time
  // is only range-checked; the jump goes by disk, volume and position.
  const bool valid = IsRequestDate(year, month, day, hour) && minute <= 60 && second <= 60 &&
                     access.IsShown(camera) && place.place.position == position;
  if (!valid || !Reopen() || db_.GetDirectory(int(place.place.disk), folder) == 0 ||
      !SendJumpFrames(session, [&](tagSAVEPARAM& at) {
        // The record there must be a picture of the camera whose rights were checked, not sound or
        // another camera.
        return db_.MovePositionDirect(folder, place.place.volume, position, &at, nullptr) != 0 &&
               at.audio == 0 && at.camera == camera;
      }))
    Send(session, ErrorReply("02"));
}

void CRecordedRequests::OnMinuteJump(CSocketBase& session, const RecordedAccess& access,
                                     const char* params) {
  // The layout is mixed: eight date digits, hour and minute as raw bytes, then two camera digits,
  // 12 bytes in all.
  const SYSTEMTIME at = win::MakeSystemTime(Digits(params, 0, 4), Digits(params, 4, 2), Digits(params, 6, 2),
                                 Byte(params, 8), Byte(params, 9), 0, 0);
  const int camera = Digits(params, 10, 2);
  uint8_t minutes[60] = {};
  if (!IsRequestDate(at.wYear, at.wMonth, at.wDay, at.wHour) || !access.IsShown(camera) || !Open() ||
      db_.LoadMinuteInfomation(0, camera, &at, minutes) == 0)
    return;  // nothing there: no reply
  // The next frame step then reads where the database stands before any further step moves it.
  continue_ = true;
  Send(session, MapReply("TS", minutes, 60));
}

void CRecordedRequests::JumpTo(CSocketBase& session, const RecordedAccess& access, int camera,
                               const SYSTEMTIME& at, bool walkToMs) {
  if (!IsRequestDate(at.wYear, at.wMonth, at.wDay, at.wHour) || !access.IsShown(camera) ||
      !Reopen()) {
    Send(session, ErrorReply("01"));
    return;
  }
  // The contents of these maps are not used; the calls only tell whether the month, the day and
  // the hour hold anything.
  uint8_t days[32] = {}, map[768], minutes[60] = {};
  if (db_.GetMonthInfomation(at.wYear, at.wMonth, days, 0) == 0 ||
      db_.GetDateInformation(at.wYear, at.wMonth, at.wDay, map, recstore::kDayMapHourMajor, 0) == 0) {
    Send(session, ErrorReply("03"));
    return;
  }
  // This call takes an hour but no date, so the day has to be loaded before it.
  if (db_.GetMinuteInfomation(at.wHour, camera, minutes, 2) == 0) {
    Send(session, ErrorReply("01"));
    return;
  }
  auto position = [&](tagSAVEPARAM& here) {
    // For a hit at 12:00:05.400 and frames at 05.100, 05.300 and 05.500, the walk below stops at
    // 05.500.
    if (db_.MoveFirstPosition(0, camera, PositionKind(at), &at, &here, nullptr) == 0) return false;
    // A motion hit names its frame to the millisecond: walk past the
    // frames stored again and those earlier in the hit's second.
    while (walkToMs && (here.keyFrame == 2 || (here.time.wSecond == at.wSecond &&
                                               here.time.wMilliseconds < at.wMilliseconds))) {
      // Running out of frames ends the walk without failing the jump; the last position reached is
      // used.
      if (db_.MoveNextPosition(&here, nullptr) != recstore::kMoved) break;
    }
    return true;
  };
  if (!SendJumpFrames(session, position)) {
    Send(session, ErrorReply("03"));
    return;
  }
  // The key frame has already gone out where one was needed, so the next step need not begin with
  // it.
  restart_[camera] = false;
}

void CRecordedRequests::OnTimeJump(CSocketBase& session, const RecordedAccess& access,
                                   const char* params) {
  // A minute or second above 60 counts as 0.
  int minute = Byte(params, 12), second = Byte(params, 13);
  if (minute > 60) minute = 0;
  if (second > 60) second = 0;
  const SYSTEMTIME at = win::MakeSystemTime(Digits(params, 0, 4), Digits(params, 4, 2), Digits(params, 6, 2),
                                 Digits(params, 8, 2), minute, second, 0);
  JumpTo(session, access, Digits(params, 10, 2), at, false);
}

void CRecordedRequests::OnMotionHitJump(CSocketBase& session, const RecordedAccess& access,
                                        const char* params) {
  // The same 9-byte time that PutBeTime writes, then one camera byte: the year 2024 arrives as 07
  // E8.
  const SYSTEMTIME at = win::MakeSystemTime(int(ReadBe16(params)), Byte(params, 2), Byte(params, 3), Byte(params, 4),
                                 Byte(params, 5), Byte(params, 6), int(ReadBe16(params + 7)));
  JumpTo(session, access, Byte(params, 9), at, true);
}

}  // namespace rgate
