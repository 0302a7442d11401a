/*
 * Runs the recorder from its first check to its exit code. InitInstance loads the skin, then
 * builds the main dialog on its own stack and runs it to its end there, so it returns false on
 * success as well and exitCode_ alone tells the outcome. dialog_ is set only while that dialog
 * lives, which lets a stop request or a crash see whether there is something to close. A crash is
 * logged first and then raises SIGTERM once.
 */
#include "recorder/recorder_app.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/module_folder.h"
#include "platform/facekit/facekit.h"
#include "common/shell/headless.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/system_language.h"
#include "recorder/date_mode.h"
#include "recorder/ui/recorder_dlg.h"

using dvr::CCrashLog;
using dvr::SetCurrentDirToModule;

namespace recorder {

namespace {

constexpr char kCrashText[] = "Unknown Error Happen!\nApplication will be closed.\n";

// The working folder stays at the program's own folder afterwards, for the whole process.
bool LoadSkin() {
  if (!SetCurrentDirToModule()) return false;
  const std::filesystem::path here = std::filesystem::current_path();
  if (facekit::LoadSkin(here / "skin" / "MainSkin.ini", here / "skin" / "MainSkin.bmp") < 1) {
    return false;
  }
  facekit::ItemCount();
  facekit::IsSkinReady();
  return true;
}

// "Recorder: up: 4 cameras in use of 4 channels, recording drive D: (...),
// system folder ...": what a person starting it needs to know.
void PrintUpLine(CRecorderCore& core) {
  int inUse = 0;
  for (int camera = 0; camera < core.channelCount(); ++camera) {
    const dvr::config::tagCAMERA_CONFIG* record = core.config().GetCameraRecord(camera);
    if (record != nullptr && record->use != 0) ++inUse;
  }
  char drive = 0;
  int volume = 0, volumes = 0;
  std::string recording = "no recording drive";
  // A successful call may still leave the drive letter 0, so both are tested before the letter is
  // used.
  if (core.database().GetCurrVolumeDrive(&drive, &volume, &volumes) && drive != 0) {
    recording = std::string("recording drive ") + drive + ": (" + win::DriveRoot(drive).string() + ")";
  }
  std::fprintf(stderr, "Recorder: up%s: %d cameras in use of %d channels, %s, system folder %s\n",
               shell::IsHeadless() ? ", running headless" : "", inUse, core.channelCount(),
               recording.c_str(), win::SystemRoot().c_str());
}

}  // namespace

CRecorderApp::CRecorderApp()
    : CShellApp({.name = "Recorder",
                 .singleInstance = true,
                 .bringForwardTitle = {},
                 .alreadyRunningText = "This application is already executed!"}),
      crashLog_(std::make_unique<CCrashLog>(win::ToNativePath("c:\\err.log"))) {}

CRecorderApp::~CRecorderApp() = default;

bool CRecorderApp::InitInstance() {
  if (!LoadSkin()) {
    win::MessageBox("Resource Error", "Recorder", win::MB_OK | win::MB_ICONSTOP);
    exitCode_ = 1;
    return false;
  }
  dateMode_ = DateModeOfLanguage(win::GetSystemDefaultLangID());
  CRecorderDlg dialog(dateMode_);
  // Set before StartUp, so that a stop request during the start already finds the dialog.
  dialog_ = &dialog;
  if (!dialog.StartUp()) {
    exitCode_ = 1;
  } else if (!dialog.exited()) {  // a stop request may come during the start
    PrintUpLine(dialog.core());
    dialog.exec();
  }
  // Must be cleared before the return, which destroys the dialog.
  dialog_ = nullptr;
  std::fprintf(stderr, exitCode_ == 0 ? "Recorder: stopped\n" : "Recorder: stopped; it could not start\n");
  return false;
}

void CRecorderApp::OnTerminate() {
  // Loaded once, so the pointer tested is the pointer used.
  if (CRecorderDlg* dialog = dialog_.load()) dialog->ExitAndClose(0);
}

void CRecorderApp::OnCrash(std::string_view text) {
  crashLog_->Append(text);
  // A plain write is used because stdio must not be called inside a signal handler; the - 1 leaves
  // out the closing zero byte.
  [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, kCrashText, sizeof kCrashText - 1);
  // The user-exit path, asked for once: the stop signal's handler only
  // notes it for the user-interface thread.
  if (dialog_.load() != nullptr && !crashExitRequested_.exchange(true)) {
    ::kill(::getpid(), SIGTERM);
  }
}

}  // namespace recorder
