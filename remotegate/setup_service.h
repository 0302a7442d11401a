#pragma once
// What the remote setup clients may fetch and install: halvane.dat and the
// user table. One lock holds for the whole handling of a request, whichever
// setup connection sent it. Secrets stay on the server: the copy handed out
// has the e-mail account, RasPwd and LOGPW blank, an installed file keeps
// them where the upload leaves them blank and stores new ones protected, and
// the user table travels with empty passwords. Every install is logged with
// the peer's address; the user changes go to the change log
// ("c:\SettingLog.dat").

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "remotegate/recorder_link.h"

namespace rgate {

class CSetupService {
 public:
  static constexpr size_t kMaxConfigBytes = 256 * 1024;
  static constexpr int kBackups = 3;

  // `changeLog` is the change log's path (Windows-style or native).
  CSetupService(std::filesystem::path configFile, const CRecorderLink& recorder,
                std::string changeLog = "C:\\SettingLog.dat");

  // "CC": the installed file with its secrets blank; nullopt when it is
  // missing or empty.
  std::optional<std::string> GetConfig();
  // "AA": installs the file (atomically, the old one kept as the newest of
  // kBackups backups) and tells the recorder to save its layout and restart
  // capture. False, nothing changed, for a file the reader would not take
  // (not text, or without section System) or one that cannot be written.
  bool PutConfig(std::string_view bytes, const std::string& peer);
  // "DD": the user file of the stored accounts, passwords empty; nullopt
  // when the store holds fewer accounts than its count says.
  std::optional<std::string> ExportUsers();
  // "EE": installs the user table and logs its changes; the recorder is
  // asked to log in again whatever came of it. False when refused or not
  // written.
  bool ImportUsers(std::string_view bytes, const std::string& peer);

 private:
  bool InstallConfig(const std::string& text, const std::string& peer);
  void RotateBackups();
  bool ImportLocked(std::string_view bytes, const std::string& peer);

  std::filesystem::path configFile_;
  const CRecorderLink& recorder_;
  std::string changeLog_;
  std::mutex mutex_;
};

}  // namespace rgate
