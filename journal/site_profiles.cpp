/*
 * Finds a site in the registry's profile store and fills a tagSITEINFO from it. FindSite goes
 * through the numbered profiles, unscrambles each one's login with SplitProfileInfo until the name
 * matches, then goes through that profile's sites for the key. The login kept from the first loop
 * is copied into the result, together with the site's own values.
 */
#include "journal/site_profiles.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "platform/win/registry.h"

namespace journal {

namespace {

constexpr std::string_view kProfiles = "SOFTWARE\\Quillon\\Profile\\";
// Fallbacks for Port1 to Port7 in that order; the length must not exceed that of
// tagSITEINFO::ports.
constexpr std::array<uint32_t, 7> kDefaultPorts{3000, 3001, 8800, 3003, 3005, 4000, 3007};
constexpr size_t kNameLimit = 20;

std::optional<win::RegKey> OpenKey(const std::string& path) {
  return win::RegKey::Open(win::Hive::LocalMachine, path);
}

uint32_t ReadRegDword(const std::optional<win::RegKey>& key, std::string_view value, uint32_t fallback) {
  return key ? key->GetDword(value).value_or(fallback) : fallback;
}

// A string value as read into a buffer of `size` bytes: the text before its
// terminator, never more than size - 1 characters.
std::string ReadRegString(const std::optional<win::RegKey>& key, std::string_view value, size_t size) {
  std::string text = key ? key->GetString(value).value_or("") : "";
  if (text.size() >= size) text.resize(size - 1);
  return text;
}

void CopyField(char* field, size_t size, std::string_view text) {
  // Copies at most size - 1 bytes and adds no terminator, so the field must have been zeroed
  // beforehand, as FindSite does.
  std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

std::string ProfilePath(uint32_t profile) { return std::string(kProfiles) + std::to_string(profile); }

}  // namespace

bool SplitProfileInfo(std::string_view scrambled, ProfileLogin& login) {
  const std::string text = dvr::UnscrambleText(kProfileInfoKey, scrambled);
  const size_t comma = text.find(',');
  if (comma == 0) return false;
  ProfileLogin split;
  split.name = text.substr(0, comma);
  // Later commas stay in the password: "a,b,c" gives name "a" and password "b,c".
  if (comma != std::string::npos) split.password = text.substr(comma + 1);
  if (split.name.size() >= kNameLimit || split.password.size() >= kNameLimit) return false;
  // Assigned after the checks, so a refused text leaves the caller's login as it was.
  login = std::move(split);
  return true;
}

bool CSiteProfiles::FindSite(std::string_view profileName, std::string_view siteKey, tagSITEINFO* site) {
  if (!site) return false;
  const auto store = OpenKey(std::string(kProfiles));
  if (ReadRegDword(store, "ProfileCount", 0) == 0) return false;
  const uint32_t last = ReadRegDword(store, "ProfileMax", 0);
  std::optional<uint32_t> found;
  ProfileLogin login;
  // The 64-bit counter lets the loop end even if ProfileMax is 0xFFFFFFFF, where a 32-bit one
  // would wrap to 0.
  for (uint64_t p = 0; p <= last && !found; ++p) {
    const auto profile = OpenKey(ProfilePath(static_cast<uint32_t>(p)));
    // Numbers may have gaps, so a profile that doesn't open is passed over and doesn't end the
    // search.
    if (!profile || ReadRegDword(profile, "Deleted", 0) != 0) continue;
    const std::string info = profile->GetString("Info").value_or("");
    // The loop stops on a match, which leaves `login` holding the found profile's name and
    // password.
    if (!info.empty() && SplitProfileInfo(info, login) && login.name == profileName)
      found = static_cast<uint32_t>(p);
  }
  if (!found) return false;
  const std::string profilePath = ProfilePath(*found);
  const auto sites = static_cast<uint16_t>(ReadRegDword(OpenKey(profilePath), "SiteCount", 0));
  for (uint32_t s = 0; s < sites; ++s) {
    const auto key = OpenKey(profilePath + "\\Site" + std::to_string(s) + "\\");
    // The extra byte lets a key of the full 20 characters be read whole. Until a site matches,
    // *site is not touched.
    if (!key || ReadRegString(key, "Key", sizeof site->key + 1) != siteKey) continue;
    *site = {};
    const std::string address = ReadRegString(key, "Address", 50);
    // Unlike the other text fields, the key may fill all 20 bytes and then has no terminator, so
    // it must be read by its size.
    std::memcpy(site->key, siteKey.data(), std::min(siteKey.size(), sizeof site->key));
    CopyField(site->address, sizeof site->address, address);
    // Counts the terminator: a 12-character address gives 13.
    site->addressSize = static_cast<uint16_t>(address.size() + 1);
    site->method = static_cast<uint8_t>(ReadRegDword(key, "Method", 0));
    for (size_t i = 0; i < kDefaultPorts.size(); ++i)
      site->ports[i] = ReadRegDword(key, "Port" + std::to_string(i + 1), kDefaultPorts[i]);
    if (site->method == 1) {
      CopyField(site->rasUser, sizeof site->rasUser, ReadRegString(key, "RasUser", 20));
      CopyField(site->rasPassword, sizeof site->rasPassword, ReadRegString(key, "RasPassword", 20));
    }
    CopyField(site->loginName, sizeof site->loginName, login.name);
    CopyField(site->loginPassword, sizeof site->loginPassword, login.password);
    return true;
  }
  return false;
}

}  // namespace journal
