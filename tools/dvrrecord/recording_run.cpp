/*
 * Makes a recording by running the recorder under a faked wall clock, and counts afterwards what
 * the database holds. Run has Prepare bring the folder and settings into shape before the recorder
 * starts, then polls the simulated board until the cameras capture. One reading of the board's
 * clock is carried forward on the steady clock, and steps and the stop are timed by it. The first
 * failure text ends the steps, yet the recorder is still stopped and its errors are kept.
 * Summarize reads the folder on its own and belongs after Run, when the recorder has ended.
 */
#include "tools/dvrrecord/recording_run.h"

#include <glob.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/config/config_file.h"
#include "platform/boards/m4sim_client.h"
#include "platform/recstore/disk_files.h"
#include "platform/recstore/disk_set.h"
#include "platform/recstore/mp4db.h"
#include "platform/recstore/store_settings.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "platform/win/systime.h"
#include "tools/dvrrecord/child_process.h"

namespace recording_run {
namespace {

// A local time from its fields (not checked).
win::SYSTEMTIME LocalTime(int y, int mo, int d, int h, int mi, int s) {
  // The casts wrap a negative field (-1 becomes 65535), so callers check the result or the fields
  // themselves.
  win::SYSTEMTIME st{};
  st.wYear = static_cast<uint16_t>(y);
  st.wMonth = static_cast<uint16_t>(mo);
  st.wDay = static_cast<uint16_t>(d);
  st.wHour = static_cast<uint16_t>(h);
  st.wMinute = static_cast<uint16_t>(mi);
  st.wSecond = static_cast<uint16_t>(s);
  return st;
}

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kMaxCameras = 16;

// Splits at white space only; quotes mean nothing, so a step's command cannot hold an argument
// with a space in it.
std::vector<std::string> Words(std::string_view text) {
  std::istringstream in{std::string(text)};
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string RandomPassword() {
  constexpr std::string_view alphabet = "abcdefghijkmnpqrstuvwxyz23456789";
  unsigned char bytes[10] = {};
  std::ifstream("/dev/urandom", std::ios::binary)
      .read(reinterpret_cast<char*>(bytes), sizeof bytes);
  std::string password;
  // The alphabet has 32 characters, which divide the 256 byte values evenly, so the remainder
  // favours none of them.
  for (unsigned char b : bytes) password += alphabet[b % alphabet.size()];
  return password;
}

// The faked wall clock of the recorder, as its board tells it: a reading
// taken at `read` (the middle of the request), running on at `speed` times
// the monotonic clock.
struct FakedClock {
  int64_t readMs = 0;
  int speed = 1;
  Clock::time_point read;
  int64_t NowMs() const {
    // Real time is cut to whole milliseconds before it is multiplied: at speed 60, 500 ms of real
    // time add 30000 ms, and the result moves in steps of 60 ms.
    const auto real = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - read);
    return readMs + real.count() * speed;
  }
};

// The simulated board's status text; none while it does not answer.
std::optional<std::string> BoardStatus() {
  std::string reply;
  if (!boards::SimControlRequest(boards::SimControlSocketPath(), "status", reply) ||
      reply.rfind("OK", 0) != 0)
    return std::nullopt;
  return reply;
}

// The board's clock once cameras 1 .. `cameras` capture; none before (or
// while the board does not answer).
std::optional<FakedClock> ReadBoardClock(int speed, int cameras) {
  // The board read its clock somewhere between `sent` and `answered`. Taking the middle keeps the
  // error to half the round trip: 20 ms there and back is at most 10 ms off, or 600 ms of faked
  // time at speed 60.
  const Clock::time_point sent = Clock::now();
  const std::optional<std::string> status = BoardStatus();
  if (!status) return std::nullopt;
  const std::string& reply = *status;
  const Clock::time_point answered = Clock::now();
  // The space after the number keeps camera 1 from matching the line of camera 10. One camera not
  // yet capturing makes the whole reading void, and the caller asks again.
  for (int camera = 1; camera <= cameras; ++camera)
    if (reply.find("camera " + std::to_string(camera) + " enabled=1 capture=1") ==
        std::string::npos)
      return std::nullopt;
  const size_t at = reply.find("clock=");
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  // All seven fields must be there. The part after the point is read as a plain number of
  // milliseconds, so .250 adds 250.
  if (at == std::string::npos || std::sscanf(reply.c_str() + at, "clock=%d-%d-%d %d:%d:%d.%d", &y,
                                             &mo, &d, &h, &mi, &s, &ms) != 7)
    return std::nullopt;
  const win::SYSTEMTIME st = LocalTime(y, mo, d, h, mi, s);
  const auto seconds = win::TimeTFromSystemTime(st);
  if (!seconds) return std::nullopt;
  return FakedClock{static_cast<int64_t>(*seconds) * 1000 + ms, speed,
                    sent + (answered - sent) / 2};
}

// The frame intervals the board let pass so far; none while it does not
// answer.
std::optional<uint64_t> ReadSkippedFrames() {
  const std::optional<std::string> status = BoardStatus();
  if (!status) return std::nullopt;
  // The line break in the search text ties the match to the start of a line, so a longer name
  // ending in "skipped=" is not taken.
  const size_t at = status->find("\nskipped=");
  unsigned long long skipped = 0;
  if (at == std::string::npos ||
      std::sscanf(status->c_str() + at, "\nskipped=%llu", &skipped) != 1)
    return std::nullopt;
  return skipped;
}

// Waits until the faked clock reaches `ms`; false when the recorder ended
// meanwhile.
bool WaitUntil(const FakedClock& clock, int64_t ms, ChildProcess& recorder) {
  for (;;) {
    // Looked at before the recorder, so a time already reached gives true even if the recorder has
    // just ended.
    const int64_t ahead = ms - clock.NowMs();
    if (ahead <= 0) return true;
    if (recorder.Wait(0)) return false;
    // Faked time is turned back into real time: 6000 ms ahead at speed 60 is 100 ms. The sleep is
    // cut to 50 ms so that an ended recorder is noticed soon, and is at least 1 ms so that a small
    // rest does not spin.
    const int64_t realMs = std::max<int64_t>(1, ahead / clock.speed);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(realMs, 50)));
  }
}

std::string FaketimeSpec(std::time_t from, int speed) {
  // With the @ the faked clock starts at this time and runs on; without it libfaketime would hold
  // it still. An example is "@2024-05-01 10:00:00 x60".
  std::string spec = "@" + FormatLocalTime(from);
  if (speed != 1) spec += " x" + std::to_string(speed);
  return spec;
}

bool WriteSettings(const RunSettings& s, int channels, std::string& failure) {
  const dvr::config::ConfigFile file;
  bool ok = true;
  // Goes through every channel, not just the cameras in use, so that cameras an earlier run
  // switched on in the same folder are switched off.
  for (int camera = 1; camera <= channels; ++camera) {
    const std::string section = dvr::config::Indexed("Camera", camera);
    // Gathered with &= so that the remaining values are still written after one fails.
    ok &= file.WriteInt(section, "USE", camera <= s.cameras ? 1 : 0);
    ok &= file.WriteInt(section, "Image_Resolution", s.resolution);
    // Sound channels count from 0: camera 3 takes channel 2, and -1 stands for none.
    ok &= file.WriteInt(section, "UseSound", s.sound ? camera - 1 : -1);
  }
  ok &= file.WriteInt("System", "SoundUse", s.sound ? 1 : 0);
  // Written after the values above, so a caller's setting for the same key wins.
  for (const Setting& setting : s.settings)
    ok &= file.WriteString(setting.section, setting.key, setting.value);
  const fs::path store = recstore::StoreSettingsFile();
  ok &= win::WritePrivateProfileString("Volumes", "SizeKB",
                                       s.volumeKiB ? std::to_string(s.volumeKiB) : "", store);
  ok &= win::WritePrivateProfileString("Volumes", "Slots", s.slots ? std::to_string(s.slots) : "",
                                       store);
  if (!ok) failure = "cannot write the settings of " + file.path().string();
  return ok;
}

}  // namespace

std::optional<Step> ParseStep(std::string_view text, std::string& error) {
  const auto words = Words(text);
  int h = 0, m = 0, s = 0;
  char tail = 0;
  // The extra %c catches text stuck to the time: "00:00:30x" fills four fields and is refused.
  // Hours have no upper limit, as this is a span and not a time of day.
  if (words.size() < 2 || std::sscanf(words[0].c_str(), "%d:%d:%d%c", &h, &m, &s, &tail) != 3 ||
      h < 0 || m < 0 || m > 59 || s < 0 || s > 59) {
    error = "a step is \"HH:MM:SS COMMAND...\" (the time after the start): " + std::string(text);
    return std::nullopt;
  }
  Step step;
  // 00:01:30 makes 90 seconds, kept as 90000 ms.
  step.at = std::chrono::seconds(h * 3600 + m * 60 + s);
  for (size_t i = 1; i < words.size(); ++i) step.command += (i > 1 ? " " : "") + words[i];
  return step;
}

std::optional<std::time_t> ParseLocalTime(std::string_view text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  const std::string t(text);
  // %n stores how many characters were read but does not count as a field, hence 5. Whatever
  // follows must be the seconds.
  if (std::sscanf(t.c_str(), "%4d-%2d-%2d %2d:%2d%n", &y, &mo, &d, &h, &mi, &used) != 5)
    return std::nullopt;
  std::string_view rest = std::string_view(t).substr(static_cast<size_t>(used));
  if (!rest.empty()) {
    int more = 0;
    // Exactly ":SS" is taken: ":5" is too short, and ":5x" stops after two characters instead of
    // three.
    if (rest.size() != 3 || std::sscanf(rest.data(), ":%2d%n", &s, &more) != 1 || more != 3)
      return std::nullopt;
  }
  const win::SYSTEMTIME st = LocalTime(y, mo, d, h, mi, s);
  // The year is tested as the int that was read, because the 16-bit field would hide a negative
  // one.
  if (y < 1970 || !win::IsValidSystemTime(st)) return std::nullopt;
  return win::TimeTFromSystemTime(st);
}

std::string FormatLocalTime(std::time_t t) {
  const win::SYSTEMTIME st = win::SystemTimeFromTimeT(t);
  char text[48];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay,
                st.wHour, st.wMinute, st.wSecond);
  return text;
}

fs::path FaketimeLibrary() {
  // A path from the environment is given back as it is, without a look at whether the file exists.
  if (const char* own = std::getenv("DVR_FAKETIME_LIBRARY"); own != nullptr && *own != '\0')
    return own;
  glob_t found{};
  fs::path library;
  if (::glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &found) == 0 && found.gl_pathc > 0)
    library = found.gl_pathv[0];
  ::globfree(&found);
  return library;
}

bool RecordingRun::Prepare(std::string& failure) {
  const RunSettings& s = settings_;
  // Checked here too, because settings can also come from callers other than the command line of
  // dvrrecord.
  if (s.cameras < 1 || s.cameras > kMaxCameras) {
    failure = "cameras must be 1 to " + std::to_string(kMaxCameras);
    return false;
  }
  win::ResetPathCache();
  std::error_code ec;
  fs::create_directories(win::SystemRoot(), ec);
  const dvr::config::ConfigFile file;
  // The first run is made only for a folder without the configuration file; a folder used before
  // keeps its password and its number of channels.
  if (!fs::exists(file.path())) {
    const char* given = std::getenv("DVR_ADMIN_PASSWORD");
    const std::string password = given != nullptr && *given != '\0' ? given : RandomPassword();
    // The folder gets 4 or 16 channels: 3 cameras make 4, and 5 cameras make 16.
    const ProgramOutput first = RunProgram(
        s.programs / "Recorder", {"--first-run", "--cameras", s.cameras <= 4 ? "4" : "16"},
        {"DVR_ADMIN_PASSWORD=" + password, "QT_QPA_PLATFORM=offscreen"}, 30000);
    // An empty status also differs from 0, so a first run that did not start or took over 30
    // seconds counts as failed.
    if (first.status != 0 || !fs::exists(file.path())) {
      failure = "the recorder's first run failed: " + first.output;
      return false;
    }
  }
  // Matters for a folder used before: one made with 4 channels cannot serve 5 cameras. A missing
  // value reads as 0 and is refused as well.
  const int channels = file.Int("System", "BD_CHANNEL", 0);
  if (channels < s.cameras) {
    failure = "the system folder has " + std::to_string(channels) + " channels, fewer than " +
              std::to_string(s.cameras) + " cameras";
    return false;
  }
  for (char drive : s.drives) {
    fs::create_directories(win::DriveRoot(drive), ec);
    // The error code above is not looked at; what counts is whether the folder is there now.
    if (!fs::is_directory(win::DriveRoot(drive))) {
      failure = "cannot make the recording drive " + std::string(1, drive) + ":";
      return false;
    }
  }
  return WriteSettings(s, channels, failure);
}

RunResult RecordingRun::Run() {
  RunResult result;
  const RunSettings& s = settings_;
  // A speed below 1 must not get further, since WaitUntil divides by it.
  if (s.to <= s.from || s.speed < 1) {
    result.failure = "the run must end after it starts, at a speed of 1 or more";
    return result;
  }
  // Looked for before Prepare, so that a missing library leaves the system folder untouched.
  const fs::path faketime = FaketimeLibrary();
  if (faketime.empty()) {
    result.failure = "libfaketime is not installed (Debian package faketime)";
    return result;
  }
  if (!Prepare(result.failure)) return result;

  // The faketime library goes first and libraries already preloaded follow it, joined by a colon.
  std::string preload = faketime.string();
  if (const char* other = std::getenv("LD_PRELOAD"); other != nullptr && *other != '\0')
    preload += std::string(":") + other;
  // From here on each return destroys `recorder`, which kills a process still running. The
  // monotonic clock stays real, so only the wall clock runs at the chosen speed.
  ChildProcess recorder(s.programs / "Recorder", win::SystemRoot() / "recording-run.log", {},
                        {"LD_PRELOAD=" + preload, "FAKETIME=" + FaketimeSpec(s.from, s.speed),
                         "FAKETIME_DONT_FAKE_MONOTONIC=1", "QT_QPA_PLATFORM=offscreen"});
  if (!recorder.started()) {
    result.failure = "cannot start " + (s.programs / "Recorder").string();
    return result;
  }
  const auto startLimit = Clock::now() + std::chrono::milliseconds(s.startLimitMs);
  std::optional<FakedClock> board;
  while (!(board = ReadBoardClock(s.speed, s.cameras))) {
    // Asked only after the board gave no reading, so an answer at the last moment still counts.
    // The limit is real time, whatever the speed.
    if (recorder.Wait(0) || Clock::now() > startLimit) {
      result.failure = "the recorder did not start capturing";
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Without the board's word the clock is reckoned from the start.
  const FakedClock clock =
      board.value_or(FakedClock{static_cast<int64_t>(s.from) * 1000, s.speed, Clock::now()});
  // With stepsFromCapture this sets the shift: from 10:00:00 and capturing at 10:00:04 gives 4000
  // ms, so a step at 30 seconds runs at 10:00:34 and the stop moves by 4 seconds too.
  result.upMs = clock.NowMs();
  // Steps and stop, moved by the start's delay when they count from it.
  const int64_t shift =
      s.stepsFromCapture ? std::max<int64_t>(0, result.upMs - static_cast<int64_t>(s.from) * 1000)
                         : 0;

  std::vector<Step> steps = s.steps;
  // A stable sort keeps steps for the same time in the order they were given.
  std::stable_sort(steps.begin(), steps.end(),
                   [](const Step& a, const Step& b) { return a.at < b.at; });
  for (const Step& step : steps) {
    if (!result.ok()) break;
    if (!WaitUntil(clock, static_cast<int64_t>(s.from) * 1000 + shift + step.at.count(), recorder))
      break;
    StepOutcome outcome;
    outcome.step = step;
    // May be later than planned: steps run one after another, so one whose time passed during the
    // step before starts at once.
    outcome.sentMs = clock.NowMs();
    const ProgramOutput reply = RunProgram(s.programs / "m4sim-ctl", Words(step.command));
    outcome.doneMs = clock.NowMs();
    outcome.ok = reply.status == 0;
    outcome.reply = reply.output;
    if (!outcome.ok) result.failure = "step \"" + step.command + "\" failed: " + reply.output;
    result.steps.push_back(std::move(outcome));
  }

  // After a failure the recorder is stopped at once instead of running on to the end time.
  if (result.ok()) WaitUntil(clock, static_cast<int64_t>(s.to) * 1000 + shift, recorder);
  // Asked before SIGTERM, because a board that no longer answers gives no count.
  result.skippedFrames = ReadSkippedFrames();
  result.stopMs = clock.NowMs();
  // Does nothing when a wait above already saw the recorder end; Wait then gives the status it
  // stored.
  recorder.Signal(SIGTERM);
  result.exitStatus = recorder.Wait(s.stopLimitMs);
  result.errors = recorder.Errors();
  if (!result.exitStatus) {
    // An earlier failure is kept, as it is nearer the cause. The recorder is killed when this
    // method returns.
    if (result.ok()) result.failure = "the recorder did not end in order after SIGTERM";
  } else if (*result.exitStatus != 0 && result.ok()) {
    // The recorder must handle SIGTERM and exit with 0; dying from the signal itself gives 128 +
    // 15 = 143 and counts as a failure.
    result.failure = "the recorder ended with status " + std::to_string(*result.exitStatus);
  }
  return result;
}

Recorded RecordingRun::Summarize() const {
  const RunSettings& s = settings_;
  Recorded recorded;
  // Sized before the database is opened, so each camera has an entry, 0 if it cannot be opened.
  recorded.minutes.assign(static_cast<size_t>(s.cameras), 0);
  recstore::CMP4DB reader;
  if (reader.OpenSearchDataBase() != 0) {
    win::SYSTEMTIME hour = win::SystemTimeFromTimeT(s.from);
    // Minutes are loaded by the hour, so the loop starts at the full hour: from 10:40 begins at
    // 10:00, and the test below drops the minutes before 10:40.
    hour.wMinute = hour.wSecond = hour.wMilliseconds = 0;
    for (std::time_t start = win::TimeTFromSystemTime(hour).value_or(s.to); start <= s.to;
         start += 3600) {
      const win::SYSTEMTIME at = win::SystemTimeFromTimeT(start);
      for (int camera = 0; camera < s.cameras; ++camera) {
        uint8_t minutes[60] = {};
        reader.LoadMinuteInfomation(0, camera, &at, minutes);
        for (int m = 0; m < 60; ++m) {
          const std::time_t minute = start + m * 60;
          // Minutes only partly inside count at both ends: with from 10:00:30 and to 10:05:00,
          // both 10:00 and 10:05 are counted.
          if (minutes[m] != 0 && minute + 60 > s.from && minute <= s.to)
            ++recorded.minutes[static_cast<size_t>(camera)];
        }
      }
    }
    reader.CloseSearchDataBase();
  }
  for (int m : recorded.minutes) recorded.cameras += m > 0;
  // Takes the drives from the store's settings, not from the run's. Unlike the minutes, these
  // counts have no time limit, so files of earlier runs in the folder are included.
  for (char drive : recstore::RecordingDrives(recstore::ReadStoreSettings())) {
    std::error_code ec;
    // A folder that cannot be opened gives an empty loop through `ec` instead of an exception.
    for (const auto& entry : fs::directory_iterator(recstore::DriveDataFolder(drive), ec)) {
      const std::string name = entry.path().filename().string();
      recorded.dayIndexes += entry.path().extension() == ".tbl";
      // M4DATA00000.DAT is left out of the count; M4DATA00001.DAT adds one. The names are compared
      // with their case.
      recorded.volumes += name.rfind("M4DATA", 0) == 0 && name != "M4DATA00000.DAT" &&
                          entry.path().extension() == ".DAT";
    }
  }
  return recorded;
}

}  // namespace recording_run
