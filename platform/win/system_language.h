#pragma once
// The system's language as a Windows language identifier, taken from the
// locale of the environment, for the programs that order dates by it.

#include <string_view>

namespace win {

// "zh_TW" 1028, "ja" 1041, "ko" 1042, "zh_CN" 2052, "zh_HK" 3076,
// "zh_SG" 4100, "en_AU" 3081, "en_GB" 2057, "en_US" 1033; other locales
// give 1033.
int LanguageIdOfLocale(std::string_view locale);
// The system's language: LC_ALL, LC_TIME, then LANG ("ko_KR.UTF-8").
int GetSystemDefaultLangID();

}  // namespace win
