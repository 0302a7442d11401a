/*
 * Builds the notification settings from section System in a single pass. The server switch and the
 * ports are handed in by the caller; the switch only decides whether the relay query may be
 * enabled, and the relay server fields keep their defaults here.
 */
#include "remotegate/notify_settings.h"

#include "common/config/config_file.h"
#include "common/config/protected_text.h"
#include "remotegate/server_log.h"

namespace rgate {

NotifySettings ReadNotifySettings(const dvr::config::ConfigFile& file, bool serverUse, int port,
                                  int secondPort) {
  NotifySettings s;
  s.method = file.Int("System", "NotifyMethod", 0);
  // Only the low byte of NotifyUSE counts, so 256 reads as off.
  s.enabled = (file.Int("System", "NotifyUSE", 0) & 0xFF) != 0 &&
              !(s.method == kNotifyRelayQuery && !serverUse);
  s.address = file.String("System", "NotifyIP", "").substr(0, 254);
  s.mainCode = file.String("System", "MainCode", "").substr(0, 19);
  s.port = port;
  s.secondPort = secondPort;
  for (int i = 0; i < NotifySettings::kFurtherAddresses; ++i)
    s.further[i] = file.String("System", "NotifyIP" + std::to_string(i + 2), "").substr(0, 255);
  if (s.method == kNotifyDialUp) {
    for (int i = 0; i < 4; ++i) {
      const std::string key = "RasIP" + std::to_string(i + 1);
      s.dialAddresses[i] = file.String("System", key, "192.168.55." + std::to_string(i + 1));
      // The default is applied again to a value that came back empty, so a dial address is never
      // blank.
      if (s.dialAddresses[i].empty()) s.dialAddresses[i] = "192.168.55." + std::to_string(i + 1);
    }
    s.dialUser = file.String("System", "RasUser", "").substr(0, 19);
    const std::string stored = file.String("System", "RasPwd", "");
    // Text that cannot be unprotected is not used as a password: it stays empty and the log says
    // so, while an absent password passes silently.
    if (auto clear = dvr::config::UnprotectText(stored)) {
      s.dialPassword = *clear;
    } else if (!stored.empty()) {
      AppendServerLog("DialUp", "RasPwd is not in its protected form (dvrconfig secret RasPwd): "
                                "dialling without a password");
    }
    s.dialDevice = file.String("System", "RasDevice", "");
    s.dialAnswer = file.Int("System", "RasSimulatedAnswer", 0) != 0;
  }
  return s;
}

}  // namespace rgate
