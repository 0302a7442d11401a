#include "recorder/date_mode.h"

#include <cstdio>
#include <cstdlib>

namespace recorder {

namespace {

struct LocaleId {
  std::string_view prefix;
  int id;
};

// Longest prefixes first, so "zh_TW" is tried before a bare "zh".
constexpr LocaleId kLocales[] = {
    {"zh_TW", 1028}, {"zh_CN", 2052}, {"zh_HK", 3076}, {"zh_SG", 4100},
    {"en_AU", 3081}, {"ja", 1041},    {"ko", 1042},
};

constexpr int kEnglishUs = 1033;

}  // namespace

int LanguageIdOfLocale(std::string_view locale) {
  for (const LocaleId& entry : kLocales) {
    if (locale.substr(0, entry.prefix.size()) == entry.prefix) return entry.id;
  }
  return kEnglishUs;
}

int SystemLanguageId() {
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return LanguageIdOfLocale(value);
  }
  return kEnglishUs;
}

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
    default:
      return 3;
  }
}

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
