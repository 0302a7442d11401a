/*
 * Carries a program from start to exit code. The environment is prepared before QApplication reads
 * it, the instance check comes before the crash client and signal handlers are installed, and what
 * depends on Qt is undone before the application object leaves Run. Stop signals travel through a
 * pipe, so that OnTerminate runs as ordinary event-loop code.
 */
#include "common/shell/shell_app.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include <QApplication>
#include <QSocketNotifier>

#include "common/shell/headless.h"
#include "common/shell/message_box_presenter.h"
#include "common/shell/runtime_folder.h"
#include "common/shell/window_endpoint.h"
#include "platform/win/message_box.h"
#include "platform/win/named_mutex.h"
#include "platform/win/paths.h"
#include "platform/win/private_files.h"
#include "platform/win/winmsg.h"

using dvr::SetCrashClient;

namespace shell {
namespace {

// Global because a signal handler receives no object pointer; -1 means not yet created. Once made,
// the pipe is reused by later Stop objects.
int g_stopPipe[2] = {-1, -1};

void OnStopSignal(int) {
  const char byte = 's';
  // write is async-signal-safe. The pipe is non-blocking, so a full one drops the byte instead of
  // hanging the handler, and the bytes already waiting still wake the loop.
  [[maybe_unused]] auto n = ::write(g_stopPipe[1], &byte, 1);
}

}  // namespace

// SIGTERM and SIGINT, turned into an event of the user-interface thread.
struct CShellApp::Stop {
  std::unique_ptr<QSocketNotifier> notifier;

  explicit Stop(CShellApp* app) {
    if (g_stopPipe[0] < 0 && ::pipe2(g_stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    notifier = std::make_unique<QSocketNotifier>(g_stopPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [app] {
      char bytes[16];
      // Emptied until read fails, else the notifier would fire again; signals that arrive close
      // together may therefore share one OnTerminate call.
      while (::read(g_stopPipe[0], bytes, sizeof bytes) > 0) {
      }
      app->OnTerminate();
    });
  }
  ~Stop() {
    // From here on a second signal ends the process at once, as nothing will read the pipe.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
  }
};

CShellApp::CShellApp(AppTraits traits) : traits_(std::move(traits)) {}

CShellApp::~CShellApp() {
  // A second copy never registered itself, so it has nothing to clear.
  if (crashClientSet_) SetCrashClient(nullptr);
}

int CShellApp::Run(int argc, char** argv) {
  win::UsePrivateFileMode();
  ChooseHeadlessPlatformWhenNoDisplay();
  ChooseRuntimeFolderWhenUnset();
  QApplication app(argc, argv);
  InstallMessageBoxPresenter();

  if (traits_.singleInstance && !win::IsFirstInstance(traits_.name)) {
    if (!traits_.bringForwardTitle.empty())
      win::PostMessage(traits_.bringForwardTitle, WM_SHELL_BRING_FORWARD, 0, 0);
    if (!traits_.alreadyRunningText.empty())
      win::MessageBox(traits_.alreadyRunningText, traits_.name, win::MB_OK | win::MB_ICONSTOP);
    else
      std::fprintf(stderr, "%s: another copy is running on the system folder %s; this one ends\n",
                   traits_.name.c_str(), win::SystemRoot().c_str());
    win::SetMessageBoxPresenter({});
    return kExitAlreadyRunning;
  }
  SetCrashClient(this);
  crashClientSet_ = true;
  stop_ = std::make_unique<Stop>(this);

  if (InitInstance()) app.exec();
  // Runs even when InitInstance returned false, so overrides must cope with a partly finished
  // start.
  int code = ExitInstance();
  // The socket notifier must be destroyed while the local QApplication still exists.
  stop_.reset();
  win::SetMessageBoxPresenter({});
  return code;
}

void CShellApp::OnTerminate() { QCoreApplication::exit(0); }

void CShellApp::OnCrash(std::string_view text) {
  [[maybe_unused]] auto n = ::write(STDERR_FILENO, text.data(), text.size());
  n = ::write(STDERR_FILENO, "\n", 1);
}

}  // namespace shell
