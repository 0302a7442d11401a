#pragma once
// What the main window and the play threads ask of the playback engine.
//
// The engine itself has no lock: one thread at a time may use it. The main
// window keeps to that by running every jump, seek and single step on its
// own thread after the play thread has been stopped and joined
// (CPlayControl), so that the only other user is that one play thread.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/recstore/records.h"
#include "platform/win/systime.h"
#include "replay/user_rights.h"

namespace replay {

// One decoded frame as the engine hands it on: valid during the call only.
struct DecodedFrame {
  recstore::tagSAVEPARAM header{};
  const uint8_t* picture = nullptr;  // width x height 24-bit BGR pixels
  bool bottomUp = false;             // the last row first (codecs other than 6 and 8)
  int width = 0, height = 0;
  recstore::tagTEXT_HEADER textHeader{};
  const char* text = nullptr;        // textHeader.textLength bytes (at most 5,120)
  recstore::tagDB_DATA_POS position{};
};
// Gives false to stop the walk that called it.
using FrameSink = std::function<bool(const DecodedFrame& frame)>;

// One move of the sound thread's own walk.
struct SoundWalkStep {
  int moveResult = 0;                 // the database's answer: 0 moved, 1 or 2 no further frame
  recstore::tagSAVEPARAM header{};
  std::vector<uint8_t> sound;         // a sound frame's data as stored
};

class EnginePort {
 public:
  virtual ~EnginePort() = default;

  virtual bool OpenDatabase(const std::filesystem::path& path) = 0;
  virtual void CloseDatabase() = 0;
  virtual bool IsOpen() const = 0;

  // 31 day flags of a month; false when the database cannot tell.
  virtual bool LoadMonthInformation(int year, int month, std::array<uint8_t, 31>& days) = 0;
  // Loads the day map: 0 failed, above 0 the day has recordings.
  virtual int LoadDateInformation(int year, int month, int day) = 0;
  virtual int GetHourCell(int hour, int camera) const = 0;
  virtual bool HasRecordingAt(const win::SYSTEMTIME& time, int camera) = 0;
  // The 60 minute marks of an hour and camera of the day last loaded;
  // false when the database cannot tell.
  virtual bool LoadMinuteInformation(int hour, int camera, std::array<uint8_t, 60>& minutes) = 0;

  // Seeks and shows the frame at or before the time; false when none is found.
  virtual bool SeekToTime(const win::SYSTEMTIME& time, int camera, recstore::tagSAVEPARAM* header) = 0;
  // Moves the position to the time (kind as the database's
  // MoveFirstPosition; first: 0 pictures, 2 with sound) and, once there,
  // clears the primed tables and shows the frame. False when no position or
  // no frame was found.
  virtual bool MoveFirstAndShow(int first, int camera, int kind, const win::SYSTEMTIME& time) = 0;
  // One step of play (n: the skip value); true when the walk ended without a
  // frame shown.
  virtual bool StepForward(int n) = 0;
  virtual bool StepBackward(int n) = 0;
  // The sound thread's walk: one move of the database; a picture it lands on
  // is decoded and, when its camera is shown and it is not a decoder refresh,
  // handed to `pictures`; a sound frame's data is copied into the step.
  virtual SoundWalkStep SoundWalkNext(const FrameSink& pictures) = 0;
  // Which records the walks pass from here on: selector 0 pictures, 2
  // pictures and sound; camera 32 every camera. False when closed.
  virtual bool ChangeMoveFirstPosition(int selector, int camera) = 0;

  // The disks of the database (0 when closed), the first recorded day of a
  // disk (false when the database cannot tell) and a disk's folder in
  // Windows form (empty when there is none).
  virtual int GetDiskCount() = 0;
  virtual bool GetFirstDay(int disk, win::SYSTEMTIME& day) = 0;
  virtual std::string GetDiskFolder(int disk) = 0;
  // Moves to a frame's stored place, clears the primed tables and shows it;
  // false when the database refuses the place or nothing was shown.
  virtual bool MoveToStoredPosition(const recstore::tagDB_DATA_POS& place, recstore::tagSAVEPARAM* header) = 0;

  virtual void SetFrameSink(FrameSink sink) = 0;
  // Told a skin text when the user should hear of a fault (a frame header
  // without its marker: text 64); called on the thread using the engine.
  virtual void SetNotice(std::function<void(int text)> notice) = 0;
  virtual void SetViewMode(int mode) = 0;
  virtual void SetCameraList(const std::vector<int>& cameras) = 0;
  virtual void SetCameraPermissions(const PermissionTable& permission) = 0;
  virtual void ClearCameraPositions() = 0;
  virtual bool IsCameraShown(int camera) const = 0;

  // The width and height a picture-size code stands for.
  virtual bool ImageSize(int sizeCode, int codec, int& width, int& height) const = 0;
};

}  // namespace replay
