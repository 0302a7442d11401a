// Every program and tool of the program folder answers --help and -h
// without touching the system folder, and names an argument it does not know.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/program_help.h"

namespace {

namespace fs = std::filesystem;

// A status of -1 means the shell did not exit normally. It lies outside the 0 to 255 of a real
// exit code, so it cannot pass for an expected one.
struct ProgramRun {
  int status = -1;
  std::string out;
  std::string err;
};

// A file that cannot be opened gives the same empty text as an empty file, so a run that left no
// output shows up as a failed text check and not as a crash.
std::string ReadAll(const fs::path& path) {
  std::string text;
  if (FILE* file = std::fopen(path.c_str(), "r")) {
    std::array<char, 4096> buffer;
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), file)) text.append(buffer.data(), n);
    std::fclose(file);
  }
  return text;
}

class ProgramFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so it needs a writable string, and the folder's real
    // name is in pattern only after the call. Each test gets a folder of its own this way.
    std::string pattern = (fs::temp_directory_path() / "dvr-help-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
  }
  void TearDown() override { fs::remove_all(scratch_); }

  // Runs a program on a system folder that does not exist, without a
  // terminal, for at most 20 seconds.
  ProgramRun Start(const fs::path& program, const std::string& argument) {
    // The cd puts out.txt and err.txt into the scratch folder. timeout ends a hanging program and
    // then exits with 124 itself, which reads as a failed status. setsid takes away the
    // controlling terminal, and /dev/null as input gives an immediate end of file to a program
    // that tries to read. The single quotes keep blanks in the paths and the argument together, so
    // none of these may contain a single quote.
    const std::string command = "cd '" + scratch_.string() + "' && DVR_ROOT='" + missingRoot().string() +
                                "' timeout 20 setsid '" + program.string() + "' '" + argument +
                                "' >out.txt 2>err.txt </dev/null";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadAll(scratch_ / "out.txt"),
            ReadAll(scratch_ / "err.txt")};
  }
  fs::path missingRoot() const { return scratch_ / "no-system-folder"; }

  // The executables of build/bin (the libraries bound by name and the skin
  // are not programs).
  static std::vector<fs::path> Programs() {
    std::vector<fs::path> programs;
    // DVR_TEST_BIN has to be set to the folder of the built programs before the test runs, as its
    // value goes straight into the path.
    for (const auto& entry : fs::directory_iterator(std::getenv("DVR_TEST_BIN"))) {
      if (!entry.is_regular_file() || entry.path().extension() == ".so") continue;
      if ((entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none)
        programs.push_back(entry.path());
    }
    // A directory iterator gives its entries in no fixed order. Sorting makes the failure messages
    // come in the same order from run to run.
    std::sort(programs.begin(), programs.end());
    return programs;
  }

  fs::path scratch_;
};

// Lower case, every run of white space one blank.
std::string Plain(const std::string& text) {
  std::string plain;
  for (char c : text) {
    // The cast matters for bytes above 0x7F: isspace and tolower are undefined for negative
    // values, which a signed char would give them.
    if (std::isspace(static_cast<unsigned char>(c))) {
      // White space at the start is dropped because plain is still empty there, while a run at the
      // end leaves one blank. For example "System\n   folder" becomes "system folder".
      if (!plain.empty() && plain.back() != ' ') plain += ' ';
    } else {
      plain += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return plain;
}

// Each program is started three times: with --help, with -h and with an option that does not
// exist. The system folder it is pointed at is missing on purpose, so its presence after a run
// proves that the program created it.
TEST_F(ProgramFolder, EveryProgramAnswersHelpAndNamesUnknownArguments) {
  const std::vector<fs::path> programs = Programs();
  // These names must be among the programs found. Without this check an empty folder would let the
  // loop below pass without starting anything.
  for (const char* name : {"Recorder", "RemoteGate", "dvrclient", "dvrconfig", "dvrlog", "winmsg"})
    EXPECT_NE(std::find(programs.begin(), programs.end(), fs::path(std::getenv("DVR_TEST_BIN")) / name),
              programs.end())
        << name;
  for (const fs::path& program : programs) {
    const std::string name = program.filename().string();
    for (const char* help : {"--help", "-h"}) {
      const ProgramRun run = Start(program, help);
      EXPECT_EQ(run.status, 0) << name << ' ' << help << ": " << run.err;
      EXPECT_NE(run.out.find("usage: "), std::string::npos) << name << ' ' << help;
      // The search runs on the Plain form because help text may break a line between the two words
      // or start them with a capital.
      EXPECT_NE(Plain(run.out).find("system folder"), std::string::npos) << name << ": the system folder";
      EXPECT_NE(Plain(run.out).find("exit"), std::string::npos) << name << ": the exit codes";
      EXPECT_FALSE(fs::exists(missingRoot())) << name << ' ' << help << " made the system folder";
      // A folder made by one run is removed so that it does not also fail the check of the next
      // run.
      fs::remove_all(missingRoot());
    }
    const ProgramRun unknown = Start(program, "--no-such-option");
    EXPECT_EQ(unknown.status, dvr::kExitUsage) << name << ": " << unknown.err;
    EXPECT_NE(unknown.err.find("--no-such-option"), std::string::npos) << name << ": " << unknown.err;
    // Exactly one newline means the complaint is a single line, without the whole help text behind
    // it.
    EXPECT_EQ(std::count(unknown.err.begin(), unknown.err.end(), '\n'), 1) << name << ": " << unknown.err;
    EXPECT_FALSE(fs::exists(missingRoot())) << name << " made the system folder";
    fs::remove_all(missingRoot());  // one fault shows once
  }
}

TEST(ProgramHelp, TextGivesUsageSystemFolderAndExitCodes) {
  ::setenv("DVR_ROOT", "/srv/dvr", 1);
  // DVR_ROOT is set just around this call, because the text quotes its current value. The last
  // check below runs with the variable unset and expects no "(now" part.
  const std::string text = dvr::HelpText({.name = "tool", .usage = "usage: tool X", .exitCodes = "0 done."});
  ::unsetenv("DVR_ROOT");
  EXPECT_TRUE(text.starts_with("usage: tool X\n\nSystem folder: $DVR_ROOT (now /srv/dvr), by default"))
      << text;
  EXPECT_TRUE(text.ends_with("\nExit status: 0 done.\n")) << text;
  EXPECT_EQ(dvr::HelpText({.name = "tool", .usage = "u", .exitCodes = "0"}).find("(now"),
            std::string::npos);
}

}  // namespace

namespace {

// The reader returns an optional exit code: empty means the program may go on with the arguments
// in out, a value means it should end with that code.
TEST(DesktopArguments, GrabAndSwitchesApartAndBadUsageEnds) {
  const dvr::ProgramHelp help{.name = "Viewer", .usage = "usage: Viewer\n", .exitCodes = "0\n"};
  // The words are taken by value, which makes each one writable, as the char* entries of argv
  // require, and keeps them alive until the call returns.
  auto read = [&](std::vector<std::string> words, dvr::DesktopArguments& out) {
    std::vector<char*> argv{const_cast<char*>("Viewer")};
    for (std::string& w : words) argv.push_back(w.data());
    return dvr::ReadDesktopArguments(static_cast<int>(argv.size()), argv.data(), help, out);
  };
  dvr::DesktopArguments out;
  // --grab takes the word after it as the file, blanks included, and neither of the two appears
  // among the switches. The words that start with a slash stay whole and in their order.
  EXPECT_FALSE(read({"/d2026032823595902", "--grab", "a b.png", "/u/home/ann x"}, out));
  EXPECT_EQ(out.grabFile, "a b.png");
  EXPECT_EQ(out.switches, (std::vector<std::string>{"/d2026032823595902", "/u/home/ann x"}));
  // Two kinds of bad usage: --grab as the last word, with no file behind it, and a dash option
  // that is not known.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{"--grab"}, {"-x"}}) {
    dvr::DesktopArguments ignored;
    EXPECT_EQ(read(bad, ignored), std::optional<int>(dvr::kExitUsage)) << bad.front();
  }
}

}  // namespace
