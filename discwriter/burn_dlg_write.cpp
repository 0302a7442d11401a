// CBurnDlg: the write button's checks and the burn job on its worker thread,
// whose reports reach the status line and the bar on the UI thread.
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>

#include "discwriter/burn_dlg.h"
#include "platform/disc/write_check.h"
#include "platform/win/message_box.h"

namespace {

constexpr const char* kCaption = "Orvane CD BURNING TOOL";

void Message(std::string_view text) { win::MessageBox(text, kCaption, win::MB_OK); }

}  // namespace

void CBurnDlg::OnWriteCD() {
  // A second press during a burn is ignored; StartBurn sets the flag and BurnEnded clears it.
  if (burning_) return;
  using disc::WriteCheck;
  const WriteCheck check =
      disc::CheckWrite(free_, total_, TickedPaths(), cdFolder_->text().toStdString());
  switch (check) {
    case WriteCheck::kReady:
      break;
    case WriteCheck::kNotEnoughSpace:
      Message(disc::WriteCheckMessage(check));
      return;
    case WriteCheck::kNothingTicked:
      EnableControls(true);
      return;
    default:
      Message(disc::WriteCheckMessage(check));
      EnableControls(true);
      return;
  }
  if (win::MessageBox("Do you want to write CD ?", kCaption, win::MB_YESNO) == win::IDYES)
    StartBurn();
}

void CBurnDlg::StartBurn() {
  // The widgets are read here, on the UI thread, so the worker gets its own copy of the ticked
  // paths and the folder.
  disc::BurnRequest request{recorders_->currentIndex(), TickedPaths(),
                            cdFolder_->text().toStdString()};
  EnableControls(false);
  burning_ = true;
  // Assigning to a std::thread that is still joinable ends the program, so an earlier job is
  // joined first.
  if (job_.joinable()) job_.join();
  job_ = std::thread([this, request = std::move(request)] {
    // The worker must not touch widgets, so each report is posted to the dialog's thread as a
    // queued call.
    const disc::BurnOutcome outcome =
        disc::RunBurnJob(master_, request, [this](int code, int n, int total) {
          QMetaObject::invokeMethod(
              this, [this, code, n, total] { ShowStatus(code, n, total); }, Qt::QueuedConnection);
        });
    // Queued calls to one object run in posting order, so this follows the reports the job has
    // posted.
    QMetaObject::invokeMethod(
        this, [this, outcome] { BurnEnded(outcome); }, Qt::QueuedConnection);
  });
}

void CBurnDlg::ShowStatus(int code, int n, int total) {
  // A step may carry a position, a text or both; what it lacks leaves its widget unchanged.
  for (const disc::StatusStep& step : disc::ShowStatus(code, n, total)) {
    if (step.position) progress_->setValue(*step.position);
    if (step.text) status_->setText(QString::fromStdString(*step.text));
  }
}

void CBurnDlg::BurnEnded(disc::BurnOutcome outcome) {
  if (job_.joinable()) job_.join();
  burning_ = false;
  if (outcome == disc::BurnOutcome::kNoStorage) Message(disc::kNoStorageMessage);
  EnableControls(true);
}
