// Windows of the shell inside one process, under the offscreen platform.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "common/worker_thread.h"
#include "common/shell/headless.h"
#include "common/shell/hidden_frame.h"
#include "common/shell/message_box_presenter.h"
#include "common/shell/pump.h"
#include "common/shell/window_endpoint.h"
#include "common/shell/window_timers.h"
#include "platform/win/message_box.h"
#include "platform/win/tests/temp_root.h"

using dvr::WaitForThreadPumping;
using dvr::WorkerThread;

namespace {

class ShellWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "shell_window_test";
    static char* argv[] = {name, nullptr};
    shell::ChooseHeadlessPlatformWhenNoDisplay();
    static QApplication* app = new QApplication(argc, argv);  // lives to the end of the run
    (void)app;
  }

  // Runs the event loop until `done` or 5 s have passed.
  static bool RunUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      if (done()) loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
  }

  TempRoot root;
};

class CountingFrame : public shell::CHiddenFrame {
 public:
  CountingFrame() : CHiddenFrame("Notifier") {}
  std::atomic<int> ticks = 0;
  std::vector<win::ULONG_PTR> records;

 protected:
  win::LRESULT OnMessage(const win::Message& m) override {
    if (m.message != win::WM_COPYDATA) return CHiddenFrame::OnMessage(m);
    records.push_back(m.dwData);
    return static_cast<win::LRESULT>(m.data.size());
  }
  void OnTimer(win::UINT id) override {
    if (id == 77 && ++ticks == 3) KillTimer(77);
  }
};

}  // namespace

TEST_F(ShellWindow, OffscreenMessageBoxReturnsAtOnceAndLogsItsText) {
  shell::InstallMessageBoxPresenter();
  EXPECT_TRUE(shell::IsHeadless());
  testing::internal::CaptureStderr();
  int answer = win::MessageBox("Resource Error", "Recorder", win::MB_OK | win::MB_ICONSTOP);
  std::string logged = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, win::IDOK);
  EXPECT_NE(logged.find("Resource Error"), std::string::npos) << logged;
  win::SetMessageBoxPresenter({});
}

TEST_F(ShellWindow, TimersTickByNumberUntilKilled) {
  QObject owner;
  std::map<win::UINT, int> ticks;
  shell::WindowTimers timers(&owner, [&](win::UINT id) {
    if (++ticks[id] == 3) timers.KillTimer(id);  // from inside its own tick
  });
  EXPECT_EQ(timers.SetTimer(151, 500), 151u);
  EXPECT_EQ(timers.SetTimer(151, 0), 151u);  // restarted with the shortest period
  timers.SetTimer(998, 1);
  EXPECT_TRUE(RunUntil([&] { return ticks[151] == 3 && ticks[998] == 3; }));
  EXPECT_FALSE(timers.IsRunning(151));
  EXPECT_FALSE(timers.KillTimer(151));
  QEventLoop settle;  // a killed timer stays quiet
  QTimer::singleShot(30, &settle, &QEventLoop::quit);
  settle.exec();
  EXPECT_EQ(ticks[151], 3);
  EXPECT_EQ(ticks[998], 3);
}

TEST_F(ShellWindow, AHeldTimerStaysSetWithoutTickingUntilResumed) {
  QObject owner;
  int ticks = 0;
  shell::WindowTimers timers(&owner, [&](win::UINT) { ++ticks; });
  EXPECT_FALSE(timers.HoldTimer(5));  // not set
  EXPECT_FALSE(timers.ResumeTimer(5));
  timers.SetTimer(5, 10);
  EXPECT_TRUE(timers.HoldTimer(5));
  QEventLoop settle;
  QTimer::singleShot(60, &settle, &QEventLoop::quit);
  settle.exec();
  EXPECT_EQ(ticks, 0);
  EXPECT_TRUE(timers.IsRunning(5));
  EXPECT_TRUE(timers.ResumeTimer(5));
  EXPECT_TRUE(RunUntil([&] { return ticks >= 2; }));
  // Killed while held, it is no longer set and resumes nothing.
  EXPECT_TRUE(timers.HoldTimer(5));
  EXPECT_TRUE(timers.KillTimer(5));
  EXPECT_FALSE(timers.IsRunning(5));
  EXPECT_FALSE(timers.ResumeTimer(5));
  // Set again after a kill, it ticks with its new period.
  const int before = ticks;
  timers.SetTimer(5, 1);
  EXPECT_TRUE(RunUntil([&] { return ticks >= before + 3; }));
}

// Runs the event loop for `ms` with nothing else of its own to wake it.
void RunIdle(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST_F(ShellWindow, ALateTimerTicksInAWakeAfterItsTimeAndKeepsItsPeriod) {
  using Clock = std::chrono::steady_clock;
  QObject owner;
  std::vector<Clock::duration> ticks;
  Clock::time_point set;
  shell::WindowTimers timers(&owner, [&](win::UINT) { ticks.push_back(Clock::now() - set); });
  const auto ms = [](Clock::duration d) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  };

  // Nothing else wakes the thread: each tick comes at its latest, and the
  // ticks still come a period apart on average (not a period and the
  // lateness, 160 ms).
  set = Clock::now();
  timers.SetTimer(9, 100, 60);
  RunIdle(1030);
  ASSERT_GE(ticks.size(), 5u);
  EXPECT_GE(ms(ticks.front()), 100);  // never before its time
  const int64_t spacing = ms(ticks.back() - ticks.front()) / int64_t(ticks.size() - 1);
  EXPECT_GE(spacing, 95);
  EXPECT_LE(spacing, 135);

  // A wake before its time leaves it; the first wake after its time ticks
  // it at once, long before its latest (380 ms).
  ticks.clear();
  set = Clock::now();
  timers.SetTimer(9, 200, 180);
  Clock::duration woken{};
  QTimer::singleShot(120, Qt::PreciseTimer, &owner, [&] { EXPECT_TRUE(ticks.empty()); });
  QTimer::singleShot(230, Qt::PreciseTimer, &owner, [&] { woken = Clock::now() - set; });
  RunIdle(370);
  ASSERT_EQ(ticks.size(), 1u) << "woken at " << ms(woken) << " ms";
  EXPECT_GE(ms(ticks[0]), ms(woken));
  EXPECT_LT(ms(ticks[0] - woken), 50) << "woken at " << ms(woken) << " ms";

  // Held, it wakes nobody however often the thread wakes; resumed, it
  // ticks again; killed, it is gone.
  EXPECT_TRUE(timers.HoldTimer(9));
  const size_t before = ticks.size();
  QTimer busy;  // a wake every millisecond
  busy.start(1);
  RunIdle(300);
  busy.stop();
  EXPECT_EQ(ticks.size(), before);
  EXPECT_TRUE(timers.ResumeTimer(9));
  EXPECT_TRUE(RunUntil([&] { return ticks.size() > before; }));
  EXPECT_TRUE(timers.KillTimer(9));
  EXPECT_FALSE(timers.IsRunning(9));
}

class RecorderDialog : public shell::CShellDialog {
 public:
  RecorderDialog() : shell::CShellDialog("DVR") {}
  std::vector<win::ULONG_PTR> records;

 protected:
  win::LRESULT OnMessage(const win::Message& m) override {
    if (m.message != win::WM_COPYDATA) return shell::CShellDialog::OnMessage(m);
    records.push_back(m.dwData);
    return 1;
  }
};

TEST_F(ShellWindow, DialogTitleIsAnEndpointAndCloseEndsTheModalLoop) {
  RecorderDialog dialog;
  ASSERT_TRUE(dialog.IsRegistered());
  EXPECT_EQ(dialog.windowTitle(), "DVR");

  win::SendReply record, close;
  std::thread other([&] {  // both wait for the dialog's loop to serve them
    record = win::SendCopyData("Dvr", 11, {});
    close = win::SendMessage("Dvr", win::WM_CLOSE, 0, 0);
  });
  QTimer::singleShot(5000, &dialog, &QDialog::accept);  // a hang ends as accepted
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
  other.join();
  EXPECT_EQ(dialog.records, std::vector<win::ULONG_PTR>{11});
  EXPECT_EQ(record.result, 1);
  EXPECT_TRUE(close.ok());
}

TEST_F(ShellWindow, HiddenFrameServesMessagesTimersAndEndsOnClose) {
  CountingFrame frame;
  ASSERT_TRUE(frame.IsRegistered());
  EXPECT_FALSE(frame.isVisible());
  EXPECT_EQ(frame.trayIcon(), nullptr);  // no tray when headless
  frame.SetTimer(77, 1);

  win::SendReply mail;
  std::thread recorder([&] {
    std::array<std::byte, 1092> job{};
    mail = win::SendCopyData("notifier", 1, job);
    for (int i = 0; i < 500 && frame.ticks < 3; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    win::PostMessage("Notifier", win::WM_CLOSE, 0, 0);
  });
  QTimer::singleShot(5000, qApp, &QCoreApplication::quit);
  qApp->exec();  // ends with the frame's close
  recorder.join();
  EXPECT_EQ(mail.result, 1092);
  EXPECT_EQ(frame.records, std::vector<win::ULONG_PTR>{1});
  EXPECT_EQ(frame.ticks, 3);
}

TEST_F(ShellWindow, WaitForThreadPumpingServesTheWindowWhileItWaits) {
  QWidget window;
  int served = 0;
  shell::WindowEndpoint endpoint(&window, "RemoteGate", [&](const win::Message&) {
    return static_cast<win::LRESULT>(++served);
  });
  // The worker ends only once the window has answered it.
  WorkerThread worker([] { win::SendMessage("RemoteGate", 0x7E9, 0, 1); });
  EXPECT_TRUE(WaitForThreadPumping(&worker, 5000, shell::PumpMessages));
  EXPECT_EQ(served, 1);
}
