/*
 * Answers reads from a parsed copy of the file and turns each write into a locked read, change and
 * replace. Reads go through Load, whose cache is shared by all threads of the process and checked
 * against the file on each call. Writes go through Modify, which bypasses the cache and hands a
 * line-by-line document to a callback that reports whether it changed anything. The cache is not
 * told of writes; the next read notices the file's new identity.
 */
#include "platform/win/profile.h"

#include "platform/win/file_lock.h"
#include "platform/win/ini_file.h"
#include "platform/win/private_files.h"
#include "platform/win/text_case.h"
#include "platform/win/text_trim.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <memory>
#include <mutex>

namespace win {
namespace fs = std::filesystem;
namespace {

// Parsed files are kept while their identity (inode, size, change time) holds,
// so that a program reading hundreds of keys parses the file once.
struct CacheEntry {
  ino_t inode = 0;
  off_t size = 0;
  timespec mtime{};
  std::shared_ptr<const IniFile> parsed;
};
std::mutex g_cacheMutex;
std::map<std::string, CacheEntry> g_cache;

std::shared_ptr<const IniFile> Load(const fs::path& path) {
  static const auto kEmpty = std::make_shared<const IniFile>();
  struct stat st {};
  // Checked before the cache, so a file whose permissions were loosened is refused even while its
  // parsed copy is current. Callers get an empty file, not a null pointer.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || !TrustFile(path)) return kEmpty;
  std::lock_guard lock(g_cacheMutex);
  CacheEntry& entry = g_cache[path.string()];
  if (entry.parsed && entry.inode == st.st_ino && entry.size == st.st_size &&
      entry.mtime.tv_sec == st.st_mtim.tv_sec && entry.mtime.tv_nsec == st.st_mtim.tv_nsec)
    return entry.parsed;
  const std::optional<std::string> content = ReadWholeFile(path);
  if (!content) return kEmpty;
  auto parsed = std::make_shared<IniFile>();
  parsed->Parse(*content);
  // The identity comes from the stat made before the read: if the file changed in between, the
  // next call sees a mismatch and parses again.
  entry = CacheEntry{st.st_ino, st.st_size, st.st_mtim, std::move(parsed)};
  return entry.parsed;
}

// Holds an exclusive lock on the file's folder for a read-modify-write, so
// that two programs changing one file at once both keep their change.
class FolderLock {
 public:
  // The folder is locked, not the file: the write renames a new file into place, and a lock on the
  // old one would no longer hold back others.
  explicit FolderLock(const fs::path& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// A new file is its owner's alone; an existing one keeps its permission bits.
unsigned ModeFor(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
}

template <typename Change>
bool Modify(const fs::path& path, Change change) {
  fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The lock must be held before the read; otherwise a change made by another program in between
  // would be overwritten.
  FolderLock lock(folder);
  if (!lock.ok() || !TrustFile(path)) return false;
  IniDocument file = IniDocument::Parse(ReadWholeFile(path).value_or(""));
  if (!change(file)) return true;  // nothing to change
  return WriteFileAtomically(path, file.Text(), ModeFor(path));
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const fs::path& file) {
  return Load(file)->Find(section, key).value_or(std::string(Trim(defaultValue)));
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const fs::path& file) {
  const std::optional<std::string> value = Load(file)->Find(section, key);
  if (!value || value->empty()) return defaultValue;
  std::string_view v = *value;
  bool negative = false;
  if (!v.empty() && (v.front() == '-' || v.front() == '+')) {
    negative = v.front() == '-';
    v.remove_prefix(1);
  }
  unsigned base = 10;
  if (v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X')) {
    base = 16;
    v.remove_prefix(2);
  }
  // Unsigned arithmetic wraps without undefined behaviour: "4294967295" comes out as -1. "-0x1F"
  // is read as a minus, base 16, then 31, giving -31.
  uint32_t result = 0;
  for (char c : v) {
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
      digit = static_cast<unsigned>(ToLowerAscii(c) - 'a' + 10);
    else break;
    result = result * base + digit;
  }
  return static_cast<int>(negative ? 0u - result : result);
}

ProfileEntries GetPrivateProfileSection(std::string_view section, const fs::path& file) {
  return Load(file)->Section(section);
}

std::vector<std::string> GetPrivateProfileSectionNames(const fs::path& file) {
  return Load(file)->SectionNames();
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value, const fs::path& path) {
  return Modify(path, [&](IniDocument& file) {
    size_t header = file.FindSection(section);
    if (header == IniDocument::npos) {
      // Deleting from a missing section is no change, which Modify reports as success.
      if (!value) return false;
      if (!file.endsWithNewline) file.endsWithNewline = true;
      file.lines.push_back(ParseIniLine("[" + std::string(section) + "]"));
      file.lines.push_back(ParseIniLine(std::string(key) + "=" + std::string(*value)));
      return true;
    }
    size_t end = file.SectionEnd(header);
    // A new key goes after the last entry: with the header at 0, entries at 1 and 2 and a blank
    // line at 3, it is inserted at 3, and the blank line stays below it. A section without entries
    // takes it right below the header.
    size_t lastEntry = header;
    for (size_t i = header + 1; i < end; ++i) {
      IniLine& line = file.lines[i];
      if (line.kind != IniLine::kEntry) continue;
      lastEntry = i;
      if (!EqualNoCase(line.name, key)) continue;
      if (!value) {
        file.lines.erase(file.lines.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
      // Keeps the key as the file spells it. Only the first matching line is changed.
      line = ParseIniLine(line.name + "=" + std::string(*value));
      return true;
    }
    if (!value) return false;
    file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1),
                      ParseIniLine(std::string(key) + "=" + std::string(*value)));
    // True when the new line is the file's last: lastEntry 4 puts it at 5, and the file then has 6
    // lines.
    if (lastEntry + 2 == file.lines.size()) file.endsWithNewline = true;
    return true;
  });
}

bool WritePrivateProfileInt(std::string_view section, std::string_view key, int value,
                            const fs::path& file) {
  return WritePrivateProfileString(section, key, std::to_string(value), file);
}

bool DeletePrivateProfileSection(std::string_view section, const fs::path& path) {
  return Modify(path, [&](IniDocument& file) {
    size_t header = file.FindSection(section);
    if (header == IniDocument::npos) return false;
    // The range starts at the header itself, so comments and blank lines inside the section go
    // with it.
    file.lines.erase(file.lines.begin() + static_cast<std::ptrdiff_t>(header),
                     file.lines.begin() + static_cast<std::ptrdiff_t>(file.SectionEnd(header)));
    return true;
  });
}

}  // namespace win
