#pragma once
// The recorder's date order, chosen from the system language, and the date
// and time texts of the main window's clock.

#include <string>
#include <string_view>

namespace recorder {

// Windows language identifiers of the locales that decide the date order.
// "zh_TW" 1028, "ja" 1041, "ko" 1042, "zh_CN" 2052, "zh_HK" 3076,
// "zh_SG" 4100, "en_AU" 3081, "en_US" 1033; other locales give 1033.
int LanguageIdOfLocale(std::string_view locale);
// The system's language: LC_ALL, LC_TIME, then LANG ("ko_KR.UTF-8").
int SystemLanguageId();

// 1 year-month-day, 2 day-month-year, 3 month-day-year.
int DateModeOfLanguage(int languageId);

// "%04d-%02d-%02d" in mode 1, "%02d-%02d-%04d" day first in mode 2, month
// first otherwise.
std::string FormatDate(int dateMode, int year, int month, int day);
// "%02d:%02d:%02d".
std::string FormatTime(int hour, int minute, int second);

}  // namespace recorder
