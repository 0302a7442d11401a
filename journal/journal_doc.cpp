/*
 * Keeps the records of a data file in memory together with the thread that searches them. The skin
 * file supplies a group's type codes and file name; LoadFile sets the store's read mode from the
 * codes, then opens, reads and closes the file. No lock guards store_: LoadFile relies on joining
 * the worker before it changes anything.
 */
#include "journal/journal_doc.h"

#include "platform/win/paths.h"

namespace journal {

using dvr::eventlog::CEventLogFile;

std::string AccessText(const std::optional<std::string>& access) {
  return access && !access->empty() ? *access : std::string("-u");
}

CJournalDoc::CJournalDoc(CSkinFile skin, std::string access)
    : skin_(std::move(skin)), access_(std::move(access)) {
  groupCount_ = skin_.TreeGroupCount();
  backData_.assign(groupCount_ + 1, false);
}

CJournalDoc::~CJournalDoc() { StopSearch(); }

// The result points into store_ and is no copy, so it must not be kept across a load.
const std::vector<dvr::eventlog::tagLOGRECORD>* CJournalDoc::Records(int code) const {
  for (const auto& group : store_.GetGroups())
    if (group.typeCode == code) return &group.records;
  return nullptr;
}

int CJournalDoc::RecordCount(int code) const {
  const auto* records = Records(code);
  return records ? static_cast<int>(records->size()) : 0;
}

bool CJournalDoc::LoadFile(int group, const std::filesystem::path& file) {
  StopSearch();
  const std::vector<int> codes = skin_.GroupTypeCodes(group);
  store_.SetMode(CEventLogFile::kReadMode, nullptr, codes.data(), static_cast<int>(codes.size()));
  // Only a return of 2 counts as opened. On failure the search has already been stopped and the
  // read mode already set to the new codes.
  if (store_.Open(file.string(), 0) != 2) return false;
  store_.ReadAll();
  store_.Close();
  return true;
}

bool CJournalDoc::LoadGroup(int group) {
  const std::string file = skin_.GroupDataFile(BackData(group), group);
  return LoadFile(group, win::ToNativePath(file));
}

void CJournalDoc::LoadInitial(const std::string& folder, const std::string& fileName,
                              const std::filesystem::path& logFile) {
  if (!folder.empty() && !fileName.empty()) {
    std::string path = folder;
    // The added separator follows the folder's own style: "/data" gets a slash, "C:\logs" a
    // backslash, and so does a name with neither.
    if (path.back() != '\\' && path.back() != '/') path += path.find('/') != std::string::npos ? '/' : '\\';
    path += fileName;
    LoadFile(1, win::ToNativePath(path));
    // From here on LoadGroup(1) reads this path while the group's back data flag is off.
    skin_.SetGroupDataFile(false, 1, path);
  } else if (skin_.mode() == kLogMode) {
    skin_.SetGroupDataFile(false, 1, logFile.string());
    LoadFile(1, logFile);
  } else {
    const std::vector<int> codes = skin_.GroupTypeCodes(1);
    store_.SetMode(CEventLogFile::kReadMode, nullptr, codes.data(), static_cast<int>(codes.size()));
    // With no file to read, the current group stays as it was and no search types are loaded.
    return;
  }
  currentGroup_ = 1;
  LoadComboItems(1);
}

bool CJournalDoc::BackData(int group) const {
  // Groups count from 1 and the flags from 0, so group 3 is backData_[2].
  return group >= 1 && group <= groupCount_ && backData_[group - 1];
}

void CJournalDoc::SetBackData(int group, bool on) {
  if (group >= 1 && group <= groupCount_) backData_[group - 1] = on;
}

void CJournalDoc::LoadComboItems(int group) {
  const std::string section = "COMBO_" + std::to_string(group);
  // The clamp keeps k - 1 inside the fixed array of 50, whatever count the skin file gives.
  comboCount_ = std::clamp(skin_.Int(section, "Count"), 0, kMaxComboItems);
  combo_ = {};
  for (int k = 1; k <= comboCount_; ++k) {
    const auto fields = SplitFields(skin_.Text(section, "Data_" + std::to_string(k)), 3);
    // A hidden or incomplete entry leaves its slot empty instead of moving the later ones up, so
    // entry k is always found at k - 1.
    if (fields.size() < 3 || fields[1].find(access_) == std::string::npos) continue;
    combo_[k - 1] = {fields[2].substr(0, 51), std::atoi(fields[0].c_str())};
  }
}

void CJournalDoc::StartSearch(std::function<void(std::stop_token)> work) {
  StopSearch();
  // std::jthread hands its own stop token to work, the one request_stop() signals.
  search_ = std::jthread(std::move(work));
}

void CJournalDoc::StopSearch() {
  if (!search_.joinable()) return;
  // The request only sets a flag and join() waits for the worker to return, so work has to poll
  // its token. For the same reason the worker must not call this itself.
  search_.request_stop();
  search_.join();
}

}  // namespace journal
