#include "tools/dvrconfig/secret.h"

#include <ostream>

#include "common/config/system_section.h"
#include "tools/dvrconfig/terminal.h"

namespace dvrconfig {

using namespace dvr::config;

int RunSecretCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The values of section System kept in protected form.
  static constexpr const char* kKeys[] = {"RasPwd", "LOGPW", "Set1", "Set2"};
  const char* key = nullptr;
  for (const char* k : kKeys)
    if (args.size() == 1 && args[0] == k) key = k;
  if (!key) {
    err << "dvrconfig: secret RasPwd | LOGPW | Set1 | Set2\n";
    return 2;
  }
  std::optional<std::string> value = ReadHiddenValue("DVR_SECRET_VALUE", key, err);
  if (!value) return 1;
  if (!WritePassword(ConfigFile(), kSystemSection, key, *value)) {
    err << "dvrconfig: cannot store " << key << '\n';
    return 1;
  }
  out << "stored " << key << '\n';
  return 0;
}

}  // namespace dvrconfig
