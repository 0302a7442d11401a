#pragma once
// CJournalDoc: the log viewer's record store. One data file at a time is
// read into the groups of CEventLogFile's read mode (one group per type
// code the skin file's BUFFER_<n> names); the search worker walks those
// groups, so every load first stops and joins it.

#include <array>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "common/eventlog/event_log_file.h"
#include "journal/skin_file.h"

namespace journal {

// One search type choice of COMBO_<n>: empty text when the filter hides it.
struct ComboItem {
  std::string text;
  int value = 0;
};
inline constexpr int kMaxComboItems = 50;

class CJournalDoc {
 public:
  // `access` is the "/A" view filter of the command line; "-u" stands for none.
  CJournalDoc(CSkinFile skin, std::string access);
  ~CJournalDoc();

  const CSkinFile& skin() const { return skin_; }
  const std::string& access() const { return access_; }
  const dvr::eventlog::CEventLogFile& store() const { return store_; }

  // The records of one code (none when no group holds it).
  const std::vector<dvr::eventlog::tagLOGRECORD>* Records(int code) const;
  int RecordCount(int code) const;

  // The start: read mode with group 1's codes; the command line's file when
  // both folder and name are given, else in log mode the recorder's log
  // (`logFile`, the LogFile setting); the path becomes DATAFILE_1.
  void LoadInitial(const std::string& folder, const std::string& fileName,
                   const std::filesystem::path& logFile);
  // Reads `file` with the codes of group `group`; true when it was opened.
  bool LoadFile(int group, const std::filesystem::path& file);
  // The standard load of a group: its back data file while its flag is set,
  // else its data file.
  bool LoadGroup(int group);
  int currentGroup() const { return currentGroup_; }
  void SetCurrentGroup(int group) { currentGroup_ = group; }

  int groupCount() const { return groupCount_; }
  // Flag of group g (1..count); a g outside is no group.
  bool BackData(int group) const;
  void SetBackData(int group, bool on);

  void LoadComboItems(int group);
  const std::array<ComboItem, kMaxComboItems>& comboItems() const { return combo_; }
  int comboCount() const { return comboCount_; }

  // The search worker: one at a time; a new one, and every load, first
  // stops and joins the one before.
  void StartSearch(std::function<void(std::stop_token)> work);
  void StopSearch();

 private:
  CSkinFile skin_;
  std::string access_;
  dvr::eventlog::CEventLogFile store_;
  int currentGroup_ = 0;
  int groupCount_ = 0;
  std::vector<bool> backData_;
  std::array<ComboItem, kMaxComboItems> combo_{};
  int comboCount_ = 0;
  std::jthread search_;
};

// "/A" given: its text; none: "-u".
std::string AccessText(const std::optional<std::string>& access);

}  // namespace journal
