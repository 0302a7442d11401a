/*
 * Passes WM_COPYDATA messages to the job intake and controls the life of the workers behind it.
 * Create shows the tray icon before it starts them. Closing goes through StopWorkers, which
 * requests the stop, waits for the phone and then the mail thread, and gives the workers up; the
 * destructor repeats the call, which does nothing once workers_ is null.
 */
#include "notifier/notifier_frame.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <thread>

#include "common/config/config_file.h"
#include "common/records/program_records.h"
#include "notifier/notifier_settings.h"
#include "notifier/notifier_workers.h"

namespace notifier {

namespace {

// A bell-coloured dot while running, grey while closing.
QColor TrayColour(int id) {
  return id == CNotifierMainFrame::kIconRunning ? QColor(230, 170, 30) : QColor(140, 140, 140);
}

// Waits for the flag up to `limitMs`, serving messages meanwhile.
template <typename Done>
void WaitServing(Done done, int limitMs) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < limitMs) {
    // Events handled here can re-enter OnMessage and closeEvent, so closing_ must be set before a
    // close starts to wait. The short sleep keeps the loop from spinning.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

CNotifierMainFrame::CNotifierMainFrame()
    : CHiddenFrame(dvr::records::kNotifierTitle),
      workers_(std::make_shared<CNotifierWorkers>(LoadSmtpOptions(dvr::config::ConfigFile()))) {}

CNotifierMainFrame::~CNotifierMainFrame() { StopWorkers(); }

bool CNotifierMainFrame::Create() {
  if (!IsRegistered()) return false;
  ShowTrayWithExit();
  SetTray(kIconRunning, "Running ...");
  workers_->Start();
  return true;
}

void CNotifierMainFrame::SetTray(int icon, const std::string& tip) {
  SetTrayState(DotIcon(TrayColour(icon)), QString::fromStdString(tip));
}

win::LRESULT CNotifierMainFrame::OnMessage(const win::Message& message) {
  if (message.message == win::WM_COPYDATA) {
    // This test comes before workers_ is used, because the pointer is null once the stop has
    // finished. Jobs arriving during the wait are discarded.
    if (closing_) return 0;
    const CJobIntake::Result result = workers_->intake().Take(message);
    if (result == CJobIntake::Result::NotFromRecorder)
      std::fprintf(stderr, "Notifier: a job from \"%s\" (pid %d) ignored: only the recorder's are taken\n",
                   message.sender.c_str(), static_cast<int>(message.senderPid));
    else if (result == CJobIntake::Result::QueueFull)
      std::fprintf(stderr, "Notifier: a job dropped: the queue is full\n");
    // The sender gets 0 whatever became of the job.
    return 0;
  }
  return CHiddenFrame::OnMessage(message);
}

void CNotifierMainFrame::closeEvent(QCloseEvent* event) {
  // A second close during the wait skips the shutdown and goes straight to the base class.
  if (!closing_) {
    closing_ = true;
    SetTray(kIconClosing, "Closing ...");
    StopWorkers();
  }
  CHiddenFrame::closeEvent(event);
}

void CNotifierMainFrame::StopWorkers() {
  if (!workers_) return;
  workers_->RequestStop();
  // Both threads have been told to stop, so the mail thread also winds down during the phone wait.
  // Together the limits allow 300 + 10 = 310 s.
  WaitServing([this] { return workers_->PhoneDone(); }, kPhoneJoinMs);
  WaitServing([this] { return workers_->MailDone(); }, kMailJoinMs);
  // A thread still running is detached and holds its own reference, so the reset below does not
  // destroy the object under it.
  workers_->Release();
  workers_.reset();
}

}  // namespace notifier
