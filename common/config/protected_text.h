#pragma once
// Protected form of the passwords kept in halvane.dat (dial-up, log database
// and e-mail account): AES-256-GCM under a key that belongs to this machine
// (the system folder's secrets/machine.key, created owner-only on first use
// and refused when another user could have written it),
// written as "PROT1:" followed by base64 of nonce, cipher text and tag.

#include <optional>
#include <string>
#include <string_view>

namespace dvr::config {

inline constexpr std::string_view kProtectedPrefix = "PROT1:";

// The protected form of a secret; empty stays empty. Empty also when no
// machine key can be made (the caller must then not store the secret).
std::string ProtectText(std::string_view clearText);

// The clear text of a protected value; nullopt when the value is not in the
// protected form or does not decrypt with this machine's key.
std::optional<std::string> UnprotectText(std::string_view stored);

// True when the value carries the protected form's prefix.
bool IsProtectedForm(std::string_view stored);

}  // namespace dvr::config
