#pragma once
// The disc writer's log, "c:\BurnDlg.log" of the system folder: one line
// "[hh:mm:ss:mmm yyyy-mm-dd] text \r\n" appended per entry.

#include <string_view>

namespace disc {

inline constexpr const char* kBurnLogFile = "c:\\BurnDlg.log";

// Appends the line; nothing happens when the file cannot be opened. The text
// is cut at 512 characters.
void WriteBurnLog(std::string_view windowsPath, std::string_view text);

}  // namespace disc
