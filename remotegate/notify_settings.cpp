#include "remotegate/notify_settings.h"

#include "common/config/config_file.h"

namespace rgate {

NotifySettings ReadNotifySettings(const dvr::config::ConfigFile& file, bool serverUse, int port,
                                  int secondPort) {
  NotifySettings s;
  s.method = file.Int("System", "NotifyMethod", 0);
  s.enabled = (file.Int("System", "NotifyUSE", 0) & 0xFF) != 0 &&
              !(s.method == kNotifyRelayQuery && !serverUse);
  s.address = file.String("System", "NotifyIP", "").substr(0, 254);
  s.mainCode = file.String("System", "MainCode", "").substr(0, 19);
  s.port = port;
  s.secondPort = secondPort;
  for (int i = 0; i < NotifySettings::kFurtherAddresses; ++i)
    s.further[i] = file.String("System", "NotifyIP" + std::to_string(i + 2), "").substr(0, 255);
  return s;
}

}  // namespace rgate
