#pragma once
// The network server's log, "c:\rgatelog.txt": one line per entry with the
// local time, a tag and a text.

#include <string_view>

namespace rgate {

// Appends "hh:mm:ss yyyy-mm-dd [tag] text"; false when the file cannot be
// written.
bool AppendServerLog(std::string_view tag, std::string_view text);

}  // namespace rgate
