#pragma once
// What the window tests of the programs share: the program folder the test
// entry point names, the one Qt application (never destroyed: Qt's test
// input devices are torn down at exit after a static object would be), and
// a pump of the event loop with a time limit.

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace shell::testing {

// The program folder (build/bin), set by the tests' entry point.
inline std::filesystem::path TestBin() {
  const char* bin = std::getenv("DVR_TEST_BIN");
  return bin != nullptr ? std::filesystem::path(bin) : std::filesystem::path();
}

inline QApplication& App() {
  static int argc = 1;
  static char name[] = "window_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// Runs the event loop until `done` holds or the time is up; gives `done`.
inline bool PumpUntil(const std::function<bool()>& done, int limitMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < limitMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return done();
}

}  // namespace shell::testing
