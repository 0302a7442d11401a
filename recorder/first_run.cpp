/*
 * Prepares a new system folder from the command line and leaves an already prepared one alone.
 * FirstRunMain collects the administrator's name and password, calls PrepareSystemFolder and turns
 * its result into an exit status and a message. PrepareSystemFolder notes what the folder holds,
 * lets Prepare write accounts, board settings and system settings in that order, and removes the
 * additions unless the result is kCreated. The presence of the settings file decides throughout
 * whether a folder counts as prepared.
 */
#include "recorder/first_run.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string_view>
#include <vector>

#include "common/config/config_file.h"
#include "common/config/system_section.h"
#include "common/config/first_accounts.h"
#include "platform/win/paths.h"

namespace recorder {

namespace {

// Compared with std::string::size(), so it limits bytes: a character that takes two bytes in UTF-8
// counts twice.
constexpr size_t kMaxPasswordLength = 10;

void WriteSystem(const dvr::config::ConfigFile& file, int cameras) {
  const std::string_view S = dvr::config::kSystemSection;
  file.WriteInt(S, "VideoSort", 0);
  file.WriteInt(S, "BD_CHANNEL", cameras);
  file.WriteInt(S, "BD_TYPE", 2);
  file.WriteInt(S, "BD_OVERLAY", 0);
  file.WriteInt(S, "IMAGE_FORMAT", 1);
  file.WriteInt(S, "SensorCount", cameras);
  file.WriteInt(S, "RelayCount", 4);
  file.WriteInt(S, "INIT_SCR", cameras);
  file.WriteInt(S, "FULL_SCREEN_Mode", 0);
  file.WriteInt(S, "RemoteNetUse", 0);
  file.WriteInt(S, "ExternalPort", 0);
  file.WriteInt(S, "LOGMODE", 0);
  file.WriteString(S, "LogFile", "C:\\RecorderLog.dat");
  file.WriteString(S, "DVR_NAME", "DVR");
  file.WriteInt(S, "SCR_AutoChange", 2);
  file.WriteInt(S, "OutCCTVInterval", 3);
  file.WriteInt(S, "WatchDog_USE", 0);
  // Camera sections and names count from 1, so four cameras are named CAM 1 to CAM 4.
  for (int camera = 1; camera <= cameras; ++camera) {
    const std::string section = dvr::config::Indexed("Camera", camera);
    file.WriteInt(section, "USE", 1);
    file.WriteString(section, "CAMERA_NAME", "CAM " + std::to_string(camera));
    file.WriteInt(section, "Image_Resolution", 0);
    file.WriteInt(section, "COMPRESS_RATE", 80);
  }
}

// The simulated boards: four channels each.
bool WriteBoardSettings(int cameras) {
  std::ofstream out(win::SystemRoot() / "m4sim.ini");
  // 4 cameras give one board and 16 give four; the division drops a remainder, so the count must
  // be a multiple of four.
  out << "[M4Sim]\nBoards=" << cameras / 4 << "\n";
  return static_cast<bool>(out);
}

bool WriteAccounts(const FirstRunOptions& options, const std::string& password) {
  using namespace dvr::config;
  UserStore store = UserStore::ForAllUser(ReadAllUser(ConfigFile()));
  return CreateDefaultAccounts(
      store, {options.adminName, password, VisitorNameSetting(), VisitorPasswordSetting()});
}

std::string AskPassword() {
  // Without a terminal there is nobody to ask. The empty result ends as kNoPassword and exit
  // status 2 instead of a wait for input.
  if (!::isatty(STDIN_FILENO)) return {};
  termios saved{};
  ::tcgetattr(STDIN_FILENO, &saved);
  // Echo is turned off in a copy, so that the saved settings can be put back unchanged after both
  // entries.
  termios quiet = saved;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  std::string first, second;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  std::cerr << "Password of the administrator account (1 to 10 characters): " << std::flush;
  std::getline(std::cin, first);
  std::cerr << "\nThe same password again: " << std::flush;
  std::getline(std::cin, second);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  // With echo off the operator's Enter does not show, so the line is ended here.
  std::cerr << "\n";
  if (first != second) {
    std::cerr << "The two passwords differ.\n";
    // A mismatch gives the same empty result as no password, so the caller writes nothing and
    // exits with 2; there is no second attempt.
    return {};
  }
  return first;
}

// What a first run adds to the system folder, taken away again when it
// fails: the folder itself when it was missing, else the entries it did not
// hold before.
class FolderUndo {
 public:
  // Must be built before the first write, since whatever exists at this moment is what Undo keeps.
  // For a missing folder the iterator reports through ec and the set stays empty.
  FolderUndo() : root_(win::SystemRootPath()) {
    std::error_code ec;
    existed_ = std::filesystem::exists(root_, ec);
    for (const auto& entry : std::filesystem::directory_iterator(root_, ec))
      before_.insert(entry.path().filename());
  }
  void Undo() const {
    std::error_code ec;
    if (!existed_) {
      std::filesystem::remove_all(root_, ec);
      return;
    }
    // Collected first and removed afterwards, because it is unspecified whether a directory
    // iterator notices entries that go away while it runs.
    std::vector<std::filesystem::path> added;
    for (const auto& entry : std::filesystem::directory_iterator(root_, ec))
      if (!before_.contains(entry.path().filename())) added.push_back(entry.path());
    for (const auto& path : added) std::filesystem::remove_all(path, ec);
  }

 private:
  std::filesystem::path root_;
  bool existed_ = false;
  std::set<std::filesystem::path> before_;
};

bool HasSettings() {
  // With the error code a failed lookup does not throw; it counts as no settings.
  std::error_code ec;
  return std::filesystem::exists(
      win::SystemRootPath() / "windows" / dvr::config::kConfigFileName, ec);
}

FirstRunResult Prepare(const FirstRunOptions& options, const std::string& password) {
  // Password and name are checked before anything is written. An empty password has its own
  // result, so that the caller can explain how to supply one.
  if (password.empty()) return FirstRunResult::kNoPassword;
  if (password.size() > kMaxPasswordLength || !dvr::config::IsValidUserName(options.adminName)) {
    return FirstRunResult::kFailed;
  }
  const dvr::config::ConfigFile file;
  std::error_code ec;
  std::filesystem::create_directories(win::DriveRoot('D'), ec);
  // The steps stop at the first failure: without accounts, neither the board settings nor the
  // system section is written.
  if (!WriteAccounts(options, password) || !WriteBoardSettings(options.cameras)) {
    return FirstRunResult::kFailed;
  }
  WriteSystem(file, options.cameras);
  return std::filesystem::exists(file.path()) ? FirstRunResult::kCreated : FirstRunResult::kFailed;
}

}  // namespace

FirstRunResult PrepareSystemFolder(const FirstRunOptions& options, const std::string& password) {
  // Comes before the password check, so a prepared folder gives kReady even with an empty
  // password.
  if (HasSettings()) return FirstRunResult::kReady;
  const FolderUndo undo;
  const FirstRunResult result = Prepare(options, password);
  if (result != FirstRunResult::kCreated) undo.Undo();
  return result;
}

int FirstRunMain(int cameras) {
  FirstRunOptions options;
  options.cameras = cameras;
  // A variable set to an empty string counts as unset, and the default name stays.
  if (const char* name = std::getenv("DVR_ADMIN_USER"); name != nullptr && *name != '\0') {
    options.adminName = name;
  }
  const std::string folder = win::SystemRootPath().string();
  if (HasSettings()) {
    std::cerr << "Recorder: the system folder " << folder
              << " is prepared already (windows/halvane.dat); it stays as it is\n";
    // Running the command again is a success and asks for no password.
    return 0;
  }
  // Checked here as well as in Prepare, so that a bad name gets its own message before the
  // operator has to type a password.
  if (!dvr::config::IsValidUserName(options.adminName)) {
    std::cerr << "Recorder: DVR_ADMIN_USER takes 1 to 10 characters without comma, blank or "
                 "slash; nothing was written\n";
    return 1;
  }
  std::string password;
  if (const char* value = std::getenv("DVR_ADMIN_PASSWORD"); value != nullptr) password = value;
  // An empty variable also leads to the question on the terminal. A password from the environment
  // is not asked for twice.
  if (password.empty()) password = AskPassword();
  // Eleven characters end here with status 1; an empty password passes on and becomes kNoPassword
  // with status 2.
  if (password.size() > kMaxPasswordLength) {
    std::cerr << "Recorder: the administrator's password takes 1 to " << kMaxPasswordLength
              << " characters; nothing was written\n";
    return 1;
  }
  switch (PrepareSystemFolder(options, password)) {
    case FirstRunResult::kReady:
      return 0;
    case FirstRunResult::kCreated:
      std::cerr << "Recorder: created the system folder " << folder << " with " << options.cameras
                << " simulated cameras, the recording drive D: and the administrator \""
                << options.adminName << "\"\n";
      return 0;
    case FirstRunResult::kNoPassword:
      std::cerr << "Recorder: the first run creates the administrator account and needs its\n"
                   "password: set DVR_ADMIN_PASSWORD (1 to 10 characters) or run from a terminal.\n"
                   "  DVR_ADMIN_PASSWORD='...' scripts/run\n";
      return 2;
    case FirstRunResult::kFailed:
      break;
  }
  std::cerr << "Recorder: the system folder " << folder
            << " could not be prepared; nothing was left behind\n";
  return 1;
}

void NoteFolderWithoutSettings() {
  // Writes a notice and nothing else; the folder is not touched here.
  if (HasSettings()) return;
  const std::string folder = win::SystemRootPath().string();
  std::cerr << "Recorder: " << folder << " has no windows/halvane.dat: this run writes the\n"
               "  built-in defaults there (no camera in use, no account, so nobody can log in\n"
               "  to use the Exit button; Ctrl+C stops it). For a usable system folder stop it,\n"
               "  remove " << folder << " and prepare it with\n"
               "  DVR_ADMIN_PASSWORD='...' Recorder --first-run [--cameras 4|16]\n";
}

}  // namespace recorder
