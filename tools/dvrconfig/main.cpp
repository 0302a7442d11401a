// dvrconfig: what the programs see of the configuration and the users.
#include <iostream>
#include <string>
#include <vector>

#include "common/config/config_store.h"
#include "platform/win/private_files.h"
#include "tools/dvrconfig/secret.h"
#include "tools/dvrconfig/show.h"
#include "tools/dvrconfig/users.h"

namespace {

constexpr const char* kUsage =
    "usage: dvrconfig show\n"
    "       dvrconfig user list\n"
    "       dvrconfig user add NAME [--rights FLAGS] [--cameras MASK] [--level LEVEL]\n"
    "       dvrconfig user remove NAME\n"
    "       dvrconfig secret RasPwd|LOGPW|Set1|Set2\n"
    "\n"
    "show         prints the system, camera, sensor and event records loaded from\n"
    "             halvane.dat of the system folder ($DVR_ROOT), defaults filled in.\n"
    "user list    lists the accounts of the user store (never a password).\n"
    "user add     adds an account. FLAGS: all (default), none, a comma list of\n"
    "             setup,search,desktop,remote,export,exit,control, or 7 digits\n"
    "             0/1 in that order. MASK: the cameras in hexadecimal (default\n"
    "             FFFFFFFF). LEVEL: admin, user or visitor (default admin, or user\n"
    "             when --rights or --cameras is given). The password comes from\n"
    "             $DVR_USER_PASSWORD, else it is asked on the terminal.\n"
    "user remove  removes the account of that name.\n"
    "secret       stores the dial-up, log database or e-mail account value of\n"
    "             section System in protected form; the value comes from\n"
    "             $DVR_SECRET_VALUE, else it is asked on the terminal.\n";

}  // namespace

int main(int argc, char** argv) {
  win::UsePrivateFileMode();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    (args.empty() ? std::cerr : std::cout) << kUsage;
    return args.empty() ? 2 : 0;
  }
  if (args[0] == "show" && args.size() == 1) {
    dvr::config::CConfigStore store;
    store.SetFilePath("halvane.dat");
    store.Load();
    dvrconfig::PrintConfig(std::cout, store);
    return 0;
  }
  if (args[0] == "user")
    return dvrconfig::RunUserCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
  if (args[0] == "secret")
    return dvrconfig::RunSecretCommand({args.begin() + 1, args.end()}, std::cout, std::cerr);
  std::cerr << "dvrconfig: unknown command\n" << kUsage;
  return 2;
}
