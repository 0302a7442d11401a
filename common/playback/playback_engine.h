#pragma once
// CPlaybackEngine: the playback program's reader of the recorded-video
// database. It opens one database (the local recordings or a backup folder),
// answers which months, days, hours and minutes hold recordings, moves a read
// position to a time or a stored place, steps it frame by frame forward or
// backward, decodes each frame with its camera's decoder and hands the
// picture to the one registered frame callback.
//
// Threads: the engine has no lock and must have one user at a time. Every
// call (seek, jump, step, stored-position move, the queries and the setters)
// comes from one thread at a time: either all of them from one engine
// thread, or the play thread stopped and joined before another thread seeks,
// jumps or steps. The frame callback runs on the calling thread, inside the
// call; it must not call back into the engine. The message pump (see
// SetMessagePump) is called on the same thread during long walks.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/recstore/mp4db.h"
#include "platform/recstore/records.h"
#include "common/playback/decoder_bank.h"

namespace replay {

using recstore::SYSTEMTIME;
using recstore::tagDB_DATA_POS;
using recstore::tagSAVEPARAM;
using recstore::tagTEXT_HEADER;

// Skin texts of the engine's results, for the dialogs.
inline constexpr int kTextBadHeader = 64;  // a frame header without the marker
inline constexpr int kTextNoFrame = 80;    // a seek or jump found no frame

// Buffer sizes: frame data and key frame, the decoded picture, the text.
inline constexpr uint32_t kFrameBufferBytes = 307'200;
inline constexpr uint32_t kPictureBufferBytes = 1'622'016;
inline constexpr uint32_t kTextBufferBytes = 5'120;

// Called with each decoded picture (width x height 24-bit BGR pixels, row
// order as decoder_bank.h says); the result is not used.
using FrameCallback = int (*)(void* user, const tagSAVEPARAM* header, const uint8_t* picture,
                              const tagTEXT_HEADER* textHeader, const char* text, int width,
                              int height, const tagDB_DATA_POS* position);

class CPlaybackEngine {
 public:
  // Post-filter settings from Replay.ini of the program folder.
  CPlaybackEngine();
  // The decoders set up by `sizes` (a program's picture-size table).
  explicit CPlaybackEngine(const PostFilterSettings& settings,
                           PictureSizeTable sizes = PlaybackPictureSize);
  virtual ~CPlaybackEngine();
  CPlaybackEngine(const CPlaybackEngine&) = delete;
  CPlaybackEngine& operator=(const CPlaybackEngine&) = delete;

  // 1 at once when that database is open; else closes the one open (a
  // failed open included) and gives the open's result. Path: null or empty
  // for the recorder's database, or a backup folder.
  int OpenDatabase(const char* path);
  void CloseDatabase();
  bool IsOpen() const { return open_ != 0; }
  bool IsBufferReady() const { return !frame_.empty(); }
  // The database object (null while none is open), for the panels that
  // call CMP4DB::ChangeMoveFirstPosition on it directly.
  recstore::CMP4DB* GetDatabase() { return db_.get(); }

  // 31 day flags of a month; 0 when closed.
  int LoadMonthInformation(int year, int month, uint8_t* days, int flag);
  // Fills the day map (camera x 24 + hour); non-zero: valid, above 0: the
  // day holds recordings; 0 when closed.
  int LoadDateInformation(int year, int month, int day, int flag);
  // The day-map byte; 0 for a camera or hour out of range.
  uint8_t GetHourCell(int hour, int camera) const;
  // Whether the camera has recordings in the time's hour.
  int HasRecordingAt(const SYSTEMTIME& time, int camera);
  // 60 minute bytes of an hour of the day last loaded; 0 when closed.
  int LoadMinuteInformation(int year, int month, int day, int hour, int camera, uint8_t* minutes,
                            int flag);
  int MoveFirst(int first, int camera, int mode, const SYSTEMTIME* time, tagSAVEPARAM* header,
                tagTEXT_HEADER* text);

  // Moves to the camera's frame at or before the time (the nearest recorded
  // minute of the hour when the time's minute holds none) and shows it.
  // Non-zero on success, with the shown frame's header; 0 when no frame was
  // found or shown (the dialog's kTextNoFrame).
  int SeekToTime(const SYSTEMTIME& time, int camera, tagSAVEPARAM* header);
  // Decodes the current frame (from its key frame when its camera is not
  // primed) and shows it. A key frame stored again at a volume's start only
  // refreshes the decoder; the next frame is shown instead. TRUE when a frame
  // went to the callback.
  bool ShowCurrentFrame(tagSAVEPARAM* header, tagTEXT_HEADER* text);
  // The bookmark jump: FALSE when the move or the show failed.
  bool MoveToStoredPosition(uint32_t disk, uint32_t position1, uint32_t position2,
                            tagSAVEPARAM* header);
  // One step of play: walks to the next (previous) frame that is shown (n is
  // the skip value: every n-th frame and every key frame). TRUE when the walk
  // ended without a frame shown, FALSE when a frame was shown.
  bool StepForward(int n);
  bool StepBackward(int n);

  int GetFirstDay(SYSTEMTIME* day, int disk);
  int GetDiskCount();

  void SetFrameCallback(void* user, FrameCallback callback);
  void SetViewMode(int mode) { viewMode_ = mode; }
  int GetViewMode() const { return viewMode_; }
  // Clears both primed tables, then stores the list (at most 32 cameras).
  void SetCameraList(int count, const int* cameras);
  // Copies count (at most 32) permission bytes; 1 = permitted.
  void SetCameraPermissions(const uint8_t* permissions, int count);
  void ClearCameraPositions();
  void SetCameraPosition(int camera, bool forwardPrimed, bool backwardPrimed);
  bool IsForwardPrimed(int camera) const;
  bool IsBackwardPrimed(int camera) const;
  // View modes 1 and 2: every camera; mode 0: listed and permitted.
  bool IsCameraShown(int camera) const;
  // Year, month and day of the last position shown.
  SYSTEMTIME GetCurrentDay() const { return currentDay_; }

  // Called with 1 (ms) for every frame once a walk has passed more than
  // 2,000 frames, to keep a window responsive; none by default.
  void SetMessagePump(std::function<void(int milliseconds)> pump) { pump_ = std::move(pump); }
  // Called with a skin text number when a dialog should tell the user
  // something (kTextBadHeader); none by default.
  void SetNotice(std::function<void(int skinText)> notice) { notice_ = std::move(notice); }

  CDecoderBank& decoders() { return decoders_; }

  // Among the marked minutes 0-59 of the map, the one nearest to `minute`
  // (distances of 59 and more not counted, ties to the earlier); -1 when none.
  static int FindNearestMinute(const uint8_t* minutes, int minute);

 private:
  bool CountFrameSkip(int camera, int n, const tagSAVEPARAM& header);
  bool Walk(int n, bool forward);
  bool DecodeFromKeyFrame(const tagSAVEPARAM& header, int* width, int* height);
  bool DecodeCurrent(const tagSAVEPARAM& header, int* width, int* height, tagDB_DATA_POS* place);
  void Show(const tagSAVEPARAM& header, const tagTEXT_HEADER& text, int width, int height,
            const tagDB_DATA_POS& place);
  void TakeDay(const SYSTEMTIME& time);
  bool IsCurrentDay(const SYSTEMTIME& time) const;

  CDecoderBank decoders_;
  std::unique_ptr<recstore::CMP4DB> db_;
  int open_ = 0;
  std::string path_;  // of the open database
  std::vector<uint8_t> frame_, key_, picture_;
  std::vector<char> text_;
  int viewMode_ = 0;
  std::array<uint8_t, 768> dayMap_{};
  std::array<uint8_t, 768> dayMapZeroed_{};
  std::array<uint8_t, 60> minuteMap_{};
  std::array<bool, 32> forwardPrimed_{};
  std::array<bool, 32> backwardPrimed_{};
  std::vector<int> cameraList_;
  std::array<uint8_t, 32> permissions_{};
  SYSTEMTIME currentDay_{};
  void* callbackUser_ = nullptr;
  FrameCallback callback_ = nullptr;
  std::array<uint16_t, 32> skipCounters_{};
  std::function<void(int)> pump_;
  std::function<void(int)> notice_;
};

}  // namespace replay
