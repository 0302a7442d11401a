/*
 * Reads the skin's INI file for the log or event mode and turns its sections into column specs,
 * code lists and captions. The lookups go through Value, which supplies the fallback for a missing
 * key, and numbers then pass through ToInt. List readers take a Count and then read keys numbered
 * from 1. Nothing is cached, so a change to the file shows at the next call, and SetGroupDataFile
 * writes to that same file.
 */
#include "journal/skin_file.h"

#include <charconv>

#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/text_trim.h"

namespace journal {

namespace {

// Stands in for a missing column entry: centred, 100 wide, captioned ERR_DATA, so the gap is
// visible in the list.
constexpr std::string_view kDefaultColumn = "C,100,ERR_DATA";
constexpr int kMaxListedValues = 50;
constexpr int kMaxGroups = 10;
constexpr int kMaxGroupEntries = 100;

std::string Numbered(std::string_view stem, int n) { return std::string(stem) + std::to_string(n); }

int ToInt(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  int value = 0;
  // from_chars doesn't skip blanks, hence the loop above. It stops at the first character that is
  // no digit, so "12px" gives 12, and text without a number leaves 0.
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

}  // namespace

// Gives at least one field, even for empty text, as long as maxFields is not 0. Text beyond the
// limit is dropped: "a,b,c,d" with a limit of 3 gives a, b and c.
std::vector<std::string> SplitFields(std::string_view value, size_t maxFields) {
  std::vector<std::string> fields;
  while (fields.size() < maxFields) {
    const size_t comma = value.find(',');
    fields.emplace_back(value.substr(0, comma));
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  return fields;
}

ColumnSpec ParseColumnSpec(std::string_view text, ColumnSpec::Align before) {
  const auto fields = SplitFields(text, 3);
  ColumnSpec spec;
  // Index 0 exists because SplitFields was called with a limit above 0.
  const std::string& align = fields[0];
  // An unknown letter takes over the alignment of the column before it.
  spec.align = align == "L"   ? ColumnSpec::Align::Left
               : align == "C" ? ColumnSpec::Align::Centre
               : align == "R" ? ColumnSpec::Align::Right
                              : before;
  spec.width = fields.size() > 1 ? ToInt(fields[1]) : 0;
  if (fields.size() > 2) spec.caption = fields[2];
  return spec;
}

// With any other mode file_ stays empty; lookups then return their fallbacks and SetGroupDataFile
// refuses to write.
CSkinFile::CSkinFile(const std::filesystem::path& skinFolder, int mode) : mode_(mode) {
  if (mode == kEventMode) file_ = skinFolder / "DvrEvent.ini";
  if (mode == kLogMode) file_ = skinFolder / "DvrLog.ini";
}

std::filesystem::path CSkinFile::ProgramSkinFolder() { return win::ProgramFolder() / "skin"; }

std::string CSkinFile::Value(std::string_view section, std::string_view key,
                             std::string_view fallback) const {
  if (file_.empty()) return std::string(fallback);
  // Keys are matched without the blanks at their ends, as the file's own
  // are read ("Typ logów  " is the key "Typ logów").
  return win::GetPrivateProfileString(section, win::Trim(key), fallback, file_);
}

std::string CSkinFile::Text(std::string_view section, std::string_view key) const {
  std::string value = Value(section, key, "");
  // The key doubles as the caption when the entry is missing or empty.
  return value.empty() ? std::string(key) : value;
}

int CSkinFile::Int(std::string_view section, std::string_view key) const {
  return ToInt(Value(section, key, "0"));
}

int CSkinFile::TreeGroupCount() const {
  const int count = Int("TREE_DATA", "Count");
  // Kept within 0 to 10: a Count of -1 gives 0 and 12 gives 10.
  return count < 0 ? 0 : std::min(count, kMaxGroups);
}

std::vector<ColumnSpec> CSkinFile::Columns(std::string_view section, std::string_view countDefault,
                                           bool dropLast) const {
  std::vector<ColumnSpec> specs;
  // Without the file there are no columns at all; otherwise the default count would produce a row
  // of ERR_DATA columns.
  if (file_.empty() || !std::filesystem::exists(file_)) return specs;
  int count = ToInt(Value(section, "Count", countDefault));
  if (dropLast) --count;
  count = std::min(count, 49);
  // The first column has no predecessor, so an unknown letter there means right-aligned.
  ColumnSpec::Align before = ColumnSpec::Align::Right;
  for (int k = 1; k <= count; ++k) {
    specs.push_back(ParseColumnSpec(Value(section, Numbered("Colum_", k), kDefaultColumn), before));
    before = specs.back().align;
  }
  return specs;
}

std::vector<ColumnSpec> CSkinFile::SearchColumns(bool eventSearch) const {
  // The event search leaves out the last column, so without a Count its 5 becomes 4.
  return eventSearch ? Columns("COLUM DATA", "5", true) : Columns("COLUM DATA", "3", false);
}

std::vector<ColumnSpec> CSkinFile::GroupViewColumns() const {
  return Columns("ROOT COLUM DATA", "3", false);
}

std::vector<ColumnSpec> CSkinFile::ItemColumns(int code) const {
  return Columns(Numbered("COLUM_DATA_", code), "0", false);
}

std::vector<std::string> CSkinFile::GroupEntries(int group) const {
  std::vector<std::string> entries;
  if (file_.empty() || !std::filesystem::exists(file_)) return entries;
  const std::string section = Numbered("LOGDATA_", group);
  // Larger counts are cut to 100 and a negative one gives no entries, because the loop doesn't
  // run.
  const int count = std::min(Int(section, "Count"), kMaxGroupEntries);
  for (int k = 1; k <= count; ++k) entries.push_back(Value(section, Numbered("Data_", k), "199,ERR_DATA"));
  return entries;
}

std::vector<int> CSkinFile::IntList(std::string_view section) const {
  std::vector<int> values;
  const int count = Int(section, "Count");
  // A count of 50 or more gives an empty list and is not cut to the limit, unlike in GroupEntries.
  if (count >= kMaxListedValues) return values;
  for (int k = 1; k <= count; ++k) values.push_back(Int(section, Numbered("Data_", k)));
  return values;
}

std::vector<int> CSkinFile::GroupTypeCodes(int group) const { return IntList(Numbered("BUFFER_", group)); }

std::vector<int> CSkinFile::ColumnKinds(int code) const {
  std::vector<int> kinds;
  const std::string section = Numbered("COLUM_INFO_", code);
  const int count = Int(section, "Count");
  // Follows the same rule as IntList, but the keys here are Colum_<k> and not Data_<k>.
  if (count >= kMaxListedValues) return kinds;
  for (int k = 1; k <= count; ++k) kinds.push_back(Int(section, Numbered("Colum_", k)));
  return kinds;
}

std::vector<int> CSkinFile::PopupFlags(int group) const {
  std::vector<int> flags;
  const std::string section = Numbered("POPUP_", group);
  const int count = std::min(Int(section, "Count"), kMaxGroupEntries);
  // A missing flag reads as 0 and still takes its place, so positions keep matching the key
  // numbers.
  for (int k = 1; k <= count; ++k) flags.push_back(Int(section, Numbered("Data_", k)));
  return flags;
}

std::array<std::string, 6> CSkinFile::SubKindTexts() const {
  std::array<std::string, 6> texts;
  // SubKindText relies on this order: DATA_1 to DATA_3 serve type 201, DATA_4 to DATA_6 type 202.
  for (int k = 0; k < 6; ++k) texts[k] = Text("LOGDATA_STRING", Numbered("DATA_", k + 1));
  return texts;
}

std::string CSkinFile::GroupDataFile(bool backData, int group) const {
  // An empty result means that no path is stored for the group.
  return Value(backData ? "BACK_DATA" : "TREE_DATA", Numbered("DATAFILE_", group), "");
}

bool CSkinFile::SetGroupDataFile(bool backData, int group, std::string_view path) const {
  if (file_.empty()) return false;
  return win::WritePrivateProfileString(backData ? "BACK_DATA" : "TREE_DATA",
                                        Numbered("DATAFILE_", group), path, file_);
}

}  // namespace journal
