/*
 * Moves settings between the file and the system record, one table row at a time. RowApplies is
 * asked first; LoadRow then reads the value by the row's kind and stores it through the row's
 * field accessor, and ShowRow turns the stored member back into text. Rows must be loaded in table
 * order, because RowApplies and the shutdown times look at members that earlier rows filled.
 * Number rows pass through ReadNumberIn, which also reports bad input.
 */
#include "common/config/system_keys.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>

#include "common/config/system_section.h"
#include "platform/win/profile.h"
#include "platform/win/text_case.h"

namespace dvr::config {
namespace {

// Whether the private-profile integer reader takes the whole text: a sign,
// then decimal digits or "0x" and hexadecimal digits.
bool IsWholeNumber(std::string_view text) {
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  return !text.empty() && std::all_of(text.begin(), text.end(), [hex](char c) {
    return hex ? std::isxdigit(static_cast<unsigned char>(c)) != 0
               : std::isdigit(static_cast<unsigned char>(c)) != 0;
  });
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// The order in which the file lists the log flags.
constexpr int kLogTextOrder[7] = {LOG_SYSTEM, LOG_MOTION, LOG_SENSOR, LOG_USER,
                                  LOG_DISK,   LOG_LOSS,   LOG_OTHER};

}  // namespace

namespace keys {

// Up to seven {day, hour, minute} triples; the walk ends at the first day 0,
// a day outside 1..7 is skipped, day d fills slot d-1.
void LoadShutDownTimes(const ConfigFile& file, const SystemKey& row, tagSYSTEM_CONFIG& s) {
  // Cleared before either early return, so a reload with AutoShutDown 0 or no times drops the old
  // ones.
  std::fill(std::begin(s.autoShutDownTime), std::end(s.autoShutDownTime), tagSHUTDOWN_TIME{});
  if (s.autoShutDown == 0) return;
  std::string text = file.String(kSystemSection, row.key, row.text);
  if (text.empty()) return;
  int32_t items[21] = {};
  int count = ScanIntList(text, items);
  // With 1,22,30,9,0,0,7,23,0 the days 1 and 7 fill slots 0 and 6, and day 9 is passed over. A day
  // given twice keeps its last time.
  for (int t = 0; t < 7 && 3 * t < count; ++t) {
    const int32_t* triple = &items[3 * t];
    if (triple[0] == 0) break;
    if (triple[0] >= 1 && triple[0] <= 7)
      s.autoShutDownTime[triple[0] - 1] = {triple[0], triple[1], triple[2]};
  }
}

std::string ShowShutDownTimes(const tagSYSTEM_CONFIG& s) {
  std::string times;
  for (const tagSHUTDOWN_TIME& t : s.autoShutDownTime)
    if (t.day != 0)
      times += (times.empty() ? "" : ", ") + std::to_string(t.day) + ", " + std::to_string(t.hour) +
               ", " + std::to_string(t.minute);
  return times;
}

void LoadLogOption(const ConfigFile& file, const SystemKey& row, tagSYSTEM_CONFIG& s) {
  int32_t flags[7];
  // Starts from the record's own flags, so what the list does not fill keeps its value. The first
  // number of the text goes to slot 3, LOG_SYSTEM, the second to slot 0, LOG_MOTION.
  for (int i = 0; i < 7; ++i) flags[i] = s.logOption[kLogTextOrder[i]];
  file.List(kSystemSection, row.key, row.text, flags);
  for (int i = 0; i < 7; ++i) s.logOption[kLogTextOrder[i]] = flags[i];
}

std::string ShowLogOption(const tagSYSTEM_CONFIG& s) {
  int32_t flags[7];
  for (int i = 0; i < 7; ++i) flags[i] = s.logOption[kLogTextOrder[i]];
  return JoinIntList(flags);
}

int NoSplitOfEight(int split) { return split == 8 ? 9 : split; }  // there is no layout of 8 views
// Methods 1 and 2 both become 1, and 3 becomes 2; 0 and negative numbers stay.
int StoredNotifyMethod(int method) { return method > 1 ? method - 1 : method; }
// A kByte row is cut to its low byte before this runs, so 256 arrives as 0 and also gets the
// default.
int NonZeroLoginKey(int key) { return key != 0 ? key : rgate::kDefaultLoginKey; }

}  // namespace keys

// Completes "<number> is ...": AtLeast(1) leaves high at INT_MAX, so a 0 is reported as "0 is
// below 1".
std::string LimitText(const KeyLimit& limit) {
  if (limit.low == INT_MIN) return "above " + std::to_string(limit.high);
  if (limit.high == INT_MAX) return "below " + std::to_string(limit.low);
  return "outside " + std::to_string(limit.low) + " to " + std::to_string(limit.high);
}

int ReadNumberIn(const ConfigFile& file, std::string_view section, const SystemKey& row,
                 SettingProblems* problems) {
  const std::string text = file.String(section, row.key);
  const int read = file.Int(section, row.key, row.number);
  int value = row.kind == KeyKind::kByte ? read & 0xFF : read;
  // Tested on the number as read, not on its low byte: for RelayCount, limited to 0 to 16, 260 is
  // outside although its low byte is 4. The clamp works on that byte, so 4 is kept and the entry
  // names both numbers.
  const bool outside = row.limit && (read < row.limit->low || read > row.limit->high);
  if (outside)
    value = row.outOfRange == OutOfRange::kUseDefault
                ? row.number
                : std::clamp(value, row.limit->low, row.limit->high);
  const bool garbled = !text.empty() && !IsWholeNumber(text);
  if (problems && (garbled || outside)) {
    std::string reason = garbled ? Quoted(text) + " is not a number"
                                 : std::to_string(read) + " is " + LimitText(*row.limit);
    problems->Add(section, row.key, reason + "; " + std::to_string(value) + " is used");
  }
  return row.rule ? row.rule(value) : value;
}

int ReadNumber(const ConfigFile& file, const SystemKey& row, SettingProblems* problems) {
  return ReadNumberIn(file, kSystemSection, row, problems);
}

std::string ReadText(const ConfigFile& file, const SystemKey& row) {
  switch (row.kind) {
    case KeyKind::kPassword: return ReadPassword(file, kSystemSection, row.key);
    case KeyKind::kMailSecret: return ReadMailSecret(file, row.key);
    default: return file.String(kSystemSection, row.key, row.text);
  }
}

bool RowApplies(const SystemKey& row, const tagSYSTEM_CONFIG& s) {
  // Rows for the server alone have no field accessor, so LoadRow and ShowRow would call a null
  // pointer on them.
  if ((row.readers & kRecorderKey) == 0) return false;
  switch (row.when) {
    case KeyWhen::kWithEmail: return s.useEmail != 0;
    case KeyWhen::kNtsc: return s.videoStandard == 0;
    case KeyWhen::kPal: return s.videoStandard != 0;
    default: return true;
  }
}

void LoadRow(const ConfigFile& file, const SystemKey& row, tagSYSTEM_CONFIG& s,
             SettingProblems* problems) {
  if (row.kind == KeyKind::kCustom) {
    row.load(file, row, s);
    return;
  }
  const FieldRef field = row.field(s);
  switch (row.kind) {
    case KeyKind::kInt:
    case KeyKind::kByte: {
      const int value = ReadNumber(file, row, problems);
      // The member's width decides, not the kind: SensorCount is kByte yet fills an int32_t.
      if (field.number) *field.number = value;
      else *field.byte = static_cast<uint8_t>(value);
      break;
    }
    case KeyKind::kList: file.List(kSystemSection, row.key, row.text, field.list); break;
    default: CopyField(field.text, ReadText(file, row)); break;
  }
}

std::string ShowRow(const SystemKey& row, const tagSYSTEM_CONFIG& s) {
  if (row.kind == KeyKind::kCustom) return row.show(s);
  // The accessor only reads here.
  const FieldRef field = row.field(const_cast<tagSYSTEM_CONFIG&>(s));
  if (field.number) return std::to_string(*field.number);
  if (field.byte) return std::to_string(*field.byte);
  if (!field.list.empty()) return JoinIntList(field.list);
  // The length is bounded by the field, so text that fills it without a terminating zero is not
  // read past its end.
  std::string text(field.text.data(), strnlen(field.text.data(), field.text.size()));
  if (row.hidden) return text.empty() ? "(empty)" : "(set)";
  return text;
}

// The first failed test ends the checks, so one call adds at most one entry.
void NoteFileProblems(const ConfigFile& file, SettingProblems& problems) {
  std::error_code error;
  if (!std::filesystem::exists(file.path(), error)) return;  // a new system: every default
  if (!std::filesystem::is_regular_file(file.path(), error)) {
    problems.AddFile("is not a file; every setting takes its default");
    return;
  }
  if (!std::ifstream(file.path()).is_open()) {
    problems.AddFile(std::string("cannot be read (") + std::strerror(errno) +
                     "); every setting takes its default");
    return;
  }
  // Names are compared without regard to case, so a file with [SYSTEM] alone passes.
  for (const std::string& name : win::GetPrivateProfileSectionNames(file.path()))
    if (win::EqualNoCase(name, kSystemSection)) return;
  problems.AddFile("has no section [System]; every setting takes its default");
}

}  // namespace dvr::config
