// The program Journal as a user starts it: one copy on a system folder (a
// second start ends at once while the first waits at its login); and the
// window's About box, modal on F1.
#include <gtest/gtest.h>

#include <QAction>
#include <QMessageBox>
#include <QTimer>

#include <chrono>
#include <csignal>
#include <thread>

#include "common/shell/tests/qt_test_app.h"
#include "journal/main_frame.h"
#include "platform/win/paths.h"
#include "platform/win/tests/temp_root.h"
#include "tools/dvrrecord/child_process.h"

namespace journal {
namespace {

namespace fs = std::filesystem;
using shell::testing::TestBin;

// Runs Journal as a child process to check the single-copy rule, and opens the window inside the
// test itself for the About box. The first copy gets time to create its owner file before the
// second is started, since the two would otherwise race for it; a signal ends the first
// afterwards.
TEST(JournalProgram, ASecondCopyEndsAtOnce) {
  TempRoot root("journal-program");
  recording_run::ChildProcess first(TestBin() / "Journal", root.path() / "first.txt", {},
                                    {"QT_QPA_PLATFORM=offscreen"});
  ASSERT_TRUE(first.started());
  const fs::path mutex = win::RunDirectory() / "Journal.owner";
  // Waits at most 500 times 20 ms, 10 seconds, and goes on as soon as the file is there.
  for (int i = 0; i < 500 && !fs::exists(mutex); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(mutex)) << first.Errors();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  const auto second = recording_run::RunProgram(TestBin() / "Journal", {}, {"QT_QPA_PLATFORM=offscreen"});
  EXPECT_EQ(second.status, 1) << second.output;
  EXPECT_NE(second.output.find("another copy is running"), std::string::npos) << second.output;
  // A time of 0 asks without waiting, so no result means the copy is still running.
  EXPECT_FALSE(first.Wait(0)) << "the first copy still waits at its login";
  first.Signal(SIGTERM);
  EXPECT_TRUE(first.Wait(10000));
}

TEST(JournalWindow, F1ShowsTheAboutBoxModally) {
  TempRoot root("journal-about");
  shell::testing::App();
  CJournalDoc doc(CSkinFile(root.path(), kLogMode), AccessText(std::nullopt));
  CMainFrame frame(doc, {}, root.path());
  QAction* about = nullptr;
  for (QAction* action : frame.actions())
    if (action->shortcut() == QKeySequence(Qt::Key_F1)) about = action;
  ASSERT_NE(about, nullptr);
  QString title, text;
  // Has to be set before the trigger, which does not return until the modal box is closed: the
  // timer fires inside the box's own event loop and accepts it. A box that is not modal would
  // leave both strings empty and fail the checks.
  QTimer::singleShot(100, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      title = box->windowTitle();
      text = box->text();
      box->accept();
    }
  });
  about->trigger();
  EXPECT_EQ(title, "About Journal");
  EXPECT_TRUE(text.startsWith("Journal")) << text.toStdString();
}

}  // namespace
}  // namespace journal
