/*
 * Finds, starts and ends companion programs by their window titles. FindOrStartProgram drops ended
 * children first, then ends the present program if asked, and launches a new one only when no
 * window is left. A launch attempt stamps the same tick that NoteHeartbeat does, and
 * HeartbeatSilent measures from it. The pids of started programs are kept so that they can be
 * reaped later.
 */
#include "recorder/sibling_programs.h"

#include <signal.h>

#include <algorithm>
#include <system_error>

#include "common/shell/pump.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/systime.h"
#include "platform/win/text_case.h"
#include "platform/win/winmsg.h"
#include "recorder/program_check.h"

namespace recorder {

namespace fs = std::filesystem;

std::vector<std::string> WallDisplayArguments(int x, int y, int camera, int fromBoard) {
  return {"/x" + std::to_string(x), "/y" + std::to_string(y), "/c" + std::to_string(camera),
          "/g" + std::to_string(fromBoard)};
}

std::vector<std::string> WindowArgument(pid_t recorder) {
  return {"/h" + std::to_string(recorder)};
}

CSiblingPrograms::CSiblingPrograms(fs::path folder) : folder_(std::move(folder)) {}

fs::path CSiblingPrograms::ProgramPath(std::string_view executable) const {
  std::string name(executable);
  // "Notifier.exe" becomes "Notifier"; a bare ".exe" is kept, since the size must exceed 4.
  if (name.size() > 4 && win::EqualNoCase(std::string_view(name).substr(name.size() - 4), ".exe"))
    name.resize(name.size() - 4);
  if (name == "RemoteGate_m") name = "RemoteGate";
  return (folder_.empty() ? win::ProgramFolder() : folder_) / name;
}

void CSiblingPrograms::NoteHeartbeat() { heartbeatTick_ = win::GetTickCount(); }

bool CSiblingPrograms::HeartbeatSilent() const {
  return win::TickDiff(win::GetTickCount(), heartbeatTick_) > heartbeatSilenceMs_;
}

bool CSiblingPrograms::FindOrStartProgram(std::string_view title, std::string_view executable,
                                          int start, int kill,
                                          const std::vector<std::string>& arguments) {
  if (win::EqualNoCase(title, kRemoteGateProgram.title) && !remoteNetUse_) return false;
  ReapStarted();
  bool found = win::FindWindow(title);
  if (kill != 0 && found) {
    if (kill == 2 && start == 0) {
      // Nothing here waits for the program to act on the message, so the search below may still
      // find the window and the call then returns true.
      win::PostMessage(title, win::WM_CLOSE, 0, 0);
    } else {
      EndByForce(title, executable);
    }
    found = win::FindWindow(title);
  }
  // A window that outlived the forced end counts as found, so no second copy is started beside it.
  if (start == 0 || found) return found;
  const fs::path program = ProgramPath(executable);
  std::error_code ec;
  if (!fs::is_regular_file(program, ec)) return false;
  std::vector<std::string> args{program.string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  if (auto pid = win::StartProcess(args, program.parent_path())) {
    started_.push_back(*pid);
    // A program whose window takes longer than kShowUpMs is reported as not found, though it runs
    // on and its pid stays in started_.
    win::Sleep(kShowUpMs);
    found = win::FindWindow(title);
  }
  // Stamped even when the process did not start, which gives a full silence period before
  // HeartbeatSilent turns true; a missing executable returns earlier and leaves the tick alone.
  heartbeatTick_ = win::GetTickCount();
  if (found && pinning_) {
    // The window's owner is pinned, not the pid just started, so a window that is not up yet means
    // no pinning.
    if (auto owner = win::GetWindowProcessId(title)) win::SetProcessAffinity(*owner, kSiblingMask);
  }
  return found;
}

void CSiblingPrograms::EndByForce(std::string_view title, std::string_view executable) {
  const auto pid = win::GetWindowProcessId(title);
  if (!pid || executable.empty() || !RunsProgram(*pid, ProgramPath(executable))) return;
  ::kill(*pid, SIGKILL);
  // The process has ended once it is reaped or gone and its window has let
  // go of the title: a killed process's main thread may be a zombie while
  // its other threads still serve the window for a moment.
  const uint32_t since = win::GetTickCount();
  while (win::TickDiff(win::GetTickCount(), since) < kForcedEndMs) {
    const bool ended = win::WaitForProcess(*pid, 0).has_value() || !win::IsProcessAlive(*pid);
    if (ended && win::GetWindowProcessId(title) != pid) break;
    shell::PumpMessages();
    win::Sleep(10);
    ::kill(*pid, SIGKILL);
  }
  ReapStarted();
}

// Programs started here that have ended are reaped.
void CSiblingPrograms::ReapStarted() {
  std::erase_if(started_, [](pid_t pid) { return win::WaitForProcess(pid, 0).has_value(); });
}

}  // namespace recorder
