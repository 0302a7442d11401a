#pragma once
// CSkinFile: the log viewer's skin file of one mode ("skin/DvrEvent.ini" in
// event mode 0, "skin/DvrLog.ini" in log mode 2 of the program folder),
// which lays out the tree, the lists, the search choices and the hand-off
// flags. Every read goes to the file afresh; a mode other than 0 and 2 has
// no file, so every read gives its default. The viewer writes only the
// DATAFILE_<n> keys.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace journal {

inline constexpr int kEventMode = 0;
inline constexpr int kLogMode = 2;

// Alignment, width in pixels and caption of one list column.
struct ColumnSpec {
  enum class Align { Left, Centre, Right };
  Align align = Align::Right;
  int width = 100;
  std::string caption;
  bool operator==(const ColumnSpec&) const = default;
};

// One "code,filter,caption,more..." entry of a LOGDATA_<n> or COMBO_<n> section.
std::vector<std::string> SplitFields(std::string_view value, size_t maxFields = 50);

class CSkinFile {
 public:
  // The file of the mode in the skin folder; none for another mode.
  CSkinFile(const std::filesystem::path& skinFolder, int mode);
  // The skin folder beside the program.
  static std::filesystem::path ProgramSkinFolder();

  int mode() const { return mode_; }
  const std::filesystem::path& file() const { return file_; }

  // The value, or the key itself when it is empty or missing.
  std::string Text(std::string_view section, std::string_view key) const;
  int Int(std::string_view section, std::string_view key) const;
  int TreeGroupCount() const;  // TREE_DATA Count, at most 10

  // COLUM DATA (the search lists' columns: `count` default, all keys or all
  // but the last) and ROOT COLUM DATA.
  std::vector<ColumnSpec> SearchColumns(bool eventSearch) const;
  std::vector<ColumnSpec> GroupViewColumns() const;
  // COLUM_DATA_<code> (0: the root view).
  std::vector<ColumnSpec> ItemColumns(int code) const;

  // Data_1 .. Data_Count of LOGDATA_<group>: entry 0 is the group itself.
  std::vector<std::string> GroupEntries(int group) const;
  // BUFFER_<group>; COLUM_INFO_<code>. A count of 50 or more gives none.
  std::vector<int> GroupTypeCodes(int group) const;
  std::vector<int> ColumnKinds(int code) const;
  // The hand-off flags of POPUP_<group>, in sub-number order.
  std::vector<int> PopupFlags(int group) const;
  // LOGDATA_STRING DATA_1 .. DATA_6.
  std::array<std::string, 6> SubKindTexts() const;

  std::string GroupDataFile(bool backData, int group) const;
  bool SetGroupDataFile(bool backData, int group, std::string_view path) const;

 private:
  std::string Value(std::string_view section, std::string_view key,
                    std::string_view fallback) const;
  std::vector<ColumnSpec> Columns(std::string_view section, std::string_view countDefault,
                                  bool dropLast) const;
  std::vector<int> IntList(std::string_view section) const;

  std::filesystem::path file_;
  int mode_;
};

ColumnSpec ParseColumnSpec(std::string_view text, ColumnSpec::Align before);

}  // namespace journal
