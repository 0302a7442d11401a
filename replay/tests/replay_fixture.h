#pragma once
// What the playback program's tests share: the window tests' Qt application,
// pump and program folder, a fake engine that notes any two calls that
// overlap (the engine allows one user at a time), and a private copy of the
// shared recording.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/shell/tests/qt_test_app.h"
#include "platform/win/tests/temp_root.h"
#include "replay/engine/tests/replay_recording.h"
#include "replay/engine_port.h"

namespace replay::testing {

using shell::testing::App;
using shell::testing::PumpUntil;
using shell::testing::TestBin;

inline recstore::tagSAVEPARAM Header(int camera, int hour, int minute, int second, int ms = 0) {
  recstore::tagSAVEPARAM h{};
  h.marker = 0x0202;
  h.time.wYear = 2026, h.time.wMonth = 3, h.time.wDay = 28;
  h.time.wHour = static_cast<uint16_t>(hour), h.time.wMinute = static_cast<uint16_t>(minute);
  h.time.wSecond = static_cast<uint16_t>(second), h.time.wMilliseconds = static_cast<uint16_t>(ms);
  h.camera = static_cast<uint8_t>(camera);
  h.codec = 6;
  h.keyFrame = 1;
  h.dataLength = 1000;
  return h;
}

// An engine of made-up frames of 32 x 24 pixels. Every call waits
// `callMs` inside; a call that begins while another runs sets `overlapped`.
class FakeEngine : public EnginePort {
 public:
  std::atomic<bool> overlapped{false};
  std::atomic<int> steps{0}, seeks{0};
  std::atomic<int> callMs{2};
  bool hasRecording = true;
  bool seekFinds = true;
  int dayOfRecording = 28;  // March 2026
  std::vector<int> cameraList;
  PermissionTable permission{};
  std::vector<recstore::tagSAVEPARAM> seekCalls, moveFirstCalls;
  std::string text;  // the recorded text every frame carries (none when empty)
  // The 32 x 24 picture every frame carries (24-bit B G R) and its row order.
  std::vector<uint8_t> picture = std::vector<uint8_t>(32 * 24 * 3, 0x80);
  bool bottomUp = false;
  // The day map of every day with recordings: hour 23 of cameras 0-3 at first.
  std::array<uint8_t, 768> dayMap = [] {
    std::array<uint8_t, 768> map{};
    for (int camera = 0; camera < 4; ++camera) map[static_cast<size_t>(camera * 24 + 23)] = 1;
    return map;
  }();
  // The database's disks: their folders and first recorded days (none: unknown).
  std::vector<std::filesystem::path> diskFolders;
  std::vector<std::optional<win::SYSTEMTIME>> firstDays;

  bool OpenDatabase(const std::filesystem::path&) override { return Enter(), open_ = true; }
  void CloseDatabase() override { Enter(), open_ = false; }
  bool IsOpen() const override { return open_; }
  bool LoadMonthInformation(int, int, std::array<uint8_t, 31>& days) override {
    Enter();
    days.fill(0);
    days[dayOfRecording - 1] = 1;
    return true;
  }
  int LoadDateInformation(int, int, int day) override { return Enter(), day == dayOfRecording ? 1 : -1; }
  int GetHourCell(int hour, int camera) const override {
    if (hour < 0 || hour >= 24 || camera < 0 || camera >= 32) return 0;
    return dayMap[static_cast<size_t>(camera * 24 + hour)];
  }
  bool HasRecordingAt(const win::SYSTEMTIME& time, int) override { return Enter(), hasRecording && time.wHour != 22; }
  bool LoadMinuteInformation(int hour, int, std::array<uint8_t, 60>& minutes) override {
    Enter();
    minutes.fill(0);
    if (hour == 23) minutes[58] = minutes[59] = 1;
    return true;
  }
  bool MoveFirstAndShow(int, int camera, int, const win::SYSTEMTIME& time) override {
    Guard guard(*this);
    moveFirstCalls.push_back(Header(camera, time.wHour, time.wMinute, time.wSecond));
    return Emit(moveFirstCalls.back());
  }
  bool SeekToTime(const win::SYSTEMTIME& time, int camera, recstore::tagSAVEPARAM* header) override {
    Guard guard(*this);
    ++seeks;
    if (!seekFinds) return false;
    *header = Header(camera, time.wHour, time.wMinute, time.wSecond);
    seekCalls.push_back(*header);
    Emit(*header);
    return true;
  }
  bool StepForward(int) override { return Step(); }
  bool StepBackward(int) override { return Step(); }
  SoundWalkStep SoundWalkNext(const FrameSink&) override { return Enter(), SoundWalkStep{1, {}, {}}; }
  bool ChangeMoveFirstPosition(int, int) override { return Enter(), true; }
  int GetDiskCount() override { return Enter(), static_cast<int>(diskFolders.size()); }
  bool GetFirstDay(int disk, win::SYSTEMTIME& day) override {
    Enter();
    const size_t i = static_cast<size_t>(disk);
    if (i >= firstDays.size() || !firstDays[i]) return false;
    day = *firstDays[i];
    return true;
  }
  std::string GetDiskFolder(int disk) override {
    Enter();
    return static_cast<size_t>(disk) < diskFolders.size() ? diskFolders[static_cast<size_t>(disk)].string()
                                                          : std::string();
  }
  bool MoveToStoredPosition(const recstore::tagDB_DATA_POS&, recstore::tagSAVEPARAM*) override { return Enter(), false; }
  void SetNotice(std::function<void(int)>) override {}
  void SetFrameSink(FrameSink sink) override { sink_ = std::move(sink); }
  void SetViewMode(int) override { Enter(); }
  void SetCameraList(const std::vector<int>& cameras) override { Enter(), cameraList = cameras; }
  void SetCameraPermissions(const PermissionTable& table) override { Enter(), permission = table; }
  void ClearCameraPositions() override { Enter(); }
  bool IsCameraShown(int camera) const override { return camera >= 0 && camera < 32 && permission[camera] == 1; }
  bool ImageSize(int, int, int& width, int& height) const override {
    width = 352, height = 240;
    return true;
  }

 private:
  struct Guard {
    explicit Guard(FakeEngine& e) : engine(e) {
      if (engine.inside_.fetch_add(1) != 0) engine.overlapped = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(engine.callMs.load()));
    }
    ~Guard() { engine.inside_.fetch_sub(1); }
    FakeEngine& engine;
  };
  void Enter() { Guard guard(*this); }
  bool Step() {
    Guard guard(*this);
    const int n = ++steps;
    return !Emit(Header(2, 23, 59, (n * 40 / 1000) % 60, (n * 40) % 1000));
  }
  bool Emit(const recstore::tagSAVEPARAM& header) {
    if (!sink_) return false;
    DecodedFrame frame;
    frame.header = header;
    frame.picture = picture.data();
    frame.bottomUp = bottomUp;
    frame.width = 32, frame.height = 24;
    if (!text.empty()) {
      frame.textHeader.marker = 0x0202;
      frame.textHeader.textLength = static_cast<uint32_t>(text.size());
      frame.textHeader.font.lfHeight = -4;
      frame.textHeader.colour = 0x00FFFF;  // yellow
      frame.textHeader.x = 2, frame.textHeader.y = 2;
      frame.textHeader.show = 1;
      frame.text = text.data();
    }
    return sink_(frame);
  }
  std::atomic<int> inside_{0};
  bool open_ = false;
  FrameSink sink_;
};

}  // namespace replay::testing

namespace replay::testing {

// A private copy of a recording as the system folder: the windows of a
// test register their titles in it, clear of other tests' windows.
class PrivateCopyTest : public ::testing::Test {
 protected:
  void CopyRecording(const ReplayRecording& recording, const char* name) {
    ASSERT_TRUE(recording.ok()) << recording.failure;
    root_ = std::make_unique<TempRoot>(name);
    for (const auto& entry : std::filesystem::directory_iterator(recording.root)) {
      if (entry.path().filename() == "run") continue;
      std::filesystem::copy(entry.path(), root_->path() / entry.path().filename(),
                            std::filesystem::copy_options::recursive);
    }
  }
  void TearDown() override { root_.reset(); }
  const std::filesystem::path& root() const { return root_->path(); }

 private:
  std::unique_ptr<TempRoot> root_;
};

// The shared recording's private copy.
class PrivateRecordingTest : public PrivateCopyTest {
 protected:
  void SetUp() override { CopyRecording(SharedRecording(), "replay-recording"); }
};

}  // namespace replay::testing
