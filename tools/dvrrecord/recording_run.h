#pragma once
// RecordingRun: real recordings made on demand by build/bin/Recorder on the
// simulated board, for people (dvrrecord) and for every program's tests.
// It prepares the system folder of DVR_ROOT (a first run of the recorder,
// then the run's cameras, picture size, sound, recording drives, volumes and
// any further halvane.dat values), starts the recorder headless with its wall
// clock faked by libfaketime from a chosen local time at a chosen speed (the
// monotonic clock is left alone), runs m4sim-ctl steps at given times of the
// faked clock, stops it with SIGTERM at the end time and waits for its
// ordered end.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recording_run {

// An m4sim-ctl command at a time after the run's start (faked clock).
struct Step {
  std::chrono::milliseconds at{0};
  std::string command;  // e.g. "motion 1 20 20 60 40"
};

// "HH:MM:SS COMMAND..." (the time after the start); none, with a reason in
// `error`, when it is not that.
std::optional<Step> ParseStep(std::string_view text, std::string& error);
// "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS", local time.
std::optional<std::time_t> ParseLocalTime(std::string_view text);
std::string FormatLocalTime(std::time_t t);  // "YYYY-MM-DD HH:MM:SS"

// A halvane.dat value the run sets on top of the prepared folder.
struct Setting {
  std::string section, key, value;
};

struct RunSettings {
  std::filesystem::path programs;  // the program folder (Recorder, m4sim-ctl)
  int cameras = 4;                 // 1 .. 16, cameras 1 .. N in use
  std::time_t from = 0;            // local time at the recorder's start (faked)
  std::time_t to = 0;              // local time of the stop (faked)
  int speed = 1;                   // the faked clock runs this many times as fast
  std::vector<Step> steps;
  // The steps' times and the stop count from the moment every camera
  // captures instead of from `from` (for checks that need the steps' spacing
  // kept however long a loaded machine takes to start the recorder).
  bool stepsFromCapture = false;
  int resolution = 0;        // Image_Resolution of every camera: 0 352x240, 2 704x240, 4 704x480
  bool sound = false;        // every camera records its board channel's sound
  std::string drives = "D";  // recording drive folders made (the store uses every one, D to Z)
  uint32_t volumeKiB = 0;    // database.ini [Volumes] SizeKB; 0: the default
  uint32_t slots = 0;        // database.ini [Volumes] Slots; 0: the default
  // Further values, e.g. {"Camera1", "ScheduleDay0", "0,0,...,0"} for a
  // schedule, {"Camera2", "Motion_Event", "1"} for motion events.
  std::vector<Setting> settings;
  int startLimitMs = 30000;  // real time for the recorder to start capturing
  int stopLimitMs = 30000;   // real time for its ordered end
};

// A step as it ran, with the faked local times (ms since the epoch, as the
// recorder's clock reads them: the board reports it) at which m4sim-ctl was
// started and had answered.
struct StepOutcome {
  Step step;
  int64_t sentMs = 0;
  int64_t doneMs = 0;
  bool ok = false;
  std::string reply;
};

struct RunResult {
  std::string failure;            // empty when the run went as asked
  std::optional<int> exitStatus;  // the recorder's
  std::string errors;             // the recorder's standard error
  int64_t upMs = 0;               // faked local time every camera captured
  int64_t stopMs = 0;             // faked local time SIGTERM was sent
  // Frame intervals the board let pass undelivered (its capture thread held
  // past their time, e.g. by a machine too busy); none when it did not say.
  std::optional<uint64_t> skippedFrames;
  std::vector<StepOutcome> steps;
  bool ok() const { return failure.empty(); }
};

// What the database holds after a run.
struct Recorded {
  std::vector<int> minutes;  // marked minutes of each camera in [from, to]
  int cameras = 0;           // cameras with a marked minute
  int volumes = 0;           // volume files written, every drive
  int dayIndexes = 0;        // day index files, every drive
};

class RecordingRun {
 public:
  explicit RecordingRun(RunSettings settings) : settings_(std::move(settings)) {}

  // Makes the system folder ready for the run; false with a reason.
  bool Prepare(std::string& failure);
  // Prepares, records from `from` to `to`, and gives how it went.
  RunResult Run();
  // The recordings of the system folder between `from` and `to`.
  Recorded Summarize() const;

  const RunSettings& settings() const { return settings_; }

 private:
  RunSettings settings_;
};

// The libfaketime library to preload; empty when it is not installed.
std::filesystem::path FaketimeLibrary();

}  // namespace recording_run
