/*
 * Reads the user buttons from an INI file into a list and answers questions about them by 0-based
 * index. Load comes first and replaces the whole list; the getters then go through At, which turns
 * an index outside the list into a null pointer and so into an empty answer.
 */
#include "platform/keystrip/keystrip.h"

#include <algorithm>
#include <cstdio>

#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace keystrip {

namespace {

std::optional<Rect> ParseRect(const std::string& text) {
  Rect r;
  char tail = 0;
  // The extra %c catches trailing text: "1,2,3,4" converts 4 values, "1,2,3,4x" 5 and "1,2,3" 3,
  // and only 4 passes.
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &r.left, &r.top, &r.right, &r.bottom, &tail) !=
      4)
    return std::nullopt;
  if (r.right <= r.left || r.bottom <= r.top) return std::nullopt;
  return r;
}

}  // namespace

std::filesystem::path CKeyStrip::DefaultFile() { return win::WindowsDirectory() / "KeyStrip.ini"; }

void CKeyStrip::Load(const std::filesystem::path& file) {
  buttons_.clear();
  // A count of 25 becomes 20, a negative one 0.
  const int count = std::clamp(win::GetPrivateProfileInt("KeyStrip", "Count", 0, file), 0,
                               kMaxButtons);
  for (int n = 1; n <= count; ++n) {
    const std::string section = "Button" + std::to_string(n);
    Button button;
    button.rect = ParseRect(win::GetPrivateProfileString(section, "Rect", "", file));
    button.files.normal = win::GetPrivateProfileString(section, "Normal", "", file);
    button.files.pressed = win::GetPrivateProfileString(section, "Pressed", "", file);
    const int id = win::GetPrivateProfileInt(section, "Id", 0, file);
    button.id = id > 0 && id <= 0xFFFF ? id : 0;
    button.program = win::GetPrivateProfileString(section, "Program", "", file);
    // Broken buttons are stored too, so that section ButtonN stays at index N - 1.
    buttons_.push_back(std::move(button));
  }
}

const CKeyStrip::Button* CKeyStrip::At(int index) const {
  if (index < 0 || index >= GetTotal()) return nullptr;
  return &buttons_[static_cast<size_t>(index)];
}

std::optional<Rect> CKeyStrip::GetCtrlRect(int index) const {
  const Button* b = At(index);
  return b != nullptr ? b->rect : std::nullopt;
}

std::optional<BitmapFiles> CKeyStrip::GetBitmapFiles(int index) const {
  const Button* b = At(index);
  // One missing bitmap file withholds both.
  if (b == nullptr || b->files.normal.empty() || b->files.pressed.empty()) return std::nullopt;
  return b->files;
}

int CKeyStrip::GetCtrlID(int index) const {
  const Button* b = At(index);
  return b != nullptr ? b->id : 0;
}

std::string CKeyStrip::GetExecFile(int index) const {
  const Button* b = At(index);
  return b != nullptr ? b->program : std::string();
}

}  // namespace keystrip
