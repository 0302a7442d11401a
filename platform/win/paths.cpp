/*
 * Maps Windows-style paths to native ones and back. SystemRoot takes the root folder from the
 * environment once, creates it and caches it under g_mutex until ResetPathCache; the windows, run
 * and registry folders are created below it on demand. ToNativePath picks a starting folder from
 * the form of the path, then AppendComponents walks the rest name by name, matching letter case
 * against the disk. ToWindowsPath goes the other way by trying the drive roots from a to z, so the
 * first drive that holds the path names it.
 */
#include "platform/win/paths.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/win/profile.h"
#include "platform/win/text_case.h"

namespace win {
namespace {

std::mutex g_mutex;
std::optional<fs::path> g_root;

// A folder made here is its owner's alone, whatever the file mode mask.
fs::path EnsureDirectory(fs::path dir) {
  std::error_code ec;
  // create_directories returns true only when it made the folder, so an existing one keeps its
  // permissions.
  if (fs::create_directories(dir, ec)) fs::permissions(dir, fs::perms::owner_all, ec);
  return dir;
}

// Appends one component, taking the spelling found on disk when only the
// letter case differs.
fs::path AppendMatching(const fs::path& base, const std::string& name) {
  if (name.empty() || name == ".") return base;
  if (name == "..") return base.parent_path();
  fs::path exact = base / name;
  std::error_code ec;
  // The exact spelling is tried first, so with "Rec" and "rec" side by side the one asked for
  // wins.
  if (fs::exists(exact, ec)) return exact;
  for (const auto& entry : fs::directory_iterator(base.empty() ? fs::path(".") : base, ec)) {
    std::string found = entry.path().filename().string();
    if (EqualNoCase(found, name)) return base / found;
  }
  return exact;
}

fs::path AppendComponents(fs::path base, std::string_view rest) {
  std::string part;
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      base = AppendMatching(base, part);
      part.clear();
    } else {
      part += c;
    }
  }
  return AppendMatching(base, part);
}

}  // namespace

fs::path SystemRootPath() {
  const char* env = std::getenv("DVR_ROOT");
  if (env && *env) return fs::absolute(env);
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp") / ".local/share/vardodvr";
}

fs::path SystemRoot() {
  std::lock_guard lock(g_mutex);
  if (!g_root) g_root = EnsureDirectory(SystemRootPath());
  return *g_root;
}

fs::path WindowsDirectory() { return EnsureDirectory(SystemRoot() / "windows"); }
fs::path RunDirectory() { return EnsureDirectory(SystemRoot() / "run"); }
fs::path RegistryDirectory() { return EnsureDirectory(SystemRoot() / "registry"); }

fs::path DriveRoot(char letter) {
  if (!std::isalpha(static_cast<unsigned char>(letter))) return {};
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  const fs::path root = SystemRoot();
  // An entry such as d=/mnt/disk under [Drives] moves that drive out of the root's own drives
  // folder.
  std::string mapped =
      GetPrivateProfileString("Drives", std::string(1, lower), "", root / "drives.ini");
  if (!mapped.empty()) return fs::path(mapped);
  return root / "drives" / std::string(1, lower);
}

fs::path ToNativePath(std::string_view p) {
  if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') {
    fs::path drive = DriveRoot(p[0]);
    // "D:\Rec\a.dat" leaves "\Rec\a.dat", whose empty first part adds nothing. "D:Rec" gives the
    // same folder as "D:\Rec", as no current folder is kept for a drive.
    return AppendComponents(drive, p.substr(2));
  }
  if (!p.empty() && p[0] == '/') {
    // A native folder with a Windows-style tail ("/opt/dvr\\Sifter.exe").
    std::string native(p);
    std::replace(native.begin(), native.end(), '\\', '/');
    // Only the separators change here; letter case is taken as given.
    return fs::path(native);
  }
  // A path from the root without a drive letter is taken to be on drive c.
  if (!p.empty() && p[0] == '\\') return AppendComponents(DriveRoot('c'), p.substr(1));
  return AppendComponents(fs::path(), p);
}

std::string ToWindowsPath(const fs::path& nativePath) {
  const fs::path target = fs::absolute(nativePath).lexically_normal();
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    const fs::path drive = fs::absolute(DriveRoot(letter)).lexically_normal();
    const fs::path rel = target.lexically_relative(drive);
    // An empty result or one that climbs out with ".." means that the target is not on this drive.
    if (rel.empty() || *rel.begin() == "..") continue;
    if (!fs::exists(drive) && rel == ".") continue;
    std::string out(1, static_cast<char>(std::toupper(letter)));
    out += ":";
    if (rel == ".") return out + "\\";
    for (const auto& part : rel) out += "\\" + part.string();
    return out;
  }
  return nativePath.string();
}

fs::path ProgramFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

void ResetPathCache() {
  std::lock_guard lock(g_mutex);
  // The next SystemRoot call reads the environment again.
  g_root.reset();
}

}  // namespace win
