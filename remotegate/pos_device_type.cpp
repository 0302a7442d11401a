/*
 * Turns a device type's ini file into the kind and field definitions that the text filter matches
 * lines against. The loader reads the two separators first, since every DATA value is cut up with
 * them, and then parses one value per definition. Parsing is lenient: a missing part becomes an
 * empty string, a zero or a test that stays off, so a short line still yields a definition.
 * Position codes and excluded texts have the same form in both sections and share their parsers.
 */
#include "remotegate/pos_device_type.h"

#include <algorithm>
#include <cstdlib>

#include "common/config/config_file.h"
#include "remotegate/pos_line_tests.h"

namespace rgate {
namespace {

constexpr size_t kMaxValue = 255;

// Gives one part more than there are separators, so the result is never empty and callers may
// index part 0 even for an empty text. At the last part next is npos, and substr cuts the
// oversized count at the end of the text.
std::vector<std::string> Split(const std::string& text, char at) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (true) {
    const size_t next = text.find(at, from);
    parts.push_back(text.substr(from, next - from));
    if (next == std::string::npos) return parts;
    from = next + 1;
  }
}

std::string Part(const std::vector<std::string>& parts, size_t i) {
  return i < parts.size() ? parts[i] : std::string();
}

// Looks at one character only: "12" gives 1, and a non-digit gives 0.
int FirstDigit(const std::string& text) { return text.empty() ? 0 : std::atoi(text.substr(0, 1).c_str()); }

// "1" and two digits: begins (0) or ends (1) with a number (0) or a
// non-number (1). Any other code sets no test.
PositionTests ParsePosition(const std::string& code) {
  PositionTests t;
  t.flag = FirstDigit(code);
  if (code.size() != 3 || code[0] != '1') return t;
  const std::string rest = code.substr(1);
  // The first digit of rest chooses number or non-number, the second the beginning or the end:
  // "101" wants a number at the end, "110" a non-number at the beginning.
  t.beginsWithNumber = rest == "00";
  t.endsWithNumber = rest == "01";
  t.beginsWithNonNumber = rest == "10";
  t.endsWithNonNumber = rest == "11";
  return t;
}

// "1", one separator character and the text.
std::string ParseExcluded(const std::string& field) {
  return field.size() > 2 && field[0] == '1' ? field.substr(2) : std::string();
}

tagTRANS_EVENT_DEF ParseKind(const std::string& line, char split1) {
  const auto f = Split(line, split1);
  tagTRANS_EVENT_DEF kind;
  kind.position = ParsePosition(Part(f, 1));
  kind.required = Part(f, 2);
  kind.excluded = ParseExcluded(Part(f, 3));
  kind.name = Part(f, 4);
  // With fewer than six parts the number stays -1 and the filter passes the kind over; a sixth
  // part that is empty gives kind 0.
  if (f.size() > 5) kind.number = std::atoi(f[5].c_str());
  return kind;
}

tagPOS_SEARCH_DEF ParseField(const std::string& line, char split1, char split2) {
  const auto f = Split(line, split1);
  tagPOS_SEARCH_DEF field;
  field.name = Part(f, 1);
  field.position = ParsePosition(Part(f, 2));
  const auto columns = Split(Part(f, 3), split2);
  field.columnFlag = FirstDigit(columns[0]);
  // Negative columns become 0 because the filter converts them to size_t, where -1 would turn into
  // a huge index.
  field.startColumn = std::max(0, std::atoi(Part(columns, 1).c_str()));
  field.endColumn = std::max(0, std::atoi(Part(columns, 2).c_str()));
  const auto label = Split(Part(f, 4), split2);
  field.labelFlag = FirstDigit(label[0]);
  field.label = Part(label, 1);
  const std::string kinds = Part(label, 2);
  // Two digits side by side: "13" sets value kind 1 and extract mode 3.
  if (kinds.size() >= 1) field.valueKind = kinds[0] - '0';
  if (kinds.size() >= 2) field.extractMode = kinds[1] - '0';
  // The separator is written as a decimal character code, so "44" means a comma.
  if (field.valueKind == 1 && field.extractMode == 3)
    field.separator = static_cast<char>(std::atoi(Part(label, 3).c_str()));
  field.excluded = ParseExcluded(Part(f, 5));
  return field;
}

}  // namespace

bool PositionTests::Pass(const std::string& line) const {
  return (!beginsWithNumber || BeginsWithNumber(line)) && (!endsWithNumber || EndsWithNumber(line)) &&
         (!beginsWithNonNumber || BeginsWithNonNumber(line)) &&
         (!endsWithNonNumber || EndsWithNonNumber(line));
}

PosDeviceType LoadPosDeviceType(const std::filesystem::path& deviceTypeFile) {
  PosDeviceType type;
  const dvr::config::ConfigFile file(deviceTypeFile);
  const char split1 = static_cast<char>(file.Byte("GENERAL", "SPLIT1", 7));
  const char split2 = static_cast<char>(file.Byte("GENERAL", "SPLIT2", 8));
  auto value = [&](const char* section, int i) {
    return file.String(section, "DATA" + std::to_string(i)).substr(0, kMaxValue);
  };
  const int kinds = std::clamp(file.Int("TRANS_EVENT", "LEN", 0), 0, PosDeviceType::kMaxKinds);
  for (int i = 1; i <= kinds; ++i) type.kinds.push_back(ParseKind(value("TRANS_EVENT", i), split1));
  const int fields = std::clamp(file.Int("POS_SEARCH", "LEN", 0), 0, PosDeviceType::kMaxFields);
  for (int i = 1; i <= fields; ++i)
    type.fields.push_back(ParseField(value("POS_SEARCH", i), split1, split2));
  return type;
}

}  // namespace rgate
