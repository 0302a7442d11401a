// dvrconfig: what the programs see of the configuration and the users.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/config/config_store.h"
#include "common/program_help.h"
#include "platform/win/paths.h"
#include "platform/win/private_files.h"
#include "tools/dvrconfig/secret.h"
#include "tools/dvrconfig/set_keys.h"
#include "tools/dvrconfig/show.h"
#include "tools/dvrconfig/users.h"

namespace {

constexpr dvr::ProgramHelp kHelp{
    .name = "dvrconfig",
    .usage =
        "usage: dvrconfig show\n"
        "       dvrconfig user list\n"
        "       dvrconfig user add NAME [--rights FLAGS] [--cameras MASK] [--level LEVEL]\n"
        "       dvrconfig user remove NAME\n"
        "       dvrconfig set SECTION KEY=VALUE...\n"
        "       dvrconfig secret RasPwd|LOGPW|Set1|Set2|CameraEx<n> KEY8\n"
        "\n"
        "show         prints the system, camera, sensor and event records loaded from\n"
        "             halvane.dat of the system folder, defaults filled in.\n"
        "user list    lists the accounts of the user store (never a password), with\n"
        "             the cameras each sees as a hexadecimal mask.\n"
        "user add     adds an account. FLAGS: all, none, a comma list of\n"
        "             setup,search,desktop,remote,export,exit,control, or 7 digits\n"
        "             0/1 in that order; without --rights an account holds no right\n"
        "             (an admin every one). MASK: the cameras in hexadecimal (default\n"
        "             FFFFFFFF). LEVEL: admin, user or visitor (default user). The\n"
        "             password (1 to 10 characters) comes from $DVR_USER_PASSWORD,\n"
        "             else it is asked on the terminal.\n"
        "user remove  removes the account of that name.\n"
        "set          writes keys of a section of halvane.dat (which must exist: the\n"
        "             first run makes it); the programs read them when they start.\n"
        "secret       stores the dial-up, log database or e-mail account value of\n"
        "             section System, or network camera n's password, in protected\n"
        "             form; the value comes from $DVR_SECRET_VALUE, else it is asked\n"
        "             on the terminal.\n"
        "No command creates the system folder: Recorder --first-run does.\n",
    .exitCodes = "0 done, 1 failed (no system folder, no such user, not stored), 2 bad usage.\n"};

// Every command works on a system folder that exists: one that reads makes
// none, one that writes leaves the making to the first run.
bool HasSystemFolder() {
  if (std::filesystem::is_directory(win::SystemRootPath())) return true;
  std::cerr << "dvrconfig: there is no system folder " << win::SystemRootPath().string()
            << " (DVR_ROOT); prepare one with Recorder --first-run\n";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args)
    if (dvr::IsHelpArgument(arg)) return dvr::PrintHelp(kHelp);
  if (args.empty()) return dvr::UsageError(kHelp.name, "no command given");
  const bool known = args[0] == "show" || args[0] == "user" || args[0] == "set" || args[0] == "secret";
  if (!known) return dvr::UsageError(kHelp.name, "unknown command '" + args[0] + "'");
  if (args[0] == "show" && args.size() != 1) return dvr::UnknownArgument(kHelp.name, args[1]);
  if (!HasSystemFolder()) return 1;
  if (args[0] == "show") {
    dvr::config::CConfigStore store;
    store.SetFilePath("halvane.dat");
    store.Load();
    dvrconfig::PrintConfig(std::cout, store);
    return 0;
  }
  if (args[0] == "user")
    return dvrconfig::RunUserCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
  if (args[0] == "set") return dvrconfig::RunSetCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
  return dvrconfig::RunSecretCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
}
