/*
 * Picks the Qt platform from the environment before start-up, and later reads back from Qt which
 * one is running.
 */
#include "common/shell/headless.h"

#include <QGuiApplication>
#include <cstdlib>

namespace shell {
namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to an empty string counts as unset.
  return value && *value;
}

}  // namespace

void ChooseHeadlessPlatformWhenNoDisplay() {
  if (!IsSet("QT_QPA_PLATFORM") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY"))
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

bool IsHeadless() {
  // A plain QCoreApplication fails this cast too, so it counts as headless.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return true;
  const QString platform = QGuiApplication::platformName();
  return platform == "offscreen" || platform == "minimal" || platform == "minimalegl";
}

}  // namespace shell
