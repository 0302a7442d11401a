/*
 * Builds the help and usage messages and reads a desktop program's command line.
 * ReadDesktopArguments goes through the arguments once and stops at the first help request or bad
 * argument, handing back the exit status of PrintHelp or UsageError; an empty result tells the
 * program to go on.
 */
#include "common/program_help.h"

#include <cstdio>
#include <cstdlib>

namespace dvr {

bool IsHelpArgument(std::string_view arg) { return arg == "--help" || arg == "-h"; }

std::string HelpText(const ProgramHelp& help) {
  std::string text(help.usage);
  if (!text.empty() && text.back() != '\n') text += '\n';
  text += "\nSystem folder: $DVR_ROOT";
  // An empty DVR_ROOT is treated like an unset one: no current folder is printed.
  if (const char* root = std::getenv("DVR_ROOT"); root != nullptr && *root != '\0') {
    text += " (now ";
    text += root;
    text += ")";
  }
  text +=
      ", by default ~/.local/share/vardodvr: the settings\n"
      "in windows/, the accounts in registry/, the drives in drives/ (see README.md).\n"
      "\n-h, --help: this text.\n\nExit status: ";
  text += help.exitCodes;
  if (text.back() != '\n') text += '\n';
  return text;
}

int PrintHelp(const ProgramHelp& help) {
  std::fputs(HelpText(help).c_str(), stdout);
  return 0;
}

int UsageError(std::string_view program, std::string_view problem) {
  // The lengths are passed because a string_view need not end in a zero.
  std::fprintf(stderr, "%.*s: %.*s (see %.*s --help)\n", static_cast<int>(program.size()),
               program.data(), static_cast<int>(problem.size()), problem.data(),
               static_cast<int>(program.size()), program.data());
  return kExitUsage;
}

int UnknownArgument(std::string_view program, std::string_view arg) {
  return UsageError(program, "unknown argument '" + std::string(arg) + "'");
}

std::optional<int> ReadDesktopArguments(int argc, char** argv, const ProgramHelp& help,
                                        DesktopArguments& out) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (IsHelpArgument(arg)) return PrintHelp(help);
    if (arg == "--grab") {
      if (i + 1 >= argc) return UsageError(help.name, "--grab takes a file name");
      // Takes the next argument whatever it looks like, even one with a dash; a repeated --grab
      // replaces the earlier name.
      out.grabFile = argv[++i];
    } else if (arg.starts_with("-")) {
      return UnknownArgument(help.name, arg);
    } else {
      out.switches.emplace_back(arg);
    }
  }
  return std::nullopt;
}

}  // namespace dvr
