#pragma once
// The password field of a user record. New passwords are kept in the
// machine-key protected form of the other secrets (protected_text.h);
// records written before hold the scrambled form of the system scramble key,
// which is still read and becomes protected when the record is written again.
// Nothing here logs a password.

#include <optional>
#include <string>
#include <string_view>

namespace dvr::config {

// A password through the system scramble, and back: the older stored form,
// and the form of the accounts exchanged with remote clients.
std::string ScramblePassword(std::string_view clearText);
std::string UnscramblePassword(std::string_view stored);

// The stored form of a new password; empty when the password is empty or no
// machine key can be made (the account must then not be written).
std::string ProtectPassword(std::string_view clearText);

// The clear password of a stored field in either form; nullopt when a
// protected field does not decrypt with this machine's key.
std::optional<std::string> RevealPassword(std::string_view stored);

// The record text with a scrambled password field turned protected; any other
// record (already protected, empty password, not a record) as it stands, and
// so is the record when no machine key can be made.
std::string WithProtectedPassword(std::string_view recordText);

}  // namespace dvr::config
