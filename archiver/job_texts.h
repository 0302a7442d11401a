#pragma once
// The texts of the jobs' status rows, by their number among the backup
// skin's texts. The program gives the source (its skin) once at start;
// without one, or for a number the source has no text for, the English
// text here stands in. Any thread may ask once the source is set.

#include <functional>
#include <string>

namespace archiver {

enum JobTextNumber : int {
  kTextBackupStarted = 1, kTextOldestDeleted = 4, kTextManualStarted = 5, kTextScheduledStarted = 8,
  kTextBackupDbNotOpened = 12, kTextSourceNotOpened = 13, kTextVolumeJobStarted = 20,
  kTextVolumeJobFinished = 21, kTextNoSpace = 22, kTextVolumeCopyError = 23,
};

void SetJobTextSource(std::function<std::string(int number)> source);
std::string JobText(int number);

}  // namespace archiver
