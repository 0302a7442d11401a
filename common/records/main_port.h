#pragma once
// What the network server's main port and its clients agree on beyond the
// request texts.

namespace rgate {

// The mark of a scrambled login (byte 37 of "FA") and the key it is
// scrambled under, shared with the clients ([System] RemoteLoginKey).
// Non-zero, so that a plain login that leaves the byte at 0 is never taken
// for a scrambled one, and other than the user store's key. Under it (as
// under keys 1 to 45) printable text scrambles to bytes that are never 0 or
// a control character, so a scrambled name still ends at its first zero.
inline constexpr int kDefaultLoginKey = 29;

}  // namespace rgate
