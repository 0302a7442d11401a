/*
 * Picks one of three date orders from a language id and formats dates and times as zero-padded
 * text.
 */
#include "recorder/date_mode.h"

#include <cstdio>

namespace recorder {

int DateModeOfLanguage(int languageId) {
  switch (languageId) {
    case 1028:
    case 1041:
    case 1042:
    case 2052:
    case 3076:
    case 4100:
      return 1;
    case 3081:
      return 2;
    // Ids not listed get month first.
    default:
      return 3;
  }
}

// Year 2000, month 3, day 5 gives 2000-03-05 in mode 1, 05-03-2000 in mode 2 and 03-05-2000 in any
// other.
std::string FormatDate(int dateMode, int year, int month, int day) {
  char text[40];
  if (dateMode == 1) {
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  } else if (dateMode == 2) {
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", day, month, year);
  } else {
    std::snprintf(text, sizeof text, "%02d-%02d-%04d", month, day, year);
  }
  return text;
}

std::string FormatTime(int hour, int minute, int second) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
  return text;
}

}  // namespace recorder
