#include "platform/win/profile.h"

#include "platform/win/file_lock.h"
#include "platform/win/text_case.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

namespace win {
namespace fs = std::filesystem;
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// One line of the file as read, without its line break.
struct Line {
  enum Kind { kOther, kSection, kEntry } kind = kOther;
  std::string text;
  std::string name;   // section name or key, trimmed
  std::string value;  // entry value, trimmed and unquoted
};

struct ParsedFile {
  std::vector<Line> lines;
  std::string newline = "\n";
  bool endsWithNewline = true;
};

Line ParseLine(std::string text) {
  Line line;
  std::string_view t = Trim(text);
  if (!t.empty() && t.front() == '[') {
    size_t close = t.find(']');
    line.kind = Line::kSection;
    line.name = std::string(Trim(t.substr(1, close == std::string_view::npos ? t.npos : close - 1)));
  } else if (size_t eq = t.find('='); eq != std::string_view::npos && t.front() != ';') {
    line.kind = Line::kEntry;
    line.name = std::string(Trim(t.substr(0, eq)));
    std::string_view v = Trim(t.substr(eq + 1));
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    line.value = std::string(v);
  }
  line.text = std::move(text);
  return line;
}

ParsedFile Parse(const std::string& content) {
  ParsedFile file;
  if (content.find("\r\n") != std::string::npos) file.newline = "\r\n";
  file.endsWithNewline = content.empty() || content.back() == '\n';
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find('\n', pos);
    if (end == std::string::npos) end = content.size();
    std::string text = content.substr(pos, end - pos);
    if (!text.empty() && text.back() == '\r') text.pop_back();
    file.lines.push_back(ParseLine(std::move(text)));
    pos = end + 1;
  }
  return file;
}

std::string Serialise(const ParsedFile& file) {
  std::string out;
  for (size_t i = 0; i < file.lines.size(); ++i) {
    out += file.lines[i].text;
    if (i + 1 < file.lines.size() || file.endsWithNewline) out += file.newline;
  }
  return out;
}

bool ReadWhole(const fs::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// Parsed files are kept while their identity (inode, size, change time) holds,
// so that a program reading hundreds of keys parses the file once.
struct CacheEntry {
  ino_t inode = 0;
  off_t size = 0;
  timespec mtime{};
  std::shared_ptr<const ParsedFile> parsed;
};
std::mutex g_cacheMutex;
std::map<std::string, CacheEntry> g_cache;

std::shared_ptr<const ParsedFile> Load(const fs::path& path) {
  static const auto kEmpty = std::make_shared<const ParsedFile>();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return kEmpty;
  std::lock_guard lock(g_cacheMutex);
  CacheEntry& entry = g_cache[path.string()];
  if (entry.parsed && entry.inode == st.st_ino && entry.size == st.st_size &&
      entry.mtime.tv_sec == st.st_mtim.tv_sec && entry.mtime.tv_nsec == st.st_mtim.tv_nsec)
    return entry.parsed;
  std::string content;
  if (!ReadWhole(path, content)) return kEmpty;
  entry = CacheEntry{st.st_ino, st.st_size, st.st_mtim,
                     std::make_shared<const ParsedFile>(Parse(content))};
  return entry.parsed;
}

// The index of the first header of the section, or npos.
size_t FindSection(const ParsedFile& file, std::string_view section) {
  for (size_t i = 0; i < file.lines.size(); ++i)
    if (file.lines[i].kind == Line::kSection && EqualNoCase(file.lines[i].name, section)) return i;
  return std::string::npos;
}

// One past the last line that belongs to the section starting at `header`.
size_t SectionEnd(const ParsedFile& file, size_t header) {
  size_t i = header + 1;
  while (i < file.lines.size() && file.lines[i].kind != Line::kSection) ++i;
  return i;
}

const Line* FindEntry(const ParsedFile& file, std::string_view section, std::string_view key) {
  size_t header = FindSection(file, section);
  if (header == std::string::npos) return nullptr;
  for (size_t i = header + 1, end = SectionEnd(file, header); i < end; ++i)
    if (file.lines[i].kind == Line::kEntry && EqualNoCase(file.lines[i].name, key))
      return &file.lines[i];
  return nullptr;
}

// Holds an exclusive lock on the file's folder for a read-modify-write, so
// that two programs changing one file at once both keep their change.
class FolderLock {
 public:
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

// A new file is readable by everyone (it holds settings, not secrets); an
// existing one keeps its permission bits.
unsigned ModeFor(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
}

template <typename Change>
bool Modify(const fs::path& path, Change change) {
  fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  FolderLock lock(folder);
  if (!lock.ok()) return false;
  std::string content;
  ReadWhole(path, content);
  ParsedFile file = Parse(content);
  if (!change(file)) return true;  // nothing to change
  return WriteFileAtomically(path, Serialise(file), ModeFor(path));
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, const fs::path& file) {
  auto parsed = Load(file);
  const Line* entry = FindEntry(*parsed, section, key);
  return entry ? entry->value : std::string(Trim(defaultValue));
}

int GetPrivateProfileInt(std::string_view section, std::string_view key, int defaultValue,
                         const fs::path& file) {
  auto parsed = Load(file);
  const Line* entry = FindEntry(*parsed, section, key);
  if (!entry || entry->value.empty()) return defaultValue;
  std::string_view v = entry->value;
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
  uint32_t result = 0;
  for (char c : v) {
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (base == 16 && std::isxdigit(static_cast<unsigned char>(c)))
      digit = static_cast<unsigned>(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    else break;
    result = result * base + digit;
  }
  return static_cast<int>(negative ? 0u - result : result);
}

ProfileEntries GetPrivateProfileSection(std::string_view section, const fs::path& file) {
  auto parsed = Load(file);
  ProfileEntries out;
  size_t header = FindSection(*parsed, section);
  if (header == std::string::npos) return out;
  for (size_t i = header + 1, end = SectionEnd(*parsed, header); i < end; ++i)
    if (parsed->lines[i].kind == Line::kEntry)
      out.emplace_back(parsed->lines[i].name, parsed->lines[i].value);
  return out;
}

std::vector<std::string> GetPrivateProfileSectionNames(const fs::path& file) {
  auto parsed = Load(file);
  std::vector<std::string> out;
  for (const Line& line : parsed->lines)
    if (line.kind == Line::kSection) out.push_back(line.name);
  return out;
}

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::optional<std::string_view> value, const fs::path& path) {
  return Modify(path, [&](ParsedFile& file) {
    size_t header = FindSection(file, section);
    if (header == std::string::npos) {
      if (!value) return false;
      if (!file.endsWithNewline) file.endsWithNewline = true;
      file.lines.push_back(ParseLine("[" + std::string(section) + "]"));
      file.lines.push_back(ParseLine(std::string(key) + "=" + std::string(*value)));
      return true;
    }
    size_t end = SectionEnd(file, header);
    size_t lastEntry = header;
    for (size_t i = header + 1; i < end; ++i) {
      Line& line = file.lines[i];
      if (line.kind != Line::kEntry) continue;
      lastEntry = i;
      if (!EqualNoCase(line.name, key)) continue;
      if (!value) {
        file.lines.erase(file.lines.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
      line = ParseLine(line.name + "=" + std::string(*value));
      return true;
    }
    if (!value) return false;
    file.lines.insert(file.lines.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1),
                      ParseLine(std::string(key) + "=" + std::string(*value)));
    if (lastEntry + 2 == file.lines.size()) file.endsWithNewline = true;
    return true;
  });
}

bool WritePrivateProfileInt(std::string_view section, std::string_view key, int value,
                            const fs::path& file) {
  return WritePrivateProfileString(section, key, std::to_string(value), file);
}

bool DeletePrivateProfileSection(std::string_view section, const fs::path& path) {
  return Modify(path, [&](ParsedFile& file) {
    size_t header = FindSection(file, section);
    if (header == std::string::npos) return false;
    file.lines.erase(file.lines.begin() + static_cast<std::ptrdiff_t>(header),
                     file.lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(file, header)));
    return true;
  });
}

}  // namespace win
