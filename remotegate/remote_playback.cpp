/*
 * Answers playback requests: a request chooses channels, skip and delay, positions the database
 * when no position is held, and then takes at most one step in either direction. The steps share
 * the database's current position, and currentSent_ tells whether the frame there has already gone
 * out, so that a step knows whether to move before it reads. keySent_ records by camera whether a
 * key frame has opened its decoder, and anchor_ is the camera whose frames mark the rounds for
 * skipping. A request runs to its end on the calling thread, including the pause after a sent
 * frame.
 */
#include "remotegate/remote_playback.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "remotegate/client_sock.h"
#include "remotegate/recorded_layout.h"

namespace rgate {
namespace {

using recstore::tagSAVEPARAM;

constexpr int kHeaderBytes = 48;
constexpr int kMostAudioInARow = 16;
constexpr int kMostFramesOffAnchor = 32;

void SendWhole(CClientSock& session, const std::string& message) {
  session.SendAll(message.data(), static_cast<int>(message.size()));
}

}  // namespace

// Builds "SR", a 48-byte header and the data, with numbers in little-endian order. `length` may
// exceed frame.dataLength, because a text can follow the frame in the same buffer.
std::string PlaybackFrameMessage(const tagSAVEPARAM& frame, const char* data, uint32_t length) {
  const bool audio = frame.audio != 0;
  const PictureSize size = PlaybackPictureSize(frame.sizeCode);
  std::string m = "SR";
  m += static_cast<char>(frame.camera);
  m += '\0';
  PutLe16(m, frame.time.wYear);
  PutLe16(m, frame.time.wMonth);
  // Takes the place of the day of the week, which stands between month and day in a SYSTEMTIME.
  PutLe16(m, 0);
  PutLe16(m, frame.time.wDay);
  PutLe16(m, frame.time.wHour);
  PutLe16(m, frame.time.wMinute);
  PutLe16(m, frame.time.wSecond);
  PutLe16(m, frame.time.wMilliseconds);
  m += '\0';
  m += static_cast<char>(frame.codec);
  m += audio ? '\0' : frame.keyFrame != 0 ? 'I' : 'P';
  m.append(3, '\0');
  PutLe32(m, frame.dataLength);
  // The bytes that follow: the frame data and, with a text, its header and
  // text; never more than was read.
  PutLe32(m, length);
  PutLe16(m, static_cast<uint32_t>(size.width));
  // The height travels negated in 16 bits: 288 becomes 0xFEE0.
  PutLe16(m, static_cast<uint16_t>(-size.height));
  // Zero marks a key frame that refreshes the decoder, either carried by the store or sent by
  // SendOpeningKey, as opposed to a stepped frame.
  m += frame.keyFrame == 2 ? '\0' : '\1';
  m += static_cast<char>(frame.mode);
  // Pads to 50 bytes, so the data starts at a fixed offset.
  m.resize(2 + kHeaderBytes, '\0');
  m.append(data, length);
  return m;
}

// Channel 7 with "0033" gives "XX07", two zero bytes, "0033" and zeros up to 48 bytes, here
// counting the "XX". Callers pass 99 when the failure belongs to no single channel. The code must
// have at least 4 characters.
std::string PlaybackStatus(int channel, const char* code) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02d", channel % 100);
  std::string m = "XX";
  m += digits;
  m.append(2, '\0');
  m.append(code, 4);
  m.resize(kHeaderBytes, '\0');
  return m;
}

void CRemotePlayback::OnRequest(CClientSock& session, const RecordedAccess& access,
                                const char* params) {
  const int mode = static_cast<uint8_t>(params[34]);
  // Drops the held position, so that this request positions anew from its own start time.
  if (params[35] == 1) {
    std::fill(std::begin(keySent_), std::end(keySent_), false);
    positioned_ = false;
  }
  const uint32_t videoMask = ReadLe32(params + 20), audioMask = ReadLe32(params + 24);
  // Channels the recorder does not have are refused; channels the login may
  // not see are left out.
  for (int channel = access.cameraLimit; channel < RecordedAccess::kCameras; ++channel) {
    if (((videoMask | audioMask) >> channel) & 1u) {
      SendWhole(session, PlaybackStatus(channel, "0033"));
      return;
    }
  }
  bool anyVideo = false;
  for (int c = 0; c < RecordedAccess::kCameras; ++c) {
    video_[c] = access.IsShown(c) && ((videoMask >> c) & 1u);
    audio_[c] = access.IsShown(c) && ((audioMask >> c) & 1u);
    anyVideo = anyVideo || video_[c];
  }
  // A request without a visible video channel stops here, even when it asks for sound; its channel
  // choice is already stored, but skip, delay and position stay as they were.
  if (!anyVideo) return;
  // Mode 8 only positions: it has no case in the switch below, so no frame is sent.
  if (mode == 8) positioned_ = false;
  skip_ = static_cast<uint8_t>(params[32]);
  delayMs_ = std::min(ReadLe32(params + 28), kMaxDelayMs);
  // While a position is held, the start time in the request is not read and stepping goes on from
  // the last frame.
  if (!positioned_ && !Position(session, params)) return;
  switch (mode) {
    // Takes no step and keeps the position. The channels set above are cleared again, and the skip
    // counts as done.
    case 0:
      std::fill(std::begin(video_), std::end(video_), false);
      std::fill(std::begin(audio_), std::end(audio_), false);
      skipDone_ = true;
      break;
    case 2:
      // Modes 2 and 3 apply the skip count, while 7 and 6 take the same steps without it.
      StepBackward(session, true);
      break;
    case 3:
      StepForward(session, true, params[33] == 1);
      break;
    case 7:
      StepBackward(session, false);
      break;
    case 6:
      StepForward(session, false, false);
      break;
    default:
      break;
  }
}

// Clears the walking state before anything can fail. positioned_ is set only at the very end, so
// after a failure the next request positions again.
bool CRemotePlayback::Position(CClientSock& session, const char* params) {
  anchor_ = -1;
  skipDone_ = frameSent_ = false;
  currentSent_ = false;
  std::fill(std::begin(keySent_), std::end(keySent_), false);
  recstore::SYSTEMTIME start{};
  std::memcpy(&start, params + 4, sizeof start);
  startHour_ = start.wHour;
  startMinute_ = start.wMinute;
  startSecond_ = start.wSecond;
  if (!open_) open_ = db_.OpenSearchDataBase() != 0;
  if (!open_) {
    SendWhole(session, PlaybackStatus(99, "0000"));
    return false;
  }
  if (frame_.empty()) {
    frame_.resize(kFrameBufferBytes);
    key_.resize(kFrameBufferBytes);
  }
  uint8_t days[32] = {};
  if (db_.GetMonthInfomation(start.wYear, start.wMonth, days, 0) == 0) {
    SendWhole(session, PlaybackStatus(99, "0011"));
    return false;
  }
  uint8_t day[768];
  std::memset(day, 0xFF, sizeof day);
  if (db_.GetDateInformation(start.wYear, start.wMonth, start.wDay, day, recstore::kDayMapHourMajor,
                             2) == 0) {
    SendWhole(session, PlaybackStatus(99, "0033"));
    return false;
  }
  int first = -1, count = 0;
  for (int c = 0; c < RecordedAccess::kCameras; ++c) {
    if (!video_[c]) continue;
    if (first < 0) first = c;
    ++count;
    uint8_t minutes[60];
    // A channel with nothing in the start hour is reported but does not stop the positioning,
    // since the others may have recordings.
    if (db_.GetMinuteInfomation(start.wHour, c, minutes, 2) == 0)
      SendWhole(session, PlaybackStatus(c, "0033"));
  }
  // A single channel is searched by itself. For channels 2 and 5 the search covers all cameras,
  // and Wanted later picks out the two.
  const int channel = count == 1 ? first : recstore::kAllCameras;
  // 14:00:00 asks for the first frame of the hour, 14:05:00 for the first of the minute, and
  // 14:05:20 for the first at or after that second.
  const int kind = start.wMinute == 0 && start.wSecond == 0 ? recstore::kFirstOfHour
                   : start.wSecond == 0                     ? recstore::kFirstOfMinute
                                                            : recstore::kAtOrAfterSecond;
  if (db_.MoveFirstPosition(recstore::kWithSound, channel, kind, &start, nullptr, nullptr) == 0) {
    SendWhole(session, PlaybackStatus(first, "0033"));
    return false;
  }
  positioned_ = true;
  return true;
}

bool CRemotePlayback::ReadCurrent(CClientSock& session, tagSAVEPARAM& frame, uint32_t& length) {
  recstore::tagTEXT_HEADER text{};
  if (db_.GetCurrentHeader(&frame, &text) == 0) {
    SendWhole(session, PlaybackStatus(99, "0033"));
    return false;
  }
  // Added in 64 bits so that large lengths cannot wrap below the limit. A text that does not fit
  // is left out and the frame goes without it.
  const bool hasText =
      text.marker == recstore::kRecordMarker && text.textLength > 0 &&
      uint64_t(frame.dataLength) + sizeof text + text.textLength <= kFrameBufferBytes;
  // Leaves a gap for the header, which is copied in after the read: with 5000 data bytes and the
  // 80-byte header the text starts at 5080.
  char* textAt = frame_.data() + frame.dataLength + (hasText ? sizeof text : 0);
  if (db_.GetCurrentData(frame_.data(), kFrameBufferBytes, hasText ? textAt : nullptr,
                         hasText ? text.textLength + 1 : 0, nullptr) == 0) {
    SendWhole(session, PlaybackStatus(frame.camera, "0033"));
    return false;
  }
  length = frame.dataLength;
  if (hasText) {
    std::memcpy(frame_.data() + frame.dataLength, &text, sizeof text);
    length += static_cast<uint32_t>(sizeof text) + text.textLength;
  }
  return true;
}

// Gives a camera the key frame its next pictures build on. It reads into key_ because frame_
// already holds the stepped frame that is sent right after. A failed read leaves keySent_ false,
// so the camera's next picture tries again.
void CRemotePlayback::SendOpeningKey(CClientSock& session, int channel) {
  tagSAVEPARAM key{};
  const bool own = db_.GetCurrentIFrameHeader(&key, nullptr) != 0;
  // Without a key frame of the group the current frame itself is sent in its place.
  if (!own && db_.GetCurrentHeader(&key, nullptr) == 0) return;
  const int read =
      own ? db_.GetCurrentIFrameData(key_.data(), kFrameBufferBytes, nullptr, 0, nullptr)
          : db_.GetCurrentData(key_.data(), kFrameBufferBytes, nullptr, 0, nullptr);
  if (read == 0) return;
  key.keyFrame = 2;
  SendWhole(session, PlaybackFrameMessage(key, key_.data(), key.dataLength));
  keySent_[channel] = true;
}

bool CRemotePlayback::Wanted(const tagSAVEPARAM& frame) const {
  // Has to come first, as the camera number indexes both arrays.
  if (frame.camera >= RecordedAccess::kCameras) return false;
  return frame.audio != 0 ? audio_[frame.camera] : video_[frame.camera];
}

// Works in whole minutes of the day: with a start of 14:05:20 (845) a frame at 14:05:02 passes,
// while one at 14:04:59 (844) is held back.
bool CRemotePlayback::BeforeStart(const tagSAVEPARAM& frame) const {
  return frame.time.wHour * 60 + frame.time.wMinute < startHour_ * 60 + startMinute_;
}

// Sleeps in slices of at most 20 ms so that a stopping session is noticed soon; a delay of 0
// returns at once.
void CRemotePlayback::Wait(CClientSock& session) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(delayMs_);
  while (!session.IsStopping() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(delayMs_, 20)));
}

// The key frame has to go out before the first picture that depends on it. Sound needs none and
// goes straight out.
bool CRemotePlayback::SendStepped(CClientSock& session, const tagSAVEPARAM& frame,
                                  uint32_t length) {
  if (frame.audio == 0 && frame.keyFrame == 2)
    keySent_[frame.camera] = true;  // carried into the volume: it opens the channel itself
  else if (frame.audio == 0 && !keySent_[frame.camera])
    SendOpeningKey(session, frame.camera);
  SendWhole(session, PlaybackFrameMessage(frame, frame_.data(), length));
  return true;
}

// Works in two phases: the skip passes over frames, sending just the wanted sound and key frames
// among them, and then the next wanted frame is sent as the step. `restart` chooses a new anchor
// and makes the skip due again.
void CRemotePlayback::StepForward(CClientSock& session, bool withSkip, bool restart) {
  if (restart) {
    anchor_ = -1;
    skipDone_ = false;
  }
  tagSAVEPARAM frame{};
  uint32_t length = 0;
  if (db_.GetCurrentHeader(&frame, nullptr) == 0) return;
  if (anchor_ < 0) anchor_ = frame.camera;
  bool ranOff = false;
  if (withSkip && !skipDone_ && skip_ > 0) {
    int count = skip_, audioInARow = 0, offAnchor = 0;
    while (count > 0) {
      if (db_.MoveNextPosition(&frame, nullptr) != recstore::kMoved) {
        ranOff = true;
        break;
      }
      currentSent_ = false;
      // Frames before the start minute are passed without using up the skip.
      if (BeforeStart(frame)) continue;
      if (Wanted(frame) && (frame.audio != 0 || frame.keyFrame != 0)) {
        if (!ReadCurrent(session, frame, length)) return;
        SendStepped(session, frame, length);
        currentSent_ = true;
      }
      audioInARow = frame.audio != 0 ? audioInARow + 1 : 0;
      // With a skip of 3 and anchor 2, frames of cameras 2, 5, 2, 5, 2 use it up in five moves;
      // after a restart each frame counts. Should the anchor stay away for 33 frames, the camera
      // then at hand takes over, so that a camera that stopped recording cannot hold up the skip.
      if (restart || frame.camera == anchor_) {
        --count;
        offAnchor = 0;
      } else if (++offAnchor > kMostFramesOffAnchor) {
        anchor_ = frame.camera;
        --count;
        offAnchor = 0;
      }
      bool anyWanted = false;
      for (int c = 0; c < RecordedAccess::kCameras; ++c)
        anyWanted = anyWanted || video_[c] || audio_[c];
      if (audioInARow > kMostAudioInARow || !anyWanted) break;
    }
    skipDone_ = true;
  }
  if (ranOff) return;
  for (int examined = 0; examined < kMaxExamined; ++examined) {
    // An unsent frame at the position, as after positioning, is examined where it stands;
    // otherwise the walk moves first, so that no frame is stepped twice.
    if (currentSent_ || examined > 0) {
      if (db_.MoveNextPosition(&frame, nullptr) != recstore::kMoved) return;
      currentSent_ = false;
    } else if (db_.GetCurrentHeader(&frame, nullptr) == 0) {
      return;
    }
    // Once a frame has gone out, meeting the anchor camera again means a new round has begun: the
    // next request skips again, while the other cameras' frames in between were stepped without a
    // skip.
    if (frameSent_ && frame.camera == anchor_) skipDone_ = frameSent_ = false;
    if (!Wanted(frame) || BeforeStart(frame)) continue;
    if (!ReadCurrent(session, frame, length)) return;
    SendStepped(session, frame, length);
    currentSent_ = true;
    // A key frame stored again at a volume's start is a decoder refresh,
    // not the stepped frame: the step goes on to the next one.
    if (frame.audio == 0 && frame.keyFrame == 2) continue;
    frameSent_ = true;
    Wait(session);
    return;
  }
}

// Unlike the forward step it sends neither sound nor carried key frames, and it does not hold back
// frames before the start minute.
void CRemotePlayback::StepBackward(CClientSock& session, bool withSkip) {
  tagSAVEPARAM frame{};
  uint32_t length = 0;
  if (db_.GetCurrentHeader(&frame, nullptr) == 0) return;
  if (anchor_ < 0) anchor_ = frame.camera;
  auto back = [&] {
    if (db_.MovePreviousPosition(&frame, nullptr) != recstore::kMoved) return false;
    currentSent_ = false;
    // Going back past a key frame leads into an earlier group, which the client's decoder cannot
    // continue from, so the camera's next picture needs an opening key frame again.
    if (frame.audio == 0 && frame.keyFrame != 0 && frame.camera < RecordedAccess::kCameras)
      keySent_[frame.camera] = false;
    return true;
  };
  if (withSkip && !skipDone_ && skip_ > 0) {
    // Counts frames of all cameras alike, without the anchor. If the recording's start is reached
    // first, the skip stays due and nothing is sent.
    for (int count = skip_; count > 0; --count)
      if (!back()) return;
    skipDone_ = true;
  }
  for (int examined = 0; examined < kMaxExamined; ++examined) {
    if (currentSent_ || examined > 0) {
      if (!back()) return;
    } else if (db_.GetCurrentHeader(&frame, nullptr) == 0) {
      return;
    }
    if (frameSent_ && frame.camera == anchor_) skipDone_ = frameSent_ = false;
    if (frame.audio != 0 || !Wanted(frame) || frame.keyFrame == 2) continue;
    if (!ReadCurrent(session, frame, length)) return;
    SendStepped(session, frame, length);
    currentSent_ = true;
    frameSent_ = true;
    Wait(session);
    return;
  }
}

}  // namespace rgate
