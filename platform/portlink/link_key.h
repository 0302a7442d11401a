#pragma once
// The key that admits a sender to the text link. The listener makes a fresh
// random key for its port in the system folder's run/ directory, readable by
// its own user only; a sender proves with it that it belongs to the same
// system folder and user before any text is taken from it.

#include <string>

namespace portlink {

// A new key for the port, stored in run/; empty when it cannot be stored.
std::string CreateLinkKey(int port);
// The stored key of the port; empty when there is none.
std::string ReadLinkKey(int port);
// Removes the stored key when it is still this one.
void RemoveLinkKey(int port, const std::string& key);

}  // namespace portlink
