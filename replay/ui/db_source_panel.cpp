/*
 * Runs the buttons that exit, minimise or open a backup folder in place of the current source. A
 * press only records the item in pressed_ for painting; the release clears it and acts. A chosen
 * folder reaches the main window only after IsBackupFolder has found the marker file in it.
 */
#include "replay/ui/db_source_panel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>

#include "platform/facekit/facekit.h"
#include "platform/win/text_case.h"
#include "replay/ui/replay_dlg.h"

namespace replay {

namespace fs = std::filesystem;

namespace {

constexpr int kExitPumpMs = 100;

std::optional<fs::path> PickWithDialog(QWidget* owner) {
  const QString folder = QFileDialog::getExistingDirectory(owner, "Select backup folder", QString(),
                                                           QFileDialog::ShowDirsOnly);
  if (folder.isEmpty()) return std::nullopt;
  return fs::path(folder.toStdString());
}

// Holds the replacement picker for the whole process; while it is empty, SelectBackupFolder uses
// the Qt dialog.
BackupFolderPicker& Picker() {
  static BackupFolderPicker picker;
  return picker;
}

}  // namespace

void SetBackupFolderPicker(BackupFolderPicker picker) { Picker() = std::move(picker); }

// Looks at the folder's own entries, not at subfolders, and ignores case in the name. The marker
// must be a regular file, and a folder that cannot be opened gives false instead of throwing.
bool IsBackupFolder(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (win::EqualNoCase(it->path().filename().string(), kBackupMarkerName) && it->is_regular_file(error)) return true;
  }
  return false;
}

bool CDbSourcePanel::SelectBackupFolder() {
  const std::optional<fs::path> chosen = Picker() ? Picker()(owner()) : PickWithDialog(owner());
  if (!chosen) return false;
  std::string text = chosen->string();
  // Drops one trailing separator, so "/media/copy/" becomes "/media/copy", while a lone "/" is
  // kept.
  if (text.size() > 1 && (text.back() == '\\' || text.back() == '/')) text.pop_back();
  const fs::path folder(text);
  if (!IsBackupFolder(folder)) return false;
  return main_.OpenBackupFolder(folder);
}

void CDbSourcePanel::OnPaint(QPainter& painter) {
  // The search tools item is painted here, but OnButtonDown does not take presses on it.
  for (int item : {kItemSearchTools, kItemMinimise, kItemBackupFolder, kItemExit}) {
    facekit::DrawItem(item, painter, item == pressed_ ? facekit::Look::Pressed : facekit::Look::Normal);
  }
}

void CDbSourcePanel::OnButtonDown(QPoint point) {
  for (int item : {kItemExit, kItemMinimise, kItemBackupFolder}) {
    if (!facekit::HitTest(item, point)) continue;
    pressed_ = item;
    if (owner() != nullptr) owner()->update();
    return;
  }
}

void CDbSourcePanel::OnButtonUp(QPoint point) {
  if (pressed_ < 0) return;
  pressed_ = -1;
  if (owner() != nullptr) owner()->update();
  // The release point picks the action, not the pressed item: pressing exit and letting go over
  // empty space does nothing.
  int item = -1;
  for (int candidate : {kItemExit, kItemMinimise, kItemBackupFolder}) {
    if (item < 0 && facekit::HitTest(candidate, point)) item = candidate;
  }
  if (item == kItemExit) {
    // After the stop, events are handled for about 100 ms while the window still exists, and only
    // then does it close. The 10 ms limit on each call lets the loop check the clock again.
    main_.StopPlayback();
    QElapsedTimer pumped;
    pumped.start();
    while (pumped.elapsed() < kExitPumpMs) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    main_.accept();
  } else if (item == kItemMinimise) {
    main_.showMinimized();
  } else if (item == kItemBackupFolder) {
    SelectBackupFolder();
  }
}

}  // namespace replay
