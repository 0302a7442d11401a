/*
 * Fetches and replaces the settings file and the account table, one request at a time under the
 * mutex. An install first checks the upload, then writes, then logs, so an upload that fails its
 * checks leaves the stored settings and accounts as they were. The user store is built afresh for
 * each request, so no account data is kept between calls. The private helpers take no lock
 * themselves and count on the public method that calls them to hold it.
 */
#include "remotegate/setup_service.h"

#include <chrono>
#include <cstring>
#include <map>
#include <thread>

#include "common/config/config_file.h"
#include "common/config/system_section.h"
#include "common/config/user_password.h"
#include "common/config/user_store.h"
#include "common/eventlog/event_log_file.h"
#include "common/eventlog/log_record.h"
#include "common/records/program_records.h"
#include "platform/win/file_lock.h"
#include "platform/win/systime.h"
#include "remotegate/server_log.h"
#include "remotegate/setup_config_text.h"
#include "remotegate/user_table.h"

namespace rgate {
namespace {

namespace cfg = dvr::config;
using dvr::records::WM_LOGIN_PROMPT;
using dvr::records::WM_REQUEST_RESTART;
using dvr::records::WM_SAVE_LAYOUT;

constexpr const char* kLogTag = "Setup";
constexpr int32_t kSettingsLogType = 201;
constexpr int kChangeLogLimitMB = 5;
constexpr size_t kMaxLoggedKeys = 40;

// A name that fills its field has no terminator, so the read is bounded by the field's size.
std::string Name(const tagUSERENTRY& e) { return std::string(e.name, strnlen(e.name, sizeof e.name)); }
std::string Password(const tagUSERENTRY& e) {
  return std::string(e.password, strnlen(e.password, sizeof e.password));
}

cfg::UserStore StoreOf(const std::filesystem::path& configFile) {
  return cfg::UserStore::ForAllUser(cfg::ReadAllUser(cfg::ConfigFile(configFile)));
}

// Camera b becomes bit b: cameras 0 and 2 give 1 + 4 = 5. The unsigned 1u keeps the shift by 31
// well defined.
uint32_t CameraMask(const tagUSERENTRY& e) {
  uint32_t mask = 0;
  for (int b = 0; b < 32; ++b)
    if (e.cameras[b] != 0) mask |= 1u << b;
  return mask;
}

void WriteChangeLog(const std::string& path, const std::vector<UserChange>& changes,
                    const std::string& peer) {
  if (changes.empty()) return;
  dvr::eventlog::CEventLogFile log;
  log.SetMode(dvr::eventlog::CEventLogFile::kWriteMode);
  if (log.Open(path, kChangeLogLimitMB) != 1) {
    AppendServerLog(kLogTag, "the change log " + path + " cannot be opened");
    return;
  }
  // One time is taken for the whole batch, so the changes of one import share a stamp.
  win::SYSTEMTIME now = win::GetLocalTime();
  now.wDayOfWeek = 0;
  now.wMilliseconds = 0;
  for (const UserChange& change : changes) {
    dvr::eventlog::tagLOGRECORD record = dvr::eventlog::MakeLogRecord(
        kSettingsLogType, 0, change.code, now, 0, ChangeLogText(change.entry));
    // Copies at most one byte less than the field holds, cutting a longer peer; the last byte
    // stays as MakeLogRecord left it.
    std::strncpy(record.source, peer.c_str(), sizeof record.source - 1);
    (void)log.Write(record);
  }
  log.Close();
}

}  // namespace

CSetupService::CSetupService(std::filesystem::path configFile, const CRecorderLink& recorder,
                             std::string changeLog)
    : configFile_(std::move(configFile)), recorder_(recorder), changeLog_(std::move(changeLog)) {}

std::optional<std::string> CSetupService::GetConfig() {
  std::lock_guard lock(mutex_);
  const std::optional<std::string> text = win::ReadWholeFile(configFile_);
  if (!text || text->empty()) return std::nullopt;
  return BlankSecrets(*text);
}

bool CSetupService::PutConfig(std::string_view bytes, const std::string& peer) {
  std::lock_guard lock(mutex_);
  // The size is tested first, so an oversized upload is never parsed.
  if (bytes.size() > kMaxConfigBytes || !IsSettingsText(bytes)) {
    AppendServerLog(kLogTag, "halvane.dat from " + peer + " refused: not a settings file");
    return false;
  }
  // Has to be read before the install, as it supplies both the secrets to keep and the old side of
  // the change list. A missing file counts as empty, so there is no secret to keep and each key of
  // the upload is logged as changed.
  const std::string installed = win::ReadWholeFile(configFile_).value_or("");
  const std::optional<std::string> merged = MergeSecrets(bytes, installed);
  if (!merged) {
    AppendServerLog(kLogTag, "halvane.dat from " + peer + " refused: its secrets cannot be protected");
    return false;
  }
  if (!InstallConfig(*merged, peer)) return false;
  std::string keys;
  const std::vector<std::string> changed = ChangedKeys(installed, *merged);
  // Only key names are logged, not their values, which keeps the secrets out of the log. With 45
  // changed keys the first 40 are listed, followed by ", ...".
  for (size_t i = 0; i < changed.size() && i < kMaxLoggedKeys; ++i)
    keys += (i ? ", " : "") + changed[i];
  if (changed.size() > kMaxLoggedKeys) keys += ", ...";
  AppendServerLog(kLogTag, "halvane.dat installed from " + peer + ", changed: " +
                               (keys.empty() ? std::string("nothing") : keys));
  // The install stands whether or not the recorder is reached. The layout save goes out before the
  // restart request, with a pause between to give it time; the mutex stays held, so other setup
  // requests wait too.
  if (recorder_.IsRunning()) {
    (void)recorder_.Send(WM_SAVE_LAYOUT, 0, 0);
    constexpr auto kLayoutSaveMs = std::chrono::milliseconds(100);
    std::this_thread::sleep_for(kLayoutSaveMs);
    (void)recorder_.Post(WM_REQUEST_RESTART, 1, 0);
  }
  return true;
}

void CSetupService::RotateBackups() {
  std::error_code ec;
  auto backup = [this](int n) {
    std::filesystem::path p = configFile_;
    p.replace_extension(n == 0 ? ".bak" : ".bak" + std::to_string(n));
    return p;
  };
  // Runs from the oldest backup to the newest, so that each name is vacated before the next file
  // moves into it: with three backups .bak1 becomes .bak2, then .bak becomes .bak1.
  for (int n = kBackups - 1; n > 0; --n)
    if (std::filesystem::exists(backup(n - 1), ec))
      std::filesystem::rename(backup(n - 1), backup(n), ec);
  // The current file is copied, not renamed, so that it stays in place until the new text replaces
  // it.
  if (auto old = win::ReadWholeFile(configFile_)) (void)win::WriteFileAtomically(backup(0), *old);
}

bool CSetupService::InstallConfig(const std::string& text, const std::string& peer) {
  RotateBackups();
  if (!win::WriteFileAtomically(configFile_, text)) {
    AppendServerLog(kLogTag, "halvane.dat from " + peer + " cannot be written");
    return false;
  }
  return true;
}

std::optional<std::string> CSetupService::ExportUsers() {
  std::lock_guard lock(mutex_);
  const cfg::UserStore store = StoreOf(configFile_);
  const std::vector<cfg::StoredUser> users = store.ReadAll();
  const int total = store.TotalUser();
  // A partial table is withheld, because importing it again would drop the accounts it lacks.
  if (static_cast<int>(users.size()) < total) return std::nullopt;
  const std::optional<std::string> defaultName = store.DefaultUser();
  std::vector<tagUSERENTRY> entries;
  for (const cfg::StoredUser& u : users) {
    if (entries.size() == kMaxUserEntries) break;
    // The default user is stored as the text of an index. Without one the comparison is false
    // throughout, and no entry is marked as default.
    entries.push_back(EntryFromRecord(u.record, defaultName == std::to_string(u.index)));
  }
  return BuildUserFile(entries);
}

bool CSetupService::ImportUsers(std::string_view bytes, const std::string& peer) {
  bool done;
  {
    std::lock_guard lock(mutex_);
    done = ImportLocked(bytes, peer);
  }
  // Posted after the lock is released and whatever the result was.
  if (recorder_.IsRunning()) (void)recorder_.Post(WM_LOGIN_PROMPT, 1, 0);
  return done;
}

bool CSetupService::ImportLocked(std::string_view bytes, const std::string& peer) {
  std::optional<std::vector<tagUSERENTRY>> entries = ParseUserFile(bytes);
  if (!entries) {
    AppendServerLog(kLogTag, "user table from " + peer + " refused: not a user file");
    return false;
  }
  if (const auto why = CheckUserTable(*entries)) {
    AppendServerLog(kLogTag, "user table from " + peer + " refused: " + *why);
    return false;
  }
  // The table as it is now, read just before it is replaced.
  cfg::UserStore store = StoreOf(configFile_);
  const std::optional<std::string> defaultName = store.DefaultUser();
  std::vector<tagUSERENTRY> before;
  std::map<std::string, std::string> storedPasswords;
  for (const cfg::StoredUser& u : store.ReadAll()) {
    before.push_back(EntryFromRecord(u.record, defaultName == std::to_string(u.index)));
    storedPasswords[u.record.name] = u.record.storedPassword;
  }
  // All records are built before the store is written, so a refusal halfway through the table
  // changes nothing.
  std::vector<std::string> records;
  std::optional<int> defaultIndex;
  for (const tagUSERENTRY& e : *entries) {
    cfg::UserRecord record;
    record.name = Name(e);
    const std::string password = Password(e);
    if (password.empty()) {
      // An empty password means "keep the stored one", as exported tables carry none. The match is
      // by exact name, so a renamed account counts as new and must bring a password.
      const auto kept = storedPasswords.find(record.name);
      if (kept == storedPasswords.end()) {
        AppendServerLog(kLogTag, "user table from " + peer + " refused: the new account " +
                                     record.name + " has no password");
        return false;
      }
      record.storedPassword = kept->second;
    } else {
      record.storedPassword = cfg::ProtectPassword(password);
      if (record.storedPassword.empty()) return false;
    }
    cfg::UserRights rights;
    // A right is granted only by the value 1; other values count as not held.
    for (int i = 0; i < cfg::kRightCount; ++i) rights.rights[i] = e.rights[i] == 1;
    rights.level = e.level;
    record.rights = cfg::FormatRights(rights, CameraMask(e));
    record.extra1 = e.extra1;
    record.extra2 = e.extra2;
    // The first entry marked default wins. Its index is the position its record is about to take,
    // so this must stay ahead of the push_back.
    if (e.isDefault && !defaultIndex) defaultIndex = static_cast<int>(records.size());
    records.push_back(cfg::FormatUserRecord(record));
  }
  if (!store.WriteTable(records, defaultIndex)) {
    AppendServerLog(kLogTag, "user table from " + peer + " could not be written");
    return false;
  }
  const auto passwordChanged = [&](const tagUSERENTRY& e) {
    const auto kept = storedPasswords.find(Name(e));
    return kept == storedPasswords.end() || cfg::RevealPassword(kept->second) != Password(e);
  };
  // Must run before the passwords are zeroed, because passwordChanged still reads them from the
  // entries.
  WriteChangeLog(changeLog_, UserChanges(before, *entries, passwordChanged), peer);
  for (tagUSERENTRY& e : *entries) std::memset(e.password, 0, sizeof e.password);
  AppendServerLog(kLogTag, "user table installed from " + peer + ": " +
                               std::to_string(records.size()) + " accounts");
  return true;
}

}  // namespace rgate
