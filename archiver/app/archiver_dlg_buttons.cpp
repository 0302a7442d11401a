// The main window's buttons besides the jobs.
#include <QDesktopServices>
#include <QFileDialog>
#include <QUrl>
#include <cstdio>

#include "archiver/app/archiver_dlg.h"
#include "archiver/app/period_dlg.h"
#include "archiver/app/size_estimate.h"
#include "archiver/app/tree_selection.h"
#include "archiver/auto_start.h"
#include "archiver/backup_settings.h"
#include "archiver/volume_groups.h"
#include "common/discbinding/disc_writer_library.h"
#include "platform/facekit/skin_access.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/profile.h"
#include "platform/win/systime.h"

namespace archiver {
namespace {

// These numbers must match the text numbers of the skin.
enum SkinText : int {
  kTextOtherMode = 25, kTextEstimate = 26, kTextEstimateTotal = 27, kTextBrowserFailed = 28,
  kTextNoDiscWriter = 30, kTextEstimateFolders = 31, kTextEstimateLimit = 32, kTextExitQuestion = 3,
};

void Tell(int text, win::UINT icon = 0) { win::MessageBox(facekit::GetSkinText(text), "Backup", win::MB_OK | icon); }

}  // namespace

void CArchiverDlg::OnHide() { hide(); }

void CArchiverDlg::OnOpenLog() { QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(status_->log().path()))); }

void CArchiverDlg::OnBrowser() {
  const std::filesystem::path folder = win::ProgramFolder();
  if (!win::StartProcess(std::vector<std::string>{(folder / "ArchiveBrowser.exe").string()}, folder))
    Tell(kTextBrowserFailed, win::MB_ICONSTOP);
}

// RequestExit tests for a running job after the answer, so a job that began while the question
// stood still keeps the program up.
void CArchiverDlg::OnExit() {
  if (win::MessageBox(facekit::GetSkinText(kTextExitQuestion), "Kopia", win::MB_YESNO | win::MB_ICONQUESTION) ==
      win::IDYES)
    RequestExit();
}

void CArchiverDlg::OnDefaultPath() {
  const std::string path = target_.text().toStdString();
  char question[512];
  // The question is cut to 511 bytes to fit its buffer; the path that is saved stays whole.
  std::snprintf(question, sizeof question,
                "Ustawić (%s) jako domyślną lokalizację kopii ?                        ", path.c_str());
  if (win::MessageBox(question, "", win::MB_YESNO) == win::IDYES) CBackupSettings().SaveLastBackupPath(path);
}

void CArchiverDlg::OnBrowse() {
  const QString chosen = QFileDialog::getExistingDirectory(this, "Choose Directory.");
  if (!chosen.isEmpty()) target_.setText(QString::fromStdString(win::ToWindowsPath(chosen.toStdString())));
}

void CArchiverDlg::OnReload() {
  // Fast mode reloads through LoadFromVolumes, where StartUp and OnFast fill the same view through
  // LoadFromIndexes(true).
  if (button(kIdFast).isChecked()) {
    tree_->LoadFromVolumes();
    fastMode_ = true;
  } else {
    tree_->LoadFromIndexes(false);
  }
}

void CArchiverDlg::OnPeriod() {
  if (fastMode_) {
    Tell(kTextOtherMode);
    return;
  }
  const SYSTEMTIME today = win::GetLocalTime();
  CPeriodDlg dialog(this, today.wYear, today.wMonth, today.wDay);
  // A supplied period function works on the same dialog object that exec would run, so Selection
  // reads the answer alike in both cases.
  const bool accepted = options_.period ? options_.period(dialog) : dialog.exec() == QDialog::Accepted;
  if (!accepted) return;
  tagPERIOD_POINT from, to;
  dialog.Selection(from, to);
  tree_->SelectByPeriod(from, to);
}

void CArchiverDlg::OnFast() {
  // A click on the radio button that is already chosen also arrives here and must not rebuild the
  // tree.
  if (fastMode_) return;
  tree_->LoadFromIndexes(true);
  fastMode_ = true;
}

void CArchiverDlg::OnPrecise() {
  if (!fastMode_) return;
  tree_->LoadFromIndexes(false);
  fastMode_ = false;
  // Precise mode begins without a limit. setChecked does not run OnWhole, so the flag and the edit
  // are put back by hand; the user may choose a limit again afterwards.
  button(kIdWhole).setChecked(true);
  button(kIdLimit).setChecked(false);
  limitOption_ = false;
  limit_.setEnabled(false);
}

// The jobs and the estimate read limitOption_, not the radio button, so the flag has to change
// together with the edit.
void CArchiverDlg::OnWhole() {
  limitOption_ = false;
  limit_.setEnabled(false);
}

void CArchiverDlg::OnLimit() {
  limitOption_ = true;
  limit_.setEnabled(true);
}

void CArchiverDlg::OnAutoStart() {
  const bool on = button(kIdAutoStart).isChecked();
  CBackupSettings settings;
  // A missing AllUser counts as 1, which selects the system-wide autostart folder.
  const int allUser = win::GetPrivateProfileInt("SYSTEM", "AllUser", 1, settings.file());
  if (!SetAutoStart(on, std::filesystem::read_symlink("/proc/self/exe"), allUser, options_.systemAutoStart))
    std::fprintf(stderr, "Archiver: the autostart entry could not be %s\n", on ? "written" : "removed");
  settings.SaveAutoStart(on ? 1 : 0);
}

void CArchiverDlg::OnBurnCheck() {
  // Unticking needs no test, and a supplied burn function needs no disc writer.
  if (!button(kIdBurnCheck).isChecked() || options_.burn) return;
  dvr::DiscWriterLibrary writer;
  // Zero from IsWindowsXP counts as no usable writer, the same test OnBurn makes. Taking the tick
  // back with setChecked does not call this handler again.
  if (!writer.loaded() || writer.IsWindowsXP() == 0) {
    Tell(kTextNoDiscWriter);
    button(kIdBurnCheck).setChecked(false);
  }
}

// CDBURN_XP_USE chooses the way: any value but 0, or none at all, opens the disc writer library
// without a file list, and 0 starts the program named in CDBURN, cut to 254 characters. An empty
// CDBURN starts nothing.
void CArchiverDlg::OnBurn() {
  CBackupSettings settings;
  if (win::GetPrivateProfileInt("SYSTEM", "CDBURN_XP_USE", 1, settings.file()) != 0) {
    dvr::DiscWriterLibrary writer;
    if (!writer.loaded() || writer.IsWindowsXP() == 0) return;
    writer.Init(this);
    writer.Show();
    writer.Uninit();
    return;
  }
  // CDBURN is trusted configuration: the program it names starts as a path
  // of its own, without a shell.
  const std::string command = win::GetPrivateProfileString("SYSTEM", "CDBURN", "", settings.file()).substr(0, 254);
  if (!command.empty()) win::StartProcess(std::string_view(command));
}

void CArchiverDlg::OnSizeEstimate() {
  if (!fastMode_) {
    Tell(kTextOtherMode);
    return;
  }
  // Text that is no number gives 0. The maximum is taken before the conversion, as a negative
  // number would turn into a huge unsigned limit.
  const uint64_t limit = uint64_t(std::max(0, limit_.text().toInt()));
  std::vector<std::string> volumes, days;
  tree_->model().GetSelectedVolumes(volumes, days);
  // The estimate comes from the numbers of ticked volumes and days; no file is measured. An empty
  // text means there is nothing to show.
  const std::string text = SizeEstimateMessage(
      {facekit::GetSkinText(kTextEstimate), facekit::GetSkinText(kTextEstimateTotal),
       facekit::GetSkinText(kTextEstimateFolders), facekit::GetSkinText(kTextEstimateLimit)},
      SizeCountMB(volumes.size(), days.size()), limitOption_, limit);
  if (!text.empty()) win::MessageBox(text, "Backup", win::MB_OK | win::MB_ICONINFORMATION | win::MB_TOPMOST);
}

}  // namespace archiver
