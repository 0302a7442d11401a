#pragma once
// The Qt application the export's captions need for their fonts, made once
// per test process.

#include <QGuiApplication>

namespace replay::testing {

inline QGuiApplication& GuiApp() {
  static int argc = 1;
  static char name[] = "replay_export_tests";
  static char* argv[] = {name, nullptr};
  static auto* app = new QGuiApplication(argc, argv);
  return *app;
}

}  // namespace replay::testing
