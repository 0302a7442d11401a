/*
 * Checks an address against a numbered list in the configuration file; with USE missing or 0 the
 * list is not consulted.
 */
#include "remotegate/address_filter.h"

#include "platform/win/profile.h"

namespace rgate {

bool IsAddressAllowed(const std::string& address, const std::filesystem::path& configFile) {
  if (win::GetPrivateProfileInt("PREVENTIP", "USE", 0, configFile) == 0) return true;
  const int count = win::GetPrivateProfileInt("PREVENTIP", "COUNT", 0, configFile);
  for (int i = 1; i <= count; ++i) {
    std::string blocked =
        win::GetPrivateProfileString("PREVENTIP", "DATA_" + std::to_string(i), "", configFile)
            .substr(0, 256);
    // A missing DATA_ entry reads as empty and is skipped, so gaps in the numbering are harmless.
    if (!blocked.empty() && blocked == address) return false;
  }
  return true;
}

}  // namespace rgate
