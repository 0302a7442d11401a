// A single-instance program with a main window titled "ShellTest" that
// stays hidden until brought forward. Message WM_USER + 1 answers 1 while
// the window is visible; SIGTERM and WM_CLOSE end it with exit code 0.
// Started with "crash", it faults in InitInstance instead.

#include <QCoreApplication>
#include <QWidget>
#include <memory>

#include "common/shell/shell_app.h"
#include "common/shell/shell_window.h"

namespace {

class CTestWindow : public shell::CShellWindow<QWidget> {
 public:
  CTestWindow() : CShellWindow("ShellTest") {}

 protected:
  win::LRESULT OnMessage(const win::Message& m) override {
    if (m.message == win::WM_USER + 1) return isVisible() ? 1 : 0;
    if (m.message == win::WM_CLOSE) QCoreApplication::quit();
    return 0;
  }
};

class CShellTestApp : public shell::CShellApp {
 public:
  CShellTestApp()
      : CShellApp({.name = "shell_test_program",
                   .singleInstance = true,
                   .bringForwardTitle = "ShellTest",
                   .alreadyRunningText = "This application is already executed!"}) {}

 protected:
  bool InitInstance() override {
    if (QCoreApplication::arguments().contains("crash")) {
      volatile int* nowhere = nullptr;
      *nowhere = 1;
    }
    window_ = std::make_unique<CTestWindow>();
    return window_->IsRegistered();
  }
  int ExitInstance() override {
    window_.reset();
    return 0;
  }

 private:
  std::unique_ptr<CTestWindow> window_;
};

}  // namespace

int main(int argc, char** argv) {
  CShellTestApp app;
  return app.Run(argc, argv);
}
