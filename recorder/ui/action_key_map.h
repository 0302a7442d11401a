#pragma once
// CActionKeyMap: the main window's shortcut keys, read once from
// "ActionKey.ini" in the Windows directory: section ACTION, keys ACTION1 to
// ACTION22, each "key,modifiers" — a Windows virtual-key code and 1 Shift,
// 2 Ctrl, 3 both, 0 none. A key of 0 (the default "0,0") disables the
// entry; a value that is not two numbers is read as disabled. The keys
// pressed are matched through VirtualKeyOf.

#include <array>
#include <cstdint>
#include <filesystem>

#include "recorder/virtual_keys.h"

namespace recorder {

class CActionKeyMap {
 public:
  static constexpr int kEntries = 22;
  struct Entry {
    uint16_t key = 0;
    uint16_t modifiers = 0;
  };

  // Reads the file (a missing file or entry: disabled).
  void Load(const std::filesystem::path& file);
  // The 1-based number of the first entry whose key is non-zero and whose
  // key and modifiers both match, or -1.
  int Find(int key, int modifiers) const;
  const Entry& entry(int number) const { return entries_.at(number - 1); }

 private:
  std::array<Entry, kEntries> entries_{};
};

// "ActionKey.ini" in the Windows directory.
std::filesystem::path ActionKeyFile();

}  // namespace recorder
