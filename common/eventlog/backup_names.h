#pragma once
// Names of a log file's backups: the file name up to its first dot, the
// rotation time as "YYYYmmdd HHMMSS", and ".bak" (RecorderLog.dat rotated on
// 3 December 2007 at 06:58:07 gives "RecorderLog20071203 065807.bak").

#include <string>
#include <string_view>

#include "platform/win/systime.h"

namespace dvr::eventlog {

std::string LogBaseName(std::string_view fileName);
std::string LogBackupName(std::string_view baseName, const win::SYSTEMTIME& time);
// True only for names of exactly that form for this base (letter case aside,
// as the drive's names are matched).
bool IsLogBackupName(std::string_view name, std::string_view baseName);

}  // namespace dvr::eventlog
