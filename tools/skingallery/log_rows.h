#pragma once
// The rows of the gallery's list: the plausible records of an event log
// file in file order (the records dvrlog prints), as date and time in the
// user's locale, type code, camera mask and text.

#include <QString>
#include <filesystem>
#include <optional>
#include <vector>

namespace skingallery {

struct LogRow {
  QString dateTime, type, cameras, text;
};

// nullopt when the file cannot be read.
std::optional<std::vector<LogRow>> ReadLogRows(const std::filesystem::path& file);

// The recorder's log file named by the system folder's settings.
std::filesystem::path SystemLogFile();

}  // namespace skingallery
