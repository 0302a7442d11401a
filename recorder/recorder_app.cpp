#include "recorder/recorder_app.h"

#include <unistd.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <filesystem>

#include "common/module_folder.h"
#include "platform/facekit/facekit.h"
#include "platform/win/message_box.h"
#include "platform/win/named_mutex.h"
#include "platform/win/paths.h"
#include "recorder/date_mode.h"
#include "recorder/recorder_dlg.h"
#include "recorder/stop_signals.h"

namespace recorder {

namespace {

constexpr char kCrashText[] = "Unknown Error Happen!\nApplication will be closed.\n";

bool IsHeadless() {
  const QString platform = QGuiApplication::platformName();
  return platform == "offscreen" || platform == "minimal";
}

void ShowBoxesOnScreen() {
  win::SetMessageBoxPresenter([](std::string_view text, std::string_view caption,
                                 win::UINT type) -> std::optional<int> {
    const QMessageBox::Icon icon = (type & 0xF0) == win::MB_ICONSTOP      ? QMessageBox::Critical
                                   : (type & 0xF0) == win::MB_ICONWARNING ? QMessageBox::Warning
                                                                          : QMessageBox::Information;
    QMessageBox box(icon, QString::fromUtf8(caption.data(), caption.size()),
                    QString::fromUtf8(text.data(), text.size()), QMessageBox::Ok);
    box.exec();
    return win::IDOK;
  });
}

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

}  // namespace

CRecorderApp::CRecorderApp() {
  crashLog_ = std::make_unique<CCrashLog>(win::ToNativePath("c:\\err.log"));
}

CRecorderApp::~CRecorderApp() { SetCrashClient(nullptr); }

int CRecorderApp::Run(int argc, char** argv) {
  QApplication application(argc, argv);
  const bool headless = IsHeadless();
  if (!headless) ShowBoxesOnScreen();

  if (!win::IsFirstInstance("Recorder")) {
    win::MessageBox("This application is already executed!", "Recorder",
                    win::MB_OK | win::MB_ICONSTOP);
    return 1;
  }
  SetCrashClient(this);
  if (!LoadSkin()) {
    win::MessageBox("Resource Error", "Recorder", win::MB_OK | win::MB_ICONSTOP);
    return 1;
  }
  dateMode_ = DateModeOfLanguage(SystemLanguageId());
  if (headless) {
    std::fprintf(stderr, "Recorder: no display; running headless (system folder %s)\n",
                 win::SystemRoot().c_str());
  }

  CRecorderDlg dialog(dateMode_);
  StopSignals stop([&dialog] { dialog.ExitAndClose(0); });
  if (!dialog.StartUp()) return 1;
  if (dialog.exited()) return 0;  // a stop request during the start
  dialog.exec();
  return 0;
}

void CRecorderApp::OnCrash(std::string_view text) {
  crashLog_->Append(text);
  [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, kCrashText, sizeof kCrashText - 1);
  if (!crashExitRequested_.exchange(true)) StopSignals::RequestStop();
}

}  // namespace recorder
