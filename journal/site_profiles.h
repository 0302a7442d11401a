#pragma once
// The central station's site profiles (HKEY_LOCAL_MACHINE
// "SOFTWARE\Quillon\Profile\", written by the station's own setup): numbered
// profiles, each with its name and password scrambled in `Info`, and its
// sites under "Site<n>" with their key, address, connection method, ports
// and dial-up account. The event viewer finds a record's site by the
// record's profile name and site key.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/scramble.h"

namespace journal {

#pragma pack(push, 1)
struct tagSITEINFO {
  uint16_t addressSize;  // bytes of the address with its terminator
  char key[20];
  char address[100];     // at most 49 characters are taken
  uint8_t method;        // 1 dial-up
  uint8_t reserved;
  uint32_t ports[7];
  char rasUser[20];      // dial-up only
  char rasPassword[20];
  char loginName[20];    // the profile's name and password
  char loginPassword[20];
};
#pragma pack(pop)
static_assert(sizeof(tagSITEINFO) == 232);
static_assert(offsetof(tagSITEINFO, address) == 22);
static_assert(offsetof(tagSITEINFO, method) == 122);
static_assert(offsetof(tagSITEINFO, ports) == 124);
static_assert(offsetof(tagSITEINFO, rasUser) == 152);
static_assert(offsetof(tagSITEINFO, loginName) == 192);
static_assert(offsetof(tagSITEINFO, loginPassword) == 212);

// The key the profile store scrambles `Info` with.
inline constexpr dvr::ScrambleKey kProfileInfoKey{};

struct ProfileLogin {
  std::string name;
  std::string password;
};

// `Info` unscrambled and split at its first comma into name and password,
// each shorter than 20 characters; without a comma the whole text is the
// name. A comma first, or a part too long, gives false.
bool SplitProfileInfo(std::string_view scrambled, ProfileLogin& login);

class CSiteProfiles {
 public:
  // The first live profile (0 to ProfileMax) named `profileName` exactly,
  // then its first site whose key is `siteKey` exactly; false when either
  // is missing or the store holds no profile.
  static bool FindSite(std::string_view profileName, std::string_view siteKey, tagSITEINFO* site);
};

}  // namespace journal
