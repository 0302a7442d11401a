#include "tools/dvrconfig/secret.h"

#include <ostream>

#include "common/config/camera_config.h"
#include "common/config/system_section.h"
#include "tools/dvrconfig/terminal.h"

namespace dvrconfig {

using namespace dvr::config;

namespace {

// "CameraEx<n>" with n = 1..32.
bool IsCameraExSection(const std::string& section) {
  static constexpr std::string_view kPrefix = "CameraEx";
  if (section.size() <= kPrefix.size() || section.compare(0, kPrefix.size(), kPrefix) != 0 ||
      section.size() > kPrefix.size() + 2)
    return false;
  int n = 0;
  for (size_t i = kPrefix.size(); i < section.size(); ++i) {
    if (section[i] < '0' || section[i] > '9') return false;
    n = n * 10 + (section[i] - '0');
  }
  return n >= 1 && n <= kMaxCameras && section[kPrefix.size()] != '0';
}

}  // namespace

int RunSecretCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  // The values of section System kept in protected form, and the network
  // cameras' passwords (KEY8 of CameraEx<n>).
  static constexpr const char* kKeys[] = {"RasPwd", "LOGPW", "Set1", "Set2"};
  std::string section(kSystemSection);
  const char* key = nullptr;
  for (const char* k : kKeys)
    if (args.size() == 1 && args[0] == k) key = k;
  if (args.size() == 2 && IsCameraExSection(args[0]) && args[1] == "KEY8") {
    section = args[0];
    key = "KEY8";
  }
  if (!key) {
    err << "dvrconfig: secret RasPwd | LOGPW | Set1 | Set2 | CameraEx<n> KEY8\n";
    return 2;
  }
  std::optional<std::string> value = ReadHiddenValue("DVR_SECRET_VALUE", key, err);
  if (!value) return 1;
  if (!WritePassword(ConfigFile(), section, key, *value)) {
    err << "dvrconfig: cannot store " << key << '\n';
    return 1;
  }
  out << "stored " << key << '\n';
  return 0;
}

}  // namespace dvrconfig
