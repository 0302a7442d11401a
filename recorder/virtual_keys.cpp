/*
 * Translates Qt key codes into Windows virtual-key codes. Letters, digits and function keys are
 * computed by offset, since both sides number them consecutively; the rest are looked up in a
 * table.
 */
#include "recorder/virtual_keys.h"

#include <Qt>

namespace recorder {

namespace {

// One table row. Several Qt keys may share a code, as Return and Enter do with 0x0D, so the table
// can't be read backwards to a single Qt key.
struct KeyPair {
  int qt;
  int vk;
};

// The keys that are not letters, digits or function keys.
constexpr KeyPair kNamedKeys[] = {
    {Qt::Key_Cancel, 0x03},   {Qt::Key_Backspace, 0x08}, {Qt::Key_Tab, 0x09},
    {Qt::Key_Clear, 0x0C},    {Qt::Key_Return, 0x0D},    {Qt::Key_Enter, 0x0D},
    {Qt::Key_Shift, 0x10},    {Qt::Key_Control, 0x11},   {Qt::Key_Alt, 0x12},
    {Qt::Key_Pause, 0x13},    {Qt::Key_CapsLock, 0x14},  {Qt::Key_Escape, 0x1B},
    {Qt::Key_Space, 0x20},    {Qt::Key_PageUp, 0x21},    {Qt::Key_PageDown, 0x22},
    {Qt::Key_End, 0x23},      {Qt::Key_Home, 0x24},      {Qt::Key_Left, 0x25},
    {Qt::Key_Up, 0x26},       {Qt::Key_Right, 0x27},     {Qt::Key_Down, 0x28},
    {Qt::Key_Print, 0x2C},    {Qt::Key_Insert, 0x2D},    {Qt::Key_Delete, 0x2E},
    {Qt::Key_Help, 0x2F},     {Qt::Key_Asterisk, 0x6A},  {Qt::Key_Plus, 0x6B},
    {Qt::Key_Minus, 0x6D},    {Qt::Key_Period, 0xBE},    {Qt::Key_Slash, 0x6F},
    {Qt::Key_NumLock, 0x90},  {Qt::Key_ScrollLock, 0x91}, {Qt::Key_Comma, 0xBC},
    {Qt::Key_Backtab, 0x09},  {Qt::Key_Meta, 0x5B},      {Qt::Key_Super_L, 0x5B},
    {Qt::Key_Super_R, 0x5C},  {Qt::Key_Menu, 0x5D},
};

}  // namespace

int VirtualKeyOf(int qtKey) {
  // Key_C is 2 past Key_A, giving 'A' + 2 = 0x43, the virtual-key code of C.
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  // F5 is 4 past F1, giving 0x74.
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 0x70 + (qtKey - Qt::Key_F1);
  for (const KeyPair& pair : kNamedKeys) {
    if (pair.qt == qtKey) return pair.vk;
  }
  // No row holds 0, so callers can tell an unknown key from a known one.
  return 0;
}

}  // namespace recorder
