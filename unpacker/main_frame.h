#pragma once
// CMainFrame: the extractor's hidden frame, titled "Unpacker". Its creation
// unpacks the package behind the program (its own file) into a private
// folder and starts the packaged player on the packaged video, the folder
// as the player's working folder. Then it waits hidden: when the player has
// ended, or when a close message came and the player has ended, the folder
// is deleted and the program ends. Command 32771 deletes the folder at once.
//
// A package that fails any check of the reader, or a player that does not
// start, leaves nothing behind: the folder is deleted, nothing is started,
// and the reason goes to the log (standard error) and a message box.
// Everything runs on the user-interface thread.

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/shell/hidden_frame.h"

namespace skinctl {
class CSplashScreenEx;
}

namespace unpacker {

struct FrameOptions {
  std::string runtimeFolder;       // $XDG_RUNTIME_DIR as the program started
  std::filesystem::path package;   // empty: the program's own file
};

class CMainFrame : public shell::CHiddenFrame {
 public:
  static constexpr win::UINT kPlayerTimer = 1;
  static constexpr win::UINT kPlayerPollMs = 100;

  explicit CMainFrame(FrameOptions options);
  // Deletes a work folder still there (an end by a signal).
  ~CMainFrame() override;

  // The frame's creation: true when the package was unpacked and its
  // player started. The splash (may be null) shows the steps.
  bool Create(skinctl::CSplashScreenEx* splash);

  const std::filesystem::path& workFolder() const { return workFolder_; }

 protected:
  win::LRESULT OnMessage(const win::Message& message) override;
  void OnTimer(win::UINT id) override;

 private:
  bool ExtractAndLaunch();
  // The extraction failed or nothing could start: says why and cleans up.
  bool Refuse(const std::string& why);
  void OnClose();
  void DeleteWorkFolder();
  void End();
  static int ExtractProgress(int event, const void* pointer, void* user);

  FrameOptions options_;
  bool extracted_ = false;
  std::filesystem::path workFolder_;
  std::string videoName_;
  std::optional<pid_t> player_;
  bool closeAsked_ = false;
};

}  // namespace unpacker
