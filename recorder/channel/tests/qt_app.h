#pragma once
// One QApplication for the drawing tests (fonts and widgets need it); it
// lives to the end of the run.

#include <QApplication>

namespace channel::testing {

inline void EnsureApplication() {
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "channel_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);
  (void)app;
}

}  // namespace channel::testing
