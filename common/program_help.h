#pragma once
// What every program and tool of the suite says about itself. "--help" and
// "-h" print the usage, the system folder the program works on and its exit
// codes, and the program ends with 0 before it touches anything; an argument
// it does not know gets one line naming it and the exit status 2.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dvr {

inline constexpr int kExitUsage = 2;

struct ProgramHelp {
  std::string_view name;       // as it is typed: "dvrlog"
  std::string_view usage;      // the usage lines and what the program does
  std::string_view exitCodes;  // "0 done, 1 ..., 2 bad usage"
};

bool IsHelpArgument(std::string_view arg);

// The whole help text: usage, system folder, exit codes.
std::string HelpText(const ProgramHelp& help);

// Prints the help on standard output; gives 0, the status to exit with.
int PrintHelp(const ProgramHelp& help);

// "NAME: unknown argument 'ARG' (see NAME --help)" on standard error;
// gives kExitUsage.
int UnknownArgument(std::string_view program, std::string_view arg);

// "NAME: PROBLEM (see NAME --help)" on standard error; gives kExitUsage.
int UsageError(std::string_view program, std::string_view problem);

// The command line of a desktop program started by the suite's slash
// switches: "--grab PNG" (a picture of the window, for people and tests
// without a screen) and the switches themselves. Gives the status to exit
// with when the program ends here (help, bad usage), else nothing.
struct DesktopArguments {
  std::string grabFile;
  std::vector<std::string> switches;
};
std::optional<int> ReadDesktopArguments(int argc, char** argv, const ProgramHelp& help,
                                        DesktopArguments& out);

}  // namespace dvr
