/*
 * Puts one CPlaybackEngine, held by value, behind the EnginePort interface. Calls whose arguments
 * already suit the engine are forwarded inline, and those defined out of line take the port's own
 * types. Frames come the other way, through a static callback that gets its object as an untyped
 * pointer. No lock is taken here, so the port's rule of one thread at a time covers the inline
 * calls too.
 */
#pragma once
// The playback engine behind the main window's EnginePort.

#include <memory>

#include "common/playback/playback_engine.h"
#include "replay/engine_port.h"

namespace replay {

class CEngineAdapter : public EnginePort {
 public:
  CEngineAdapter();
  ~CEngineAdapter() override;

  bool OpenDatabase(const std::filesystem::path& path) override;
  void CloseDatabase() override;
  bool IsOpen() const override { return engine_.IsOpen(); }
  bool LoadMonthInformation(int year, int month, std::array<uint8_t, 31>& days) override;
  int LoadDateInformation(int year, int month, int day) override;
  int GetHourCell(int hour, int camera) const override { return engine_.GetHourCell(hour, camera); }
  bool HasRecordingAt(const win::SYSTEMTIME& time, int camera) override;
  bool LoadMinuteInformation(int hour, int camera, std::array<uint8_t, 60>& minutes) override;
  bool MoveFirstAndShow(int first, int camera, int kind, const win::SYSTEMTIME& time) override;
  bool SeekToTime(const win::SYSTEMTIME& time, int camera, recstore::tagSAVEPARAM* header) override;
  bool StepForward(int n) override { return engine_.StepForward(n); }
  bool StepBackward(int n) override { return engine_.StepBackward(n); }
  SoundWalkStep SoundWalkNext(const FrameSink& pictures) override;
  bool ChangeMoveFirstPosition(int selector, int camera) override;
  int GetDiskCount() override { return engine_.GetDiskCount(); }
  // The engine takes the day before the disk and answers with a number, so the arguments are
  // swapped and non-zero becomes true.
  bool GetFirstDay(int disk, win::SYSTEMTIME& day) override { return engine_.GetFirstDay(&day, disk) != 0; }
  std::string GetDiskFolder(int disk) override;
  bool MoveToStoredPosition(const recstore::tagDB_DATA_POS& place, tagSAVEPARAM* header) override;
  // The sink stays in this object, while the notice below is moved on into the engine.
  void SetFrameSink(FrameSink sink) override { sink_ = std::move(sink); }
  void SetNotice(std::function<void(int)> notice) override { engine_.SetNotice(std::move(notice)); }
  void SetViewMode(int mode) override { engine_.SetViewMode(mode); }
  void SetCameraList(const std::vector<int>& cameras) override;
  void SetCameraPermissions(const PermissionTable& permission) override;
  void ClearCameraPositions() override { engine_.ClearCameraPositions(); }
  bool IsCameraShown(int camera) const override { return engine_.IsCameraShown(camera); }
  bool ImageSize(int sizeCode, int codec, int& width, int& height) const override;

  // Gives direct access past the port; the reference is good only while this adapter lives.
  CPlaybackEngine& engine() { return engine_; }

 private:
  // A static member has no `this`, so its address fits a plain function pointer and the object
  // must arrive through `user`.
  static int OnEngineFrame(void* user, const tagSAVEPARAM* header, const uint8_t* picture,
                           const tagTEXT_HEADER* textHeader, const char* text, int width, int height,
                           const tagDB_DATA_POS* position);
  CPlaybackEngine engine_;
  FrameSink sink_;
  std::vector<uint8_t> frame_, picture_;
  std::vector<char> text_;
};

}  // namespace replay
