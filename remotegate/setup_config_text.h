#pragma once
// The rules for halvane.dat on its way to and from a remote setup client:
// its secrets (section System: Set1, Set2, RasPwd, LOGPW) blanked in the
// copy handed out and kept or protected in the file installed, what the
// reader takes as a settings file, and which keys an install changes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rgate {

// The text with the value of every secret key empty.
std::string BlankSecrets(std::string_view text);

// The upload with each secret it leaves blank (or out) set to the installed
// stored value, and each one it sets in the protected form; nullopt when a
// secret cannot be protected (no machine key).
std::optional<std::string> MergeSecrets(std::string_view upload, std::string_view installed);

// Text without NUL or other control bytes than tab, CR and LF, holding the
// section System.
bool IsSettingsText(std::string_view text);

// "[Section] Key" of every key whose value the new text adds, removes or
// changes, in the new text's order, then the removed ones.
std::vector<std::string> ChangedKeys(std::string_view before, std::string_view after);

}  // namespace rgate
