// Qt keys as the Windows virtual-key codes the shortcut file speaks of, and
// as the desktop's keyboard filter sees them through the system-key block.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "common/system_keys.h"
#include "recorder/system_key_block.h"
#include "recorder/tests/recorder_fixture.h"
#include "recorder/virtual_keys.h"

namespace recorder {
namespace {

// Each row pairs a Qt key with the code VirtualKeyOf must give. F-keys run on from 112, so F24 is
// 112 + 23 = 135 (0x87). Return and Enter share 13, and Tab and Backtab share 9, so a shortcut
// entry cannot tell either pair apart. Keys without a code must give 0, the value CActionKeyMap
// treats as disabled and does not match.
TEST(VirtualKeys, CodesOfTheShortcutFile) {
  struct Case {
    int qtKey;
    int code;
  };
  const Case cases[] = {
      {Qt::Key_F1, 112},   {Qt::Key_F2, 113},     {Qt::Key_F7, 118},    {Qt::Key_F24, 0x87},
      {Qt::Key_A, 'A'},    {Qt::Key_Z, 'Z'},      {Qt::Key_0, '0'},     {Qt::Key_9, '9'},
      {Qt::Key_Pause, 19}, {Qt::Key_Cancel, 3},   {Qt::Key_Escape, 27}, {Qt::Key_Space, 32},
      {Qt::Key_Return, 13}, {Qt::Key_Enter, 13},  {Qt::Key_Tab, 9},     {Qt::Key_Backtab, 9},
      {Qt::Key_Meta, 0x5B}, {Qt::Key_Super_R, 0x5C}, {Qt::Key_Menu, 0x5D},
      {Qt::Key_Launch0, 0}, {Qt::Key_unknown, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(VirtualKeyOf(c.qtKey), c.code) << std::hex << c.qtKey;
}

// Runs Qt key events through ToKeyEvent and then the desktop's filter, so a wrong conversion and a
// wrong verdict both fail here.
TEST(VirtualKeys, TheDesktopFilterSwallowsItsKeysFromQt) {
  testing::App();  // key events need the application's keyboard
  struct Case {
    int qtKey;
    Qt::KeyboardModifiers mods;
    bool swallowed;
  };
  // Tab and Escape appear with and without a modifier, because only the combination may be
  // swallowed, while the Windows and Menu keys go on their own.
  const Case cases[] = {
      {Qt::Key_Tab, Qt::AltModifier, true},       {Qt::Key_Backtab, Qt::AltModifier, true},
      {Qt::Key_Escape, Qt::AltModifier, true},    {Qt::Key_Escape, Qt::ControlModifier, true},
      {Qt::Key_Meta, Qt::NoModifier, true},       {Qt::Key_Super_L, Qt::NoModifier, true},
      {Qt::Key_Super_R, Qt::NoModifier, true},    {Qt::Key_Menu, Qt::NoModifier, true},
      {Qt::Key_Tab, Qt::NoModifier, false},       {Qt::Key_Escape, Qt::NoModifier, false},
      {Qt::Key_Alt, Qt::AltModifier, false},      {Qt::Key_A, Qt::ControlModifier, false},
      {Qt::Key_F1, Qt::NoModifier, false},
  };
  for (const Case& c : cases) {
    // A release must get the same verdict as its press.
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      const QKeyEvent event(type, c.qtKey, c.mods);
      EXPECT_EQ(dvr::LowLevelKeyboardFilter(SystemKeyBlock::ToKeyEvent(event)) ==
                    dvr::KeyFilterResult::kSwallow,
                c.swallowed)
          << std::hex << c.qtKey << " " << type;
    }
  }
}

}  // namespace
}  // namespace recorder
