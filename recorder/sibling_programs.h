#pragma once
// CSiblingPrograms: the other programs the recorder finds, starts and ends,
// each known by the title of its window and its executable in the siblings'
// folder (the recorder's own folder unless given). A program is ended by
// force only when the window's owner runs that very executable, so a
// window of the same title from elsewhere is left alone. A program started
// here is pinned to the second processor when pinning is on (32 channels
// and USE_AFFINITY). The network server is never touched while remote
// access is off.
//
// User-interface thread: a forced end waits up to kForcedEndMs, serving the
// thread's events meanwhile.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace recorder {

struct SiblingProgram {
  const char* title;
  const char* executable;
};

inline constexpr SiblingProgram kRemoteGateProgram{"RemoteGate", "RemoteGate_m.exe"};
inline constexpr SiblingProgram kNotifierProgram{"Notifier", "Notifier.exe"};
inline constexpr SiblingProgram kCollectorProgram{"Collector", "Collector.exe"};
inline constexpr SiblingProgram kWallDisplayProgram{"WallDisplay", "WallDisplay.exe"};
inline constexpr SiblingProgram kSpotRouterProgram{"SpotRouter", "SpotRouter.exe"};
inline constexpr SiblingProgram kFastSeekProgram{"FastSeek", "FastSeek.exe"};

// The arguments of the programs' table, one per switch. "/h" carries the
// recorder's process id, which stands for its window here.
std::vector<std::string> WallDisplayArguments(int x, int y, int camera, int fromBoard);
std::vector<std::string> WindowArgument(pid_t recorder);

class CSiblingPrograms {
 public:
  static constexpr uint32_t kForcedEndMs = 5000;
  static constexpr uint32_t kShowUpMs = 100;
  static constexpr uint32_t kSiblingMask = 2;
  static constexpr uint32_t kHeartbeatSilenceMs = 20000;

  // folder: where the programs lie (empty: the recorder's own folder).
  explicit CSiblingPrograms(std::filesystem::path folder = {});

  void SetFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
  void SetRemoteNetUse(bool on) { remoteNetUse_ = on; }
  void SetPinning(bool on) { pinning_ = on; }

  // start 1: start when not found. kill 2 with start 0: post WM_CLOSE;
  // kill 1, or kill 2 with start 1: end by force, then (start 1) start a
  // fresh one. True when the program's window is there afterwards.
  bool FindOrStartProgram(std::string_view title, std::string_view executable, int start,
                          int kill, const std::vector<std::string>& arguments = {});
  bool FindOrStartProgram(const SiblingProgram& program, int start, int kill,
                          const std::vector<std::string>& arguments = {}) {
    return FindOrStartProgram(program.title, program.executable, start, kill, arguments);
  }

  // The executable's file in the folder ("RemoteGate_m.exe" is "RemoteGate").
  std::filesystem::path ProgramPath(std::string_view executable) const;

  // The tick of the last start attempt or of the network server's last heartbeat.
  uint32_t heartbeatTick() const { return heartbeatTick_; }
  void NoteHeartbeat();
  // More than the silence period (kHeartbeatSilenceMs unless set) has
  // passed since the heartbeat tick.
  bool HeartbeatSilent() const;
  void SetHeartbeatSilence(uint32_t ms) { heartbeatSilenceMs_ = ms; }

 private:
  void EndByForce(std::string_view title, std::string_view executable);
  void ReapStarted();

  std::filesystem::path folder_;
  bool remoteNetUse_ = false;
  bool pinning_ = false;
  uint32_t heartbeatTick_ = 0;
  uint32_t heartbeatSilenceMs_ = kHeartbeatSilenceMs;
  std::vector<pid_t> started_;
};

}  // namespace recorder
