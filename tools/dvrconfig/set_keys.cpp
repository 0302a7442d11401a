#include "tools/dvrconfig/set_keys.h"

#include <strings.h>

#include <filesystem>
#include <ostream>
#include <utility>

#include "common/config/config_file.h"
#include "platform/win/paths.h"

namespace dvrconfig {

namespace {

// Kept in protected form: only "dvrconfig secret" writes them (KEY8 is a
// network camera's password).
bool IsSecretKey(const std::string& key) {
  for (const char* secret : {"RasPwd", "LOGPW", "Set1", "Set2", "KEY8"})
    if (::strcasecmp(secret, key.c_str()) == 0) return true;
  return false;
}

}  // namespace

int RunSetCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() < 2) {
    err << "dvrconfig: set SECTION KEY=VALUE... (see dvrconfig --help)\n";
    return 2;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (size_t i = 1; i < args.size(); ++i) {
    const size_t equals = args[i].find('=');
    if (equals == 0 || equals == std::string::npos) {
      err << "dvrconfig: '" << args[i] << "' is not KEY=VALUE (see dvrconfig --help)\n";
      return 2;
    }
    std::string key = args[i].substr(0, equals);
    if (IsSecretKey(key)) {
      err << "dvrconfig: " << key << " is kept protected: use dvrconfig secret " << key << '\n';
      return 2;
    }
    pairs.emplace_back(std::move(key), args[i].substr(equals + 1));
  }
  const std::filesystem::path file =
      win::SystemRootPath() / "windows" / dvr::config::kConfigFileName;
  if (!std::filesystem::exists(file)) {
    err << "dvrconfig: there is no " << file.string()
        << "; prepare the system folder with Recorder --first-run\n";
    return 1;
  }
  const dvr::config::ConfigFile config;
  for (const auto& [key, value] : pairs) {
    if (!config.WriteString(args[0], key, value)) {
      err << "dvrconfig: cannot write " << key << " of [" << args[0] << "]\n";
      return 1;
    }
    out << '[' << args[0] << "] " << key << '=' << value << '\n';
  }
  return 0;
}

}  // namespace dvrconfig
