#pragma once
// CDbSourcePanel: the main window's exit (skin item 3), minimise (85) and
// backup-folder (87) buttons. A backup folder is a folder holding
// "DVR_VOLUME_INFO.DAT"; once chosen it becomes the database the window
// plays.

#include <filesystem>
#include <functional>
#include <optional>

#include "replay/ui/skin_panel.h"

namespace replay {

class CReplayDlg;

enum DbSourceItem : int { kItemExit = 3, kItemSearchTools = 78, kItemMinimise = 85, kItemBackupFolder = 87 };

inline constexpr char kBackupMarkerName[] = "DVR_VOLUME_INFO.DAT";

// The folder picker ("Select backup folder"); tests put their own in.
using BackupFolderPicker = std::function<std::optional<std::filesystem::path>(QWidget* owner)>;
void SetBackupFolderPicker(BackupFolderPicker picker);

// Whether a folder holds the marker file (its name in any letter case).
bool IsBackupFolder(const std::filesystem::path& folder);

class CDbSourcePanel : public CSkinPanel {
 public:
  explicit CDbSourcePanel(CReplayDlg& main) : main_(main) {}

  // Asks for a folder and opens it; false when none was chosen, it is no
  // backup folder, or it did not open.
  bool SelectBackupFolder();
  int pressed() const { return pressed_; }

  void OnPaint(QPainter& painter) override;
  void OnButtonDown(QPoint point) override;
  void OnButtonUp(QPoint point) override;

 private:
  CReplayDlg& main_;
  int pressed_ = -1;
};

}  // namespace replay
