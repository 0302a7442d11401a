// dvrbackup: the backup engine from the command line: a minute or a range of
// frames, or whole volume files, copied into a backup folder; the disks,
// volumes and day indexes of the database listed.
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "archiver/backup_engine.h"
#include "archiver/backup_settings.h"
#include "archiver/backup_volume_manager.h"
#include "common/program_help.h"
#include "platform/recstore/db_disk_reader.h"
#include "platform/recstore/volume_info.h"
#include "platform/win/paths.h"

namespace {

using archiver::SYSTEMTIME;

constexpr char kName[] = "dvrbackup";
constexpr dvr::ProgramHelp kHelp{
    kName,
    "usage: dvrbackup minute FOLDER \"YYYY-MM-DD HH:MM\" [--cameras LIST]\n"
    "       dvrbackup range FOLDER FROM TO [--cameras LIST]\n"
    "       dvrbackup volumes FOLDER FROM TO\n"
    "       dvrbackup list [FOLDER]\n"
    "       dvrbackup walk DISK DRIVE VOLUME\n"
    "\n"
    "minute copies one clock minute of the cameras (LIST: 0-based numbers,\n"
    "\"0,1,2\"; all when not given) frame by frame into a backup folder, made\n"
    "with the first frame (an unrecorded minute makes none). range copies from\n"
    "FROM (\"YYYY-MM-DD HH:MM[:SS]\", or \"first\" for the first recorded day)\n"
    "up to TO and prints where it stopped. volumes copies the volume files\n"
    "recorded between FROM and TO with their filtered day indexes. The folders\n"
    "open in the playback program like a database. list prints the recording\n"
    "disks (and the listed ones whose header does not load, as missing),\n"
    "their volumes with the times they hold, and the day indexes; with FOLDER,\n"
    "the volumes of that one folder (a backup folder, or a disk's M4DATA folder\n"
    "found elsewhere). walk prints the volume files from a position kept as disk\n"
    "index, its drive letter and volume number (\"1 E 7\") to the newest one; it\n"
    "refuses a position whose disk index names another drive now.\n"
    "Every status code the engine raises is printed as \"status N\".",
    "0 done, 1 nothing copied or a copy failed, 2 bad usage"};

// Reads a time, or "first", which gives the all-zero SYSTEMTIME. Callers recognise that value by
// wYear being 0: it can serve as FROM, while minute refuses it for its one time and range refuses
// it for TO.
bool ParseTime(const std::string& text, SYSTEMTIME* out) {
  if (text == "first") {
    *out = SYSTEMTIME{};
    return true;
  }
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  const int n = std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  // sscanf returns the number of fields it converted. "2024-03-05 14:30" gives 5 and leaves the
  // seconds at 0; a date alone gives 3 and is refused.
  if (n < 5) return false;
  *out = SYSTEMTIME{uint16_t(y), uint16_t(mo), 0, uint16_t(d), uint16_t(h), uint16_t(mi), uint16_t(s), 0};
  // sscanf checks no ranges: "2024-13-40 25:70" also converts five fields, so refusing such a time
  // rests on this call.
  return win::IsValidSystemTime(*out);
}

std::string Format(const SYSTEMTIME& t) { return archiver::CBackupSettings::FormatTime(t); }

// The command line as main has sorted it. times holds the words left after the folder: times for
// the copying commands, the folder for list, the position for walk. cameras has 1 for each camera
// to copy.
struct Arguments {
  std::string command, folder;
  std::vector<std::string> times;
  std::array<int, archiver::kBackupCameras> cameras{};
};

// Copies one minute between OpenTarget and CloseTarget on an engine that main has opened. The exit
// status is 0 only when the copy is done, the target closed well and at least one frame was
// counted, so an unrecorded minute ends with 1.
int Minute(archiver::CBackupEngine& engine, const Arguments& a) {
  SYSTEMTIME at{};
  if (a.times.size() != 1 || !ParseTime(a.times[0], &at) || at.wYear == 0)
    return dvr::UsageError(kName, "minute needs FOLDER and \"YYYY-MM-DD HH:MM\"");
  if (!engine.OpenTarget(a.folder.c_str())) return 1;
  int saved = 0;
  // The notices must be set before the copy starts. The second one refers to the local saved, so
  // it must not be called after this function has returned.
  engine.SetNotices({[](int code) { std::cout << "status " << code << "\n"; },
                     [&](int, int) { ++saved; }});
  const int result =
      engine.CopyMinute(a.folder.c_str(), at.wYear, at.wMonth, at.wDay, at.wHour, at.wMinute,
                        a.cameras.data());
  // The target is closed before the outcome is judged, because a failed close turns a finished
  // copy into status 1.
  const bool closed = engine.CloseTarget();
  std::cout << "copied " << saved << " frames"
            << (result == archiver::kCopyNothing ? " (nothing recorded)" : "") << "\n";
  return result == archiver::kCopyDone && closed && saved > 0 ? 0 : 1;
}

// Puts TO and the cameras into a schedule entry, since CopyRange takes its end and cameras from
// one; FROM goes in separately and may be the zero time. Unlike Minute, the frame count has no
// part in the exit status.
int Range(archiver::CBackupEngine& engine, const Arguments& a) {
  SYSTEMTIME from{}, to{};
  if (a.times.size() != 2 || !ParseTime(a.times[0], &from) || !ParseTime(a.times[1], &to) ||
      to.wYear == 0)
    return dvr::UsageError(kName, "range needs FOLDER, FROM and TO");
  archiver::tagBACKUP_SCHEDULE entry;
  for (int c = 0; c < archiver::kBackupCameras; ++c) entry.cameras[c] = a.cameras[c] ? 1 : 0;
  // The seconds of TO are not carried into the entry: 14:30:45 and 14:30:00 ask for the same end.
  entry.endYear = to.wYear, entry.endMonth = to.wMonth, entry.endDay = to.wDay;
  entry.hour = to.wHour, entry.minute = to.wMinute;
  if (!engine.OpenTarget(a.folder.c_str())) return 1;
  int saved = 0;
  engine.SetNotices({[](int code) { std::cout << "status " << code << "\n"; },
                     [&](int, int) { ++saved; }});
  const int result = engine.CopyRange(entry, from);
  const bool closed = engine.CloseTarget();
  std::cout << "copied " << saved << " frames, stopped at " << Format(engine.rangeEnd()) << "\n";
  return result == archiver::kCopyDone && closed ? 0 : 1;
}

// Works without the backup engine: the manager first collects the paths of the volume files, then
// copies exactly that list. An empty list ends with status 1 before the target is touched by a
// copy.
int Volumes(const Arguments& a) {
  SYSTEMTIME from{}, to{};
  if (a.times.size() != 2 || !ParseTime(a.times[0], &from) || !ParseTime(a.times[1], &to))
    return dvr::UsageError(kName, "volumes needs FOLDER, FROM and TO");
  archiver::CBackupVolumeManager manager;
  // Rows with flag 1 replace the text of the row before, which plain output cannot do, so only
  // newly added rows are printed.
  manager.SetLogHandler([](const std::string& text, int flag) {
    if (flag == 0) std::cout << text << "\n";
  });
  std::vector<std::string> volumes, days;
  manager.CollectVolumes(from, to, a.folder, volumes, days);
  if (volumes.empty()) {
    std::cout << "no volume recorded then\n";
    return 1;
  }
  // With 0 and no job the disk-full handler may not run: this command has no scheduled job whose
  // root could be cleared of old backups.
  const int result = manager.CopyVolumes(volumes, a.folder, 0, nullptr);
  std::cout << "copied " << volumes.size() << " volumes\n";
  return result == archiver::kVolumesCopied ? 0 : 1;
}

// Prints the volumes of whatever the caller has opened in info, the whole database or a single
// folder, so info must be open before the call.
void PrintVolumes(recstore::CDBVolumeInfo& info) {
  int disk = 0;
  unsigned long volume = 0;
  char path[recstore::kMaxPath] = {};
  if (!info.MoveFirstVolume(SYSTEMTIME{}, &disk, &volume, path)) return;
  do {
    recstore::tagM4DATAHEADER h{};
    // continue in a do-while goes on to the loop condition, so a volume skipped here is still
    // stepped past by MoveNextVolume. Skipped are volumes whose information cannot be read or
    // whose last frame has year 0.
    if (!info.GetCurrentVolumeInfo(disk, volume, &h) || h.lastFrame.wYear == 0) continue;
    std::cout << path << ": " << Format(h.firstFrame) << " to " << Format(h.lastFrame) << "\n";
  } while (info.MoveNextVolume(disk, volume, &disk, &volume, path) == 1);
}

// Opens the folder by itself instead of through the recording disks, so a backup folder can be
// listed on a machine that has none.
int ListFolder(const std::string& folder) {
  recstore::CDBVolumeInfo info;
  if (!info.OpenFolder(win::ToNativePath(folder))) {
    std::cout << "no DVR_VOLUME_INFO.DAT in " << folder << "\n";
    return 1;
  }
  PrintVolumes(info);
  return 0;
}

// Resumes from a kept position. The words are parsed first, then the disks loaded, and only then
// does SetPosition decide whether the position still holds; each of these can end the command
// before a volume is printed.
int Walk(const std::vector<std::string>& words) {
  recstore::DiskPosition position;
  unsigned long volume = 0;
  char drive = 0;
  if (words.size() != 3 || std::sscanf(words[0].c_str(), "%d", &position.disk) != 1 ||
      std::sscanf(words[1].c_str(), "%c", &drive) != 1 ||
      std::sscanf(words[2].c_str(), "%lu", &volume) != 1)
    return dvr::UsageError(kName, "walk needs DISK DRIVE VOLUME");
  // A small letter works too: "1 e 7" means drive E. The cast is needed because toupper is
  // undefined for negative char values.
  position.drive = char(std::toupper(static_cast<unsigned char>(drive)));
  position.volume = uint32_t(volume);
  recstore::CDBDiskReader disks;
  if (!disks.Load()) {
    std::cout << "no recording disk\n";
    return 1;
  }
  disks.FindOldestNewest();
  if (!disks.SetPosition(position)) {
    // GetDisk gives null for an index that names no disk, which the message below turns into "no
    // disk".
    const recstore::CDBDisk* now = disks.GetDisk(position.disk);
    std::cout << "refused: disk " << position.disk << " is "
              << (now ? std::string(1, now->GetDriveLetter()) + ":" : std::string("no disk"))
              << " now, not " << position.drive << ":\n";
    return 1;
  }
  int disk = position.disk;
  uint32_t at = position.volume;
  // The slots of all disks together bound the walk, so it ends even if NextVolume keeps finding a
  // successor. Two disks with 10 and 20 slots give at most 31 lines: the starting volume and 30
  // steps.
  uint64_t steps = 0, most = 0;
  for (int i = 0; i < disks.GetDiskCount(); ++i) most += disks.GetDisk(i)->GetSlotCount();
  // The comma expression in the condition fetches the new position only after NextVolume has
  // succeeded, and its true keeps the loop going.
  do {
    std::cout << disk << " " << disks.GetDisk(disk)->GetDriveLetter() << " " << at << " "
              << disks.VolumeFile(disk, at).filename().string() << "\n";
  } while (++steps <= most && disks.NextVolume(disk, at) && (disks.GetPosition(&disk, &at), true));
  return 0;
}

// Lists in three passes: disks, volumes, day indexes. Only the lack of a loaded disk gives status
// 1; a database that does not open just leaves out the volumes.
int List() {
  recstore::CDBDiskReader disks;
  if (!disks.Load()) {
    std::cout << "no recording disk\n";
    return 1;
  }
  for (int i = 0; i < disks.GetDiskCount(); ++i) {
    const recstore::CDBDisk* d = disks.GetDisk(i);
    std::cout << "disk " << i << ": " << d->GetDriveLetter() << ": slots " << d->GetSlotCount()
              << ", oldest " << d->GetOldestVolume() << ", newest " << d->GetNewestVolume() << "\n";
  }
  for (char letter : disks.GetMissingDrives()) std::cout << "missing: " << letter << ": (listed, its header does not load)\n";
  recstore::CDBVolumeInfo info;
  if (info.OpenDataBase()) PrintVolumes(info);
  for (int i = 0; i < disks.GetDiskCount(); ++i) {
    const std::string letter(1, disks.GetDisk(i)->GetDriveLetter());
    // With an error_code the iterator of a folder that cannot be opened is an empty range instead
    // of an exception, so the remaining disks are still listed.
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(win::ToNativePath(letter + ":\\M4DATA"), ec))
      if (entry.path().extension() == ".tbl")
        std::cout << letter << ":\\M4DATA\\" << entry.path().filename().string() << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Help is looked for among all words before any is interpreted, so it also answers a command
  // line that is otherwise incomplete.
  for (const std::string& arg : args)
    if (dvr::IsHelpArgument(arg)) return dvr::PrintHelp(kHelp);
  if (args.empty()) return dvr::UsageError(kName, "no command given");
  Arguments a;
  a.command = args[0];
  // All cameras are on by default; --cameras clears them before setting its own, so the last of
  // several lists counts. Numbers outside the camera range are passed over silently.
  a.cameras.fill(1);
  for (size_t i = 1; i < args.size(); ++i) {
    // As the last word, --cameras has no list to take, fails this test and is reported below as an
    // unknown argument.
    if (args[i] == "--cameras" && i + 1 < args.size()) {
      a.cameras.fill(0);
      for (int c : archiver::ParseNumberList(args[++i]))
        if (c >= 0 && c < archiver::kBackupCameras) a.cameras[c] = 1;
    } else if (args[i].rfind("--", 0) == 0) {
      return dvr::UnknownArgument(kName, args[i]);
    } else if (a.folder.empty() && a.command != "list" && a.command != "walk") {
      // The first free word is the folder, except for list and walk: "walk 1 E 7" leaves folder
      // empty and puts all three words into times.
      a.folder = args[i];
    } else {
      a.times.push_back(args[i]);
    }
  }
  // list and walk are served before the folder check, since their words never fill folder.
  if (a.command == "list") {
    if (a.times.size() > 1) return dvr::UnknownArgument(kName, a.times[1]);
    return a.times.empty() ? List() : ListFolder(a.times[0]);
  }
  if (a.command == "walk") return Walk(a.times);
  if (a.command != "minute" && a.command != "range" && a.command != "volumes")
    return dvr::UnknownArgument(kName, a.command);
  if (a.folder.empty()) return dvr::UsageError(kName, "no FOLDER given");
  if (a.command == "volumes") return Volumes(a);
  // Only minute and range need the engine. It is opened and closed here, so both may return early
  // without closing it.
  archiver::CBackupEngine engine;
  if (!engine.Open()) {
    std::cerr << kName << ": the recorded database does not open\n";
    return 1;
  }
  const int status = a.command == "minute" ? Minute(engine, a) : Range(engine, a);
  engine.Close();
  return status;
}
