// Parsing of dvrclient's commands on the recordings.

#include <cstdio>
#include <cstdlib>

#include "tools/dvrclient/recorded_commands.h"

namespace dvrclient {

namespace {

// Takes bare digits only, no sign or space, and at most six, so atoi cannot overflow. `out` is
// already changed when the range test fails.
bool Number(const std::string& text, int low, int high, int& out) {
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  out = std::atoi(text.c_str());
  return out >= low && out <= high;
}

bool Date(const std::string& text, RecordedCommand& c) {
  // The length is tested first, so the fixed positions after it exist.
  return text.size() == 10 && text[4] == '-' && text[7] == '-' &&
         Number(text.substr(0, 4), 2000, 3000, c.year) &&
         Number(text.substr(5, 2), 1, 12, c.month) && Number(text.substr(8, 2), 1, 31, c.day);
}

// "HH:MM" or "HH:MM:SS".
bool Time(const std::string& text, bool seconds, int& h, int& m, int& s) {
  // Stays 0 for "HH:MM", where the seconds are not read.
  s = 0;
  return text.size() == (seconds ? 8u : 5u) && text[2] == ':' &&
         Number(text.substr(0, 2), 0, 23, h) && Number(text.substr(3, 2), 0, 59, m) &&
         (!seconds || (text[5] == ':' && Number(text.substr(6, 2), 0, 59, s)));
}

bool Zone(const std::string& text, std::array<uint8_t, 4>& zone) {
  int values[4];
  char end;
  // The trailing %c catches leftovers: "1,2,3,4" converts four values, "1,2,3,4x" five and "1,2,3"
  // three, so only the first passes.
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d%c", &values[0], &values[1], &values[2], &values[3],
                  &end) != 4)
    return false;
  for (int k = 0; k < 4; ++k) {
    if (values[k] < 0 || values[k] > 255) return false;
    zone[size_t(k)] = uint8_t(values[k]);
  }
  return true;
}

// A word that starts the next command ends the arguments of this one.
bool IsCommandWord(const std::string& word) {
  // The test is by spelling alone, so a file, folder or search text named like a command, such as
  // "live", cannot be given as an argument.
  return IsRecordedCommand(word) || word == "hello" || word == "names" || word == "version" ||
         word == "echo" || word == "live" || word == "stream" || word == "snapshot";
}

bool IsDigits(const std::string& word) {
  // Tells optional numbers from file names: a word of digits alone is taken as the number wherever
  // one may stand.
  return !word.empty() && word.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

bool IsRecordedCommand(const std::string& word) {
  // A name added here also needs its branch in ParseRecordedCommand and RunRecordedCommand, as
  // both treat an unmatched name as msearch.
  return word == "calendar" || word == "step" || word == "play" || word == "download" ||
         word == "msearch" || word == "items" || word == "textsearch" || word == "itemsearch" ||
         word == "jump";
}

std::optional<RecordedCommand> ParseRecordedCommand(const std::vector<std::string>& words,
                                                    size_t& i, std::string& error) {
  RecordedCommand c;
  // The caller must have checked that words[i] exists and is one of these commands.
  c.name = words[i++];
  // Gives none at the end of the words or at the next command, and then leaves i in place.
  auto next = [&]() -> std::optional<std::string> {
    if (i >= words.size() || IsCommandWord(words[i])) return std::nullopt;
    return words[i++];
  };
  auto fail = [&](const std::string& what) -> std::optional<RecordedCommand> {
    error = c.name + ": " + what;
    return std::nullopt;
  };
  auto camera = [&](std::optional<std::string> text) {
    return text && Number(*text, 0, 31, c.camera);
  };
  if (c.name == "items") {
    // A word that is not a number is left unread for the caller, not refused.
    if (i < words.size() && IsDigits(words[i]) && !camera(next())) return fail("takes a camera 0 to 31");
    return c;
  }
  auto date = next();
  if (!date || !Date(*date, c)) return fail("needs a date YYYY-MM-DD (2000 to 3000)");
  if (c.name == "textsearch" || c.name == "itemsearch") {
    // The declarators are evaluated from left to right, so the first word is the start time.
    auto from = next(), to = next();
    if (!from || !Time(*from, true, c.hour, c.minute, c.second) || !to ||
        !Time(*to, true, c.toHour, c.toMinute, c.toSecond))
      return fail("needs a start and an end time HH:MM:SS");
    if (!camera(next())) return fail("needs a camera 0 to 31");
    auto text = next();
    if (!text || text->size() > 1024) return fail("needs the search text (at most 1,024 characters)");
    c.text = *text;
    // The mode is looked for only after the switches. For itemsearch a word of digits is the file
    // name.
    if (c.name == "textsearch" && i < words.size() && IsDigits(words[i])) {
      if (!Number(*next(), 0, 255, c.switches)) return fail("takes switches 0 to 255");
      if (i < words.size() && IsDigits(words[i]) && !Number(*next(), 1, 3, c.amountMode))
        return fail("takes an amount mode 1 to 3");
    }
    if (auto file = next()) c.path = *file;
    return c;
  }
  if (c.name == "jump") {
    auto at = next();
    // For "08:05:30.250" the dot is at 8 and the size must be 12, exactly three digits behind it.
    // Without a dot, npos makes substr take the whole word and ms stays -1.
    const size_t dot = at ? at->find('.') : std::string::npos;
    if (!at || !Time(at->substr(0, dot), true, c.hour, c.minute, c.second) ||
        (dot != std::string::npos && (at->size() != dot + 4 || !Number(at->substr(dot + 1), 0, 999, c.ms))))
      return fail("needs a time HH:MM:SS or HH:MM:SS.mmm");
    if (!camera(next())) return fail("needs a camera 0 to 31");
    if (auto file = next()) c.path = *file;
    return c;
  }
  if (c.name == "calendar") {
    // Hour and camera come as a pair: an hour alone fails, since RunCalendar needs both for the
    // minute map.
    if (i < words.size() && IsDigits(words[i])) {
      auto hour = next();
      if (!Number(*hour, 0, 23, c.hour) || !camera(next()))
        return fail("takes an hour 0 to 23 and a camera 0 to 31 after the date");
    }
  } else if (c.name == "step" || c.name == "play") {
    const bool play = c.name == "play";
    auto at = next();
    if (!at || !Time(*at, play, c.hour, c.minute, c.second))
      return fail(play ? "needs a time HH:MM:SS" : "needs a time HH:MM");
    if (!camera(next())) return fail("needs a camera 0 to 31");
    auto count = next();
    if (!count || !Number(*count, 0, 100000, c.count)) return fail("needs a number of steps");
    // A word of digits here is always BACK, so a file with such a name can only be given after a
    // BACK.
    if (!play && i < words.size() && IsDigits(words[i]))
      if (!Number(*next(), 0, 100000, c.back)) return fail("takes a number of steps back");
    if (auto file = next()) c.path = *file;
  } else if (c.name == "download") {
    auto form = next();
    if (!form || !Number(*form, 1, 2, c.form)) return fail("needs the form 1 or 2");
    auto folder = next();
    if (!folder) return fail("needs a folder");
    c.path = *folder;
    if (i < words.size() && IsDigits(words[i]) && !camera(next()))
      return fail("takes a camera 0 to 31");
  } else {
    // What remains is msearch.
    auto from = next(), to = next();
    if (!from || !Time(*from, true, c.hour, c.minute, c.second) || !to ||
        !Time(*to, true, c.toHour, c.toMinute, c.toSecond))
      return fail("needs a start and an end time HH:MM:SS");
    if (!camera(next())) return fail("needs a camera 0 to 31");
    // Zones are read only behind a sensitivity; without one, a zone word stays unread.
    if (i < words.size() && IsDigits(words[i])) {
      if (!Number(*next(), 0, 100, c.sensitivity)) return fail("takes a sensitivity 0 to 100");
      // Unlike the other optional arguments, every word up to the next command must be a zone, so
      // a stray word fails. The loop's test also ensures that next() gives a word.
      while (i < words.size() && !IsCommandWord(words[i])) {
        std::array<uint8_t, 4> zone{};
        // The count is tested first, so an eighth zone fails without being parsed.
        if (c.zones.size() == 7 || !Zone(*next(), zone))
          return fail("takes at most 7 zones T,L,R,B of 0 to 255");
        c.zones.push_back(zone);
      }
    }
  }
  return c;
}

int RunRecordedCommand(DvrClient& client, const RecordedCommand& command) {
  if (command.name == "calendar") return RunCalendar(client, command);
  if (command.name == "step") return RunStep(client, command);
  if (command.name == "play") return RunPlay(client, command);
  if (command.name == "download") return RunDownload(client, command);
  if (command.name == "items") return RunItems(client, command);
  if (command.name == "textsearch" || command.name == "itemsearch") return RunTextSearch(client, command);
  if (command.name == "jump") return RunJump(client, command);
  // Reached by msearch, and by any name the lines above do not know.
  return RunMotionSearch(client, command);
}

}  // namespace dvrclient
