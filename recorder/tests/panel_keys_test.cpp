// The small panels' key filter: which keys are swallowed.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "recorder/tests/recorder_fixture.h"
#include "recorder/ui/panel_keys.h"

namespace recorder {
namespace {

// Each event is built on the stack and handed straight to the filter, with no widget or event loop
// involved, so only the returned verdict is checked.
TEST(FilterDialogKeys, SwallowsTheDialogKeysOnly) {
  testing::App();  // key events need the application's keyboard
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    bool swallowed;
  };
  // F4 and Pause stand here twice because the modifier decides: Alt+F4 is swallowed and bare F4
  // passes, Ctrl+Pause is swallowed and bare Pause passes. Tab and the arrow key must pass too.
  const Case cases[] = {
      {Qt::Key_Escape, Qt::NoModifier, true},  {Qt::Key_F1, Qt::NoModifier, true},
      {Qt::Key_Space, Qt::NoModifier, true},   {Qt::Key_Return, Qt::NoModifier, true},
      {Qt::Key_Enter, Qt::KeypadModifier, true}, {Qt::Key_F4, Qt::AltModifier, true},
      {Qt::Key_F4, Qt::NoModifier, false},     {Qt::Key_Pause, Qt::ControlModifier, true},
      {Qt::Key_Cancel, Qt::ControlModifier, true}, {Qt::Key_Pause, Qt::NoModifier, false},
      {Qt::Key_A, Qt::NoModifier, false},      {Qt::Key_Tab, Qt::NoModifier, false},
      {Qt::Key_Up, Qt::NoModifier, false},
  };
  for (const Case& c : cases) {
    const QKeyEvent event(QEvent::KeyPress, c.key, c.mods);
    EXPECT_EQ(FilterDialogKeys(event), c.swallowed) << std::hex << c.key;
  }
}

}  // namespace
}  // namespace recorder
