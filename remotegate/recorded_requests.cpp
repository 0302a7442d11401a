/*
 * Answers the requests for recorded data: maps of what a month, day or hour holds, positioning,
 * and stepping from frame to frame. Handlers check the fields and open the search database before
 * they query it, then send the data or an "EX" reply. The database keeps a current position
 * between requests, and the members follow it: mode_ is the navigation mode, continue_ says that
 * the next step must read before moving, and restart_ says that a camera needs a key frame first.
 * MoveAndRead uses these flags to fetch a frame, and OnFrameStep decides what is sent and in which
 * order.
 */
#include "remotegate/recorded_requests.h"

#include <cstring>

#include "remotegate/protocol_parser.h"
#include "remotegate/protocol_tables.h"
#include "remotegate/recorded_layout.h"
#include "remotegate/reply_builder.h"
#include "remotegate/socket_base.h"

namespace rgate {
namespace {

using recstore::tagSAVEPARAM;
using recstore::tagTEXT_HEADER;

// 24 hours of 32 cameras, one byte each.
constexpr int kDayMapBytes = 768;

int Digits(const char* params, int offset, int count) {
  return static_cast<int>(FieldToNumber(params, offset, count));
}

// The year, month, day and hour fields that lead the requests, checked.
struct RequestTime {
  int year, month, day, hour;
};
// Without an hour field the hour is -1, which IsRequestDate accepts as not given.
RequestTime TimeOf(const char* params, bool withHour) {
  return {Digits(params, 0, 4), Digits(params, 4, 2), Digits(params, 6, 2),
          withHour ? Digits(params, 8, 2) : -1};
}

// A step count: one base-36 digit.
int StepCount(char c) {
  // Both letter cases count alike: 'B' and 'b' are 11. Other characters give 0, which a forward
  // step still turns into one move.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  return 0;
}

// A message goes out in one send: the same bytes as in pieces of 1,024,
// without the waits for acknowledgements that pieces cost.
void Send(CSocketBase& session, const std::string& message) {
  session.SendAll(message.data(), static_cast<int>(message.size()));
}

}  // namespace

bool CRecordedRequests::Open() {
  // A failed opening is tried again by the next request; an open database is kept across requests.
  if (!open_) open_ = db_.OpenSearchDataBase() != 0;
  // The buffer is allocated at the first successful opening, so ReadFrame needs Open to have
  // succeeded before it.
  if (open_ && frame_.empty()) frame_.resize(kFrameBufferBytes);
  return open_;
}

void CRecordedRequests::OnMonthMap(CSocketBase& session, const char* params) {
  const RequestTime t = TimeOf(params, false);
  uint8_t days[32] = {};
  // The order matters: a bad date is refused before the database is opened, and the query runs
  // only on an open one.
  if (!IsRequestDate(t.year, t.month, -1, -1) || !Open() ||
      db_.GetMonthInfomation(t.year, t.month, days, 0) == 0) {
    Send(session, ErrorReply("02"));
    return;
  }
  Send(session, MapReply("EF", days, 31));
}

void CRecordedRequests::OnDayMap(CSocketBase& session, const RecordedAccess& access,
                                 const char* params) {
  const RequestTime t = TimeOf(params, false);
  uint8_t map[kDayMapBytes];
  std::memset(map, 0xFF, sizeof map);
  if (!IsRequestDate(t.year, t.month, t.day, -1) || !Open() ||
      db_.GetDateInformation(t.year, t.month, t.day, map, recstore::kDayMapHourMajor, 0) == 0) {
    Send(session, ErrorReply("02"));
    return;
  }
  // Hidden cameras get the value the map was filled with before the query, so they read like
  // entries the database left untouched.
  for (int camera = 0; camera < RecordedAccess::kCameras; ++camera) {
    if (access.IsShown(camera)) continue;
    // The map is ordered by hour, then camera: camera 5 at hour 2 is byte 2 * 32 + 5 = 69.
    for (int hour = 0; hour < 24; ++hour) map[hour * RecordedAccess::kCameras + camera] = 0xFF;
  }
  Send(session, MapReply("EZ", map, kDayMapBytes));
}

void CRecordedRequests::OnMinuteMap(CSocketBase& session, const RecordedAccess& access,
                                    const char* params) {
  const RequestTime t = TimeOf(params, true);
  const int camera = Digits(params, 10, 2);
  // The day map is not sent. It is loaded because the minute query names only an hour and relies
  // on the day chosen before it.
  uint8_t day[kDayMapBytes];
  uint8_t minutes[60] = {};
  if (!IsRequestDate(t.year, t.month, t.day, t.hour) || !access.IsShown(camera) || !Open() ||
      db_.GetDateInformation(t.year, t.month, t.day, day, recstore::kDayMapHourMajor, 0) == 0 ||
      db_.GetMinuteInfomation(t.hour, camera, minutes, 2) == 0) {
    Send(session, ErrorReply("02"));
    return;
  }
  continue_ = true;
  Send(session, MapReply("EB", minutes, 60));
}

void CRecordedRequests::OnPosition(CSocketBase& session, const RecordedAccess& access,
                                   const char* params) {
  const RequestTime t = TimeOf(params, true);
  const int camera = Digits(params, 10, 2);
  recstore::SYSTEMTIME at{};
  at.wYear = static_cast<uint16_t>(t.year);
  at.wMonth = static_cast<uint16_t>(t.month);
  at.wDay = static_cast<uint16_t>(t.day);
  at.wHour = static_cast<uint16_t>(t.hour);
  at.wMinute = static_cast<uint16_t>(Digits(params, 12, 2));
  tagSAVEPARAM found{};
  if (!IsRequestDate(t.year, t.month, t.day, t.hour) || !access.IsShown(camera) || !Open() ||
      db_.MoveFirstPosition(mode_, camera, recstore::kFirstOfMinute, &at, &found, nullptr) == 0) {
    Send(session, ErrorReply("02"));
    return;
  }
  // A frame that is not a key frame needs its key frame for decoding, so the next step of this
  // camera delivers that one first.
  if (found.keyFrame == 0) restart_[camera] = true;
  continue_ = true;
  std::string reply = "EC";
  // Success carries no data, just the two letters and 30 zero bytes.
  reply.resize(32, '\0');
  Send(session, reply);
}

bool CRecordedRequests::ChangeMode(const RecordedAccess& access, int mode, int camera) {
  // Asking for all cameras at once requires the right to every channel, not just to some.
  const bool allowed = camera == recstore::kAllCameras ? access.ShowsAll() : access.IsShown(camera);
  if (!allowed || !Open()) return false;
  // An unchanged mode leaves the database alone. Each EH step passes through here, and it must
  // keep its position while the mode stays the same.
  if (mode != mode_) {
    if (db_.ChangeMoveFirstPosition(mode, camera, nullptr, nullptr) == 0) return false;
    // Stored only after the database accepted the change, so a failure leaves the old mode in
    // force.
    mode_ = mode;
  }
  return true;
}

void CRecordedRequests::OnNavigationMode(CSocketBase& session, const RecordedAccess& access,
                                         const char* params) {
  const int mode = static_cast<uint8_t>(params[0]);
  const int camera = static_cast<uint8_t>(params[1]);
  if (!ChangeMode(access, mode, camera)) return;  // a refused change sends nothing
  // Every camera starts again from a key frame, even if the requested mode was already set.
  std::fill(std::begin(restart_), std::end(restart_), true);
  std::string reply = "EI";
  reply.append(params, 8);
  Send(session, reply);
}

// Reads the frame at the current position, or its key frame when key is set. The picture stays in
// the shared frame_ buffer and the next call overwrites it, so a caller must send it before
// reading again.
bool CRecordedRequests::ReadFrame(Step& out, bool key, bool withText) {
  tagTEXT_HEADER text{};
  const bool have = key ? db_.GetCurrentIFrameHeader(&out.frame, &text) != 0
                        : db_.GetCurrentHeader(&out.frame, &text) != 0;
  if (!have) return false;
  char textBytes[kMaxTextRecordBytes];
  // Text that is unmarked, empty or too long for the record limit is left out, and the frame is
  // still delivered.
  const bool hasText = withText && text.marker == recstore::kRecordMarker && text.textLength > 0 &&
                       sizeof text + text.textLength <= kMaxTextRecordBytes;
  const uint32_t textCapacity = hasText ? text.textLength + 1 : 0;
  const int read =
      key ? db_.GetCurrentIFrameData(frame_.data(), kFrameBufferBytes,
                                     hasText ? textBytes : nullptr, textCapacity, nullptr)
          : db_.GetCurrentData(frame_.data(), kFrameBufferBytes, hasText ? textBytes : nullptr,
                               textCapacity, nullptr);
  if (read == 0) return false;
  // The return value of the read only tells success; the length comes from the header.
  out.length = out.frame.dataLength;
  out.textRecord.clear();
  if (hasText) {
    out.textRecord.assign(reinterpret_cast<const char*>(&text), sizeof text);
    out.textRecord.append(textBytes, text.textLength);
  }
  return true;
}

// The frame step: a move (unless the camera restarts at its key frame or the
// last request positioned), then the read of the frame there, or of its key
// frame when the camera restarts.
CRecordedRequests::Step CRecordedRequests::MoveAndRead(int camera, const char* step,
                                                       bool forStepHeader) {
  Step out;
  tagSAVEPARAM here{};
  if (!restart_[camera] && !continue_) {
    const int count = StepCount(step[0]);
    switch (step[1]) {
      case '1':
      // These two step kinds answer "00" without moving.
      case '4':
        out.error = "00";
        return out;
      case '2':
        direction_[camera] = 2;
        if (db_.MovePreviousPosition(&here, nullptr) != recstore::kMoved) {
          out.error = "01";
          return out;
        }
        // Landing on a key frame going backward means the previous group is next. With key frames
        // at 10 and 20, a step back from 21 lands on 20, the loop goes on to 19, and the restart
        // delivers 10, the key frame 19 depends on.
        if (here.keyFrame != 0) {
          while (here.keyFrame != 0) {
            if (db_.MovePreviousPosition(&here, nullptr) != recstore::kMoved) {
              out.error = "01";
              return out;
            }
          }
          restart_[camera] = true;
        }
        break;
      case '3':
        direction_[camera] = 3;
        // The count is of frames to skip: 0 makes one move, 2 makes three. A key frame ends the
        // run early, so the one that later frames depend on is not skipped.
        for (int i = 0; i <= count; ++i) {
          if (db_.MoveNextPosition(&here, nullptr) != recstore::kMoved) {
            out.error = "01";
            return out;
          }
          if (here.keyFrame != 0) break;
        }
        break;
      default:
        break;
    }
  }
  bool read = false;
  if (restart_[camera]) {
    // Cleared before the read, so a failed key-frame read falls through to the plain read below
    // and is not tried again by the next step.
    restart_[camera] = false;
    read = ReadFrame(out, true, !forStepHeader);
    out.atRestart = read;
  }
  if (!read) {
    // When no move was made, here is still empty, so the current header is fetched for the sound
    // test.
    db_.GetCurrentHeader(&here, nullptr);
    const bool soundWithoutText = forStepHeader && mode_ != 0 && here.audio != 0;
    read = ReadFrame(out, false, !soundWithoutText);
    // A key frame stored again at a volume's start refreshes the decoder:
    // it is delivered as a restart, never as a frame of its (older) time.
    out.carried = read && out.frame.audio == 0 && out.frame.keyFrame == 2;
    out.atRestart = out.carried;
  }
  if (!read) out.error = "02";
  return out;
}

void CRecordedRequests::SendFrameReply(CSocketBase& session, int replyIndex, const Step& step,
                                       const char* camera, bool withText) {
  const std::string_view cameraText(camera, 2);
  const size_t textBytes = withText ? step.textRecord.size() : 0;
  // A picture of 5,000 bytes with 120 bytes of text gives a total of 5,120. EG also states the
  // 5,000, so the client can tell where the text begins.
  const long long total = static_cast<long long>(step.length + textBytes);
  std::string header = replyIndex == RPL_EG ? "EG" : "ED";
  header += replyIndex == RPL_EG
                ? FrameReplyParams(step.frame, cameraText, total, step.atRestart, step.length)
                : FrameReplyParams(step.frame, cameraText, total, step.atRestart);
  session.SendParts({header, std::string_view(frame_.data(), step.length),
                     withText ? std::string_view(step.textRecord) : std::string_view()});
}

void CRecordedRequests::SendStepMessage(CSocketBase& session, const Step& step, int camera,
                                        bool withText) {
  int keyFlag = step.frame.keyFrame;
  // A key frame sent as a restart while stepping backward is flagged 2, as SendJumpFrames flags
  // the key frame it sends ahead.
  if (keyFlag == 1 && step.atRestart && direction_[camera] == 2) keyFlag = 2;
  char header[2 + kStepHeaderBytes] = {'E', 'H'};
  WriteStepHeader(header + 2, step.frame, keyFlag);
  session.SendParts({std::string_view(header, sizeof header),
                     std::string_view(frame_.data(), step.length),
                     withText ? std::string_view(step.textRecord) : std::string_view()});
}

// The index picks the form of the reply: EH the binary header, EG a separate picture length with
// text, anything else the ED form without text.
void CRecordedRequests::OnFrameStep(CSocketBase& session, const RecordedAccess& access, int index,
                                    const char* params) {
  const char* cameraText = params + 10;
  const int camera = Digits(params, 10, 2);
  const char* step = params + 12;
  if (!access.IsShown(camera) || !Open()) {
    Send(session, ErrorReply("02"));
    return;
  }
  const bool stepHeader = index == REQ_EH;
  // An EH step carries its navigation mode in byte 14, and the change has to come before the move
  // it governs.
  if (stepHeader && !ChangeMode(access, static_cast<uint8_t>(params[14]), camera)) {
    Send(session, ErrorReply("02"));
    return;
  }
  // Taken now because MoveAndRead clears the flag and can also set it during a backward step. Only
  // a restart that was pending on arrival still owes the client the requested step.
  const bool restartedOnArrival = restart_[camera];
  Step result = MoveAndRead(camera, step, stepHeader);
  // The key frame goes out before the second MoveAndRead, which reuses frame_.
  if (result.error.empty() && result.atRestart) {
    if (stepHeader)
      SendStepMessage(session, result, camera, false);
    else
      SendFrameReply(session, RPL_ED, result, cameraText, false);
    // After a key frame carried into a volume the step goes on to the
    // frame it leads, whatever count was asked.
    const char next[2] = {result.carried ? '0' : step[0], step[1]};
    if (restartedOnArrival || result.carried) result = MoveAndRead(camera, next, stepHeader);
  }
  if (result.error.empty() && !result.frame.audio && !access.IsShown(result.frame.camera))
    result.error = "02";
  // A failed step returns before continue_ is cleared, so a position set by an earlier request
  // still holds for the next try.
  if (!result.error.empty()) {
    Send(session, ErrorReply(result.error));
    return;
  }
  if (stepHeader) {
    SendStepMessage(session, result, camera, true);
  } else {
    SendFrameReply(session, index == REQ_EG ? RPL_EG : RPL_ED, result, cameraText, index == REQ_EG);
    // Stepping backward, a key frame delivered once moves the database one
    // frame further back, so that the next backward step starts before it.
    if (direction_[camera] == 2 && result.atRestart && backCount_[camera] == 0) {
      db_.MovePreviousPosition(nullptr, nullptr);
      restart_[camera] = true;
      // Allows the extra move once; it becomes possible again after a frame that is not a restart
      // resets the count.
      backCount_[camera] = 1;
    } else if (!result.atRestart) {
      backCount_[camera] = 0;
    }
  }
  continue_ = false;
}

}  // namespace rgate
