#pragma once
// The main port's recorded-data requests served on the session's thread: the
// month, day and minute maps ("EF", "EA", "EB"), positioning ("EC"), the
// navigation mode ("EI") and the frame steps ("ED", "EG", "EH"). One object
// per session keeps the database open for searching and each camera's
// navigation state between requests.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/recstore/mp4db.h"
#include "remotegate/recorded_access.h"

namespace rgate {

class CSocketBase;

class CRecordedRequests {
 public:
  static constexpr uint32_t kFrameBufferBytes = 1244160;
  static constexpr uint32_t kMaxTextRecordBytes = 2048;

  void OnMonthMap(CSocketBase& session, const char* params);                                 // EF
  void OnDayMap(CSocketBase& session, const RecordedAccess& access, const char* params);     // EA
  void OnMinuteMap(CSocketBase& session, const RecordedAccess& access, const char* params);  // EB
  void OnPosition(CSocketBase& session, const RecordedAccess& access, const char* params);   // EC
  void OnNavigationMode(CSocketBase& session, const RecordedAccess& access,
                        const char* params);  // EI
  // "ED", "EG" or "EH" by request index.
  void OnFrameStep(CSocketBase& session, const RecordedAccess& access, int index,
                   const char* params);
  // The jumps (recorded_jumps.cpp): the picture of a text hit ("ES"), the
  // minute map that positions the next step ("TS"), a time ("TC") and a
  // motion hit ("MM"), each answered with the frame there, after the key
  // frame of its group when it is none.
  void OnHitPicture(CSocketBase& session, const RecordedAccess& access, const char* params);   // ES
  void OnMinuteJump(CSocketBase& session, const RecordedAccess& access, const char* params);   // TS
  void OnTimeJump(CSocketBase& session, const RecordedAccess& access, const char* params);     // TC
  void OnMotionHitJump(CSocketBase& session, const RecordedAccess& access,
                       const char* params);  // MM
  // The next step of the camera starts at a key frame.
  void RestartAtKeyFrame(int camera) {
    if (camera >= 0 && camera < RecordedAccess::kCameras) restart_[camera] = true;
  }

 private:
  struct Step {
    std::string error;  // empty when a frame was read
    bool atRestart = false;
    bool carried = false;  // a key frame stored again at a volume's start
    recstore::tagSAVEPARAM frame{};
    uint32_t length = 0;     // frame bytes in frame_
    std::string textRecord;  // the 80-byte text header and the text, or empty
  };

  bool Open();
  // Closed and opened again, so that the newest recordings are seen.
  bool Reopen();
  // `position` moves to the jump's frame (false when it cannot). Sends the
  // key frame of the group (when the frame is none) and the frame with its
  // text, each an "EH" message; gives false when a move or read failed.
  bool SendJumpFrames(CSocketBase& session, const std::function<bool(recstore::tagSAVEPARAM&)>& position);
  // A jump to a time of a camera ("TC", "MM"); `walkToMs` walks on to the
  // first frame at or after the time's milliseconds.
  void JumpTo(CSocketBase& session, const RecordedAccess& access, int camera,
              const recstore::SYSTEMTIME& at, bool walkToMs);
  Step MoveAndRead(int camera, const char* step, bool forStepHeader);
  bool ReadFrame(Step& out, bool key, bool withText);
  bool ChangeMode(const RecordedAccess& access, int mode, int camera);
  void SendFrameReply(CSocketBase& session, int replyIndex, const Step& step, const char* camera,
                      bool withText);
  void SendStepMessage(CSocketBase& session, const Step& step, int camera, bool withText);

  recstore::CMP4DB db_;
  bool open_ = false;
  std::vector<char> frame_;
  bool restart_[RecordedAccess::kCameras] = {};
  uint8_t direction_[RecordedAccess::kCameras] = {};
  uint8_t backCount_[RecordedAccess::kCameras] = {};
  int mode_ = 0;
  bool continue_ = false;
};

}  // namespace rgate
