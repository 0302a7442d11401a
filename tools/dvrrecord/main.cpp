// dvrrecord: makes real recordings with the recorder of the program folder
// on its simulated board, at a chosen local time and speed, and prints what
// it recorded.

#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/win/private_files.h"
#include "tools/dvrrecord/recording_run.h"

namespace {

// Text for --help. Its ranges are those of the checks in main, so the two must change together.
constexpr const char* kUsage =
    "usage: dvrrecord --root DIR --cameras N --from \"YYYY-MM-DD HH:MM[:SS]\"\n"
    "                 --to \"YYYY-MM-DD HH:MM[:SS]\" [--speed N] [--step \"HH:MM:SS COMMAND\"]...\n"
    "                 [--size 0|2|4] [--sound] [--volume-kb N] [--slots N]\n"
    "Records with build/bin/Recorder on the simulated board into the system folder\n"
    "DIR (made when missing, with a first run; the administrator's password comes\n"
    "from DVR_ADMIN_PASSWORD, else it is random). The recorder runs headless with\n"
    "its wall clock faked by libfaketime: it starts at --from, runs --speed times as\n"
    "fast (1 by default) and is stopped in order at --to.\n"
    "\n"
    "  --cameras N     cameras 1 to N record (1 to 16)\n"
    "  --step T CMD    at T (HH:MM:SS after --from on the faked clock) run\n"
    "                  m4sim-ctl CMD, e.g. --step \"00:00:30 motion 1 20 20 60 40\"\n"
    "  --size C        picture size of every camera: 0 352x240, 2 704x240, 4 704x480\n"
    "  --sound         every camera records sound\n"
    "  --volume-kb N   size of a volume file (database.ini [Volumes] SizeKB)\n"
    "  --slots N       volume slots of a new recording drive ([Volumes] Slots)\n"
    "\n"
    "Prints the cameras, the minutes each recorded and the volume files. Exits 0\n"
    "when the run went as asked, 1 when it failed, 2 on a wrong command line.\n";

// Gives the exit status back, so that main can end with `return Wrong(...)`.
int Wrong(const std::string& what) {
  std::fprintf(stderr, "dvrrecord: %s (see dvrrecord --help)\n", what.c_str());
  return 2;
}

// The whole text must be a decimal number: "12x", "+5" and "" fail. A number outside low..high is
// already stored in `value` when this gives false, so callers must not go on with it.
bool Number(std::string_view text, int low, int high, int& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

// The link leads to the running program itself, so Recorder and m4sim-ctl are looked for beside it
// whatever the current folder is; the current folder serves only if the link cannot be read.
std::filesystem::path ProgramFolder() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path(".") : self.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  using recording_run::ParseLocalTime;
  recording_run::RunSettings settings;
  settings.programs = ProgramFolder();
  std::string root;
  // settings.cameras has a default and the times start at 0, so the values alone cannot tell
  // whether an option was given.
  bool haveCameras = false, haveFrom = false, haveTo = false;
  // Options come in any order; a repeated one replaces the earlier value, except --step, which
  // adds to the list.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--sound") {
      settings.sound = true;
      continue;
    }
    // A new option with a value needs its name here and a branch before the final else, which
    // takes whatever is left as --slots.
    const bool takesValue = arg == "--root" || arg == "--cameras" || arg == "--from" ||
                            arg == "--to" || arg == "--speed" || arg == "--step" ||
                            arg == "--size" || arg == "--volume-kb" || arg == "--slots";
    if (!takesValue) return Wrong("unknown argument " + std::string(arg));
    if (i + 1 >= argc) return Wrong(std::string(arg) + " needs a value");
    // The next argument is taken as the value even if it looks like an option.
    const std::string_view value = argv[++i];
    int n = 0;
    if (arg == "--root") {
      root = value;
    } else if (arg == "--cameras") {
      if (!Number(value, 1, 16, settings.cameras)) return Wrong("--cameras takes 1 to 16");
      haveCameras = true;
    } else if (arg == "--from" || arg == "--to") {
      const auto t = ParseLocalTime(value);
      if (!t)
        return Wrong(std::string(arg) + " takes \"YYYY-MM-DD HH:MM[:SS]\", not \"" +
                     std::string(value) + "\"");
      (arg == "--from" ? settings.from : settings.to) = *t;
      (arg == "--from" ? haveFrom : haveTo) = true;
    } else if (arg == "--speed") {
      if (!Number(value, 1, 1000, settings.speed)) return Wrong("--speed takes 1 to 1000");
    } else if (arg == "--step") {
      std::string error;
      const auto step = recording_run::ParseStep(value, error);
      if (!step) return Wrong(error);
      settings.steps.push_back(*step);
    } else if (arg == "--size") {
      // The range lets 1 and 3 through, so they are refused by hand.
      if (!Number(value, 0, 4, n) || (n != 0 && n != 2 && n != 4))
        return Wrong("--size takes 0, 2 or 4");
      settings.resolution = n;
    } else if (arg == "--volume-kb") {
      // The largest size is 4194303 * 1024 = 4294966272 bytes, the last whole KB count below 2^32.
      if (!Number(value, 256, (1 << 22) - 1, n)) return Wrong("--volume-kb takes 256 to 4194303");
      settings.volumeKiB = static_cast<uint32_t>(n);
    } else {
      if (!Number(value, 2, 99999, n)) return Wrong("--slots takes 2 to 99999");
      settings.slots = static_cast<uint32_t>(n);
    }
  }
  // Checked after the loop because these rules join options that may come in any order.
  if (root.empty()) return Wrong("--root DIR is missing");
  if (!haveCameras) return Wrong("--cameras N is missing");
  if (!haveFrom || !haveTo) return Wrong("--from and --to are both needed");
  if (settings.to <= settings.from) return Wrong("--to must come after --from");
  // Whole seconds are compared, and a step at the very end is refused: with --from at 10:00:00 and
  // --to at 10:01:00, 00:00:59 passes and 00:01:00 does not.
  for (const auto& step : settings.steps)
    if (settings.from + step.at.count() / 1000 >= settings.to)
      return Wrong("the step \"" + step.command + "\" comes after --to");

  ::setenv("DVR_ROOT", std::filesystem::absolute(root).c_str(), 1);
  // DVR_ROOT must be set by now: the recorder and m4sim-ctl inherit it from this process.
  recording_run::RecordingRun run(settings);
  const recording_run::RunResult result = run.Run();
  // Printed before the failure check, so a failed run still shows the steps it got to. An empty
  // reply gets the line end it lacks.
  for (const auto& step : result.steps)
    std::printf("step at %s: m4sim-ctl %s: %s",
                recording_run::FormatLocalTime(step.sentMs / 1000).c_str(),
                step.step.command.c_str(), step.reply.empty() ? "\n" : step.reply.c_str());
  if (!result.ok()) {
    std::fprintf(stderr, "dvrrecord: %s\n", result.failure.c_str());
    if (!result.errors.empty())
      std::fprintf(stderr, "the recorder said:\n%s", result.errors.c_str());
    return 1;
  }
  // Reached only when the recorder has ended with status 0.
  const recording_run::Recorded recorded = run.Summarize();
  std::printf("recorded %d of %d cameras from %s to %s (x%d) into %s\n", recorded.cameras,
              settings.cameras, recording_run::FormatLocalTime(settings.from).c_str(),
              recording_run::FormatLocalTime(settings.to).c_str(), settings.speed,
              std::filesystem::absolute(root).c_str());
  for (size_t c = 0; c < recorded.minutes.size(); ++c)
    std::printf("camera %zu: %d minute%s\n", c + 1, recorded.minutes[c],
                recorded.minutes[c] == 1 ? "" : "s");
  std::printf("volumes: %d, day indexes: %d\n", recorded.volumes, recorded.dayIndexes);
  // A missing count and a count of 0 both print nothing.
  if (result.skippedFrames && *result.skippedFrames > 0)
    std::printf("the board left out %llu frame%s a camera: the recorder held it past their time\n",
                static_cast<unsigned long long>(*result.skippedFrames),
                *result.skippedFrames == 1 ? "" : "s");
  // A run without failure still gives 1 when a camera has no marked minute, such as 3 of 4
  // recorded.
  return recorded.cameras == settings.cameras ? 0 : 1;
}
