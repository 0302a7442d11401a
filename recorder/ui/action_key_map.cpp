/*
 * Load fills a fixed table from the ini file and Find searches it in entry order, so the lowest
 * number wins when two entries are equal.
 */
#include "recorder/ui/action_key_map.h"

#include <cstdio>
#include <string>

#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace recorder {

void CActionKeyMap::Load(const std::filesystem::path& file) {
  for (int n = 1; n <= kEntries; ++n) {
    const std::string value =
        win::GetPrivateProfileString("ACTION", "ACTION" + std::to_string(n), "0,0", file);
    int key = 0;
    int modifiers = 0;
    Entry entry;
    // The range check keeps the casts to 16 bits lossless. A failing value leaves the fresh entry
    // disabled and replaces what an earlier Load stored.
    if (std::sscanf(value.c_str(), "%d,%d", &key, &modifiers) == 2 && key > 0 && key <= 0xFFFF &&
        modifiers >= 0 && modifiers <= 0xFFFF) {
      entry.key = static_cast<uint16_t>(key);
      entry.modifiers = static_cast<uint16_t>(modifiers);
    }
    entries_[n - 1] = entry;
  }
}

int CActionKeyMap::Find(int key, int modifiers) const {
  for (int n = 1; n <= kEntries; ++n) {
    const Entry& e = entries_[n - 1];
    // A pressed key without a virtual-key code arrives as 0 and must not match a disabled entry.
    if (e.key != 0 && e.key == key && e.modifiers == modifiers) return n;
  }
  return -1;
}

std::filesystem::path ActionKeyFile() { return win::WindowsDirectory() / "ActionKey.ini"; }

}  // namespace recorder
