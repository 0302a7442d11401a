#pragma once
// The recorder's date order, chosen from the system language, and the date
// and time texts of the main window's clock (the language from
// win::GetSystemDefaultLangID).

#include <string>

namespace recorder {

// 1 year-month-day, 2 day-month-year, 3 month-day-year.
int DateModeOfLanguage(int languageId);

// "%04d-%02d-%02d" in mode 1, "%02d-%02d-%04d" day first in mode 2, month
// first otherwise.
std::string FormatDate(int dateMode, int year, int month, int day);
// "%02d:%02d:%02d".
std::string FormatTime(int hour, int minute, int second);

}  // namespace recorder
