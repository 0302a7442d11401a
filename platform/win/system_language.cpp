/*
 * Maps the locale name in the environment to a numeric language identifier by comparing its start
 * with a small table.
 */
#include "platform/win/system_language.h"

#include <cstdlib>

namespace win {

namespace {

struct LocaleId {
  std::string_view prefix;
  int id;
};

// Longest prefixes first, so "zh_TW" is tried before a bare "zh".
constexpr LocaleId kLocales[] = {
    {"zh_TW", 1028}, {"zh_CN", 2052}, {"zh_HK", 3076}, {"zh_SG", 4100},
    {"en_AU", 3081}, {"en_GB", 2057}, {"ja", 1041},    {"ko", 1042},
};

constexpr int kEnglishUs = 1033;

}  // namespace

int LanguageIdOfLocale(std::string_view locale) {
  for (const LocaleId& entry : kLocales) {
    // "ja_JP.UTF-8" matches "ja" and gives 1041; a locale shorter than the prefix cannot match.
    if (locale.substr(0, entry.prefix.size()) == entry.prefix) return entry.id;
  }
  return kEnglishUs;
}

int GetSystemDefaultLangID() {
  for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset. The first one set decides, even if the table lacks its
    // locale.
    if (value != nullptr && *value != '\0') return LanguageIdOfLocale(value);
  }
  return kEnglishUs;
}

}  // namespace win
