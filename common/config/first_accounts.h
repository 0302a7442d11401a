#pragma once
// The first accounts of a system: the administrator the installer names and
// the visitor account that applies while nobody is logged in. The recorder's
// first run and the configurator START write them through one function.

#include <string>
#include <string_view>

#include "common/config/login.h"
#include "common/config/user_store.h"

namespace dvr::config {

// "11111110FFFFFFFF": every right, level 0, every camera.
std::string AdministratorRights();
// "00010002FFFFFFFF": remote login only, level 2, every camera.
std::string VisitorRights();

struct FirstAccounts {
  std::string adminName;
  std::string adminPassword;
  std::string visitorName;
  std::string visitorPassword;  // empty: a random one nobody is told
};

// The visitor's settings: DVR_VISITOR_NAME ("guest" when unset) and
// DVR_VISITOR_PASSWORD (empty when unset).
std::string VisitorNameSetting();
std::string VisitorPasswordSetting();

// A password of 10 characters from /dev/urandom.
std::string RandomPassword();

// Writes the administrator (replacing an account of the same name where it
// stands, else added: first in an empty store) and the visitor when no
// account carries its name. DefaultUser keeps the account it names; without
// one it names the visitor. Every other account stays as it is. False when
// an account cannot be written (nothing is written then).
bool CreateDefaultAccounts(UserStore& store, const FirstAccounts& accounts);

// TotalUser above 0.
bool HasUsers(const UserStore& store);

// Whether a password can be held by a record in every stored form: its
// scramble under the key in force holds neither "," nor a NUL byte.
bool ScramblesCleanly(std::string_view password);

// An administrator's login: the name exact, the password without regard to
// letter case, and only a level-0 account passes. result 1 passes; 0 stays
// (empty or too long input, `text` says which); 2 refused.
LoginOutcome CheckAdminLogin(const UserStore& store, std::string_view id,
                             std::string_view password);

}  // namespace dvr::config
