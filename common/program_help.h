#pragma once
// What every program and tool of the suite says about itself. "--help" and
// "-h" print the usage, the system folder the program works on and its exit
// codes, and the program ends with 0 before it touches anything; an argument
// it does not know gets one line naming it and the exit status 2.

#include <string>
#include <string_view>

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

}  // namespace dvr
