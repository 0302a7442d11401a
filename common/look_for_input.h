#pragma once
// Waiting a short while for a socket's next bytes without sleeping.

namespace dvr {

// True when `fd` has bytes to read, or its peer closed or failed, within `us`
// microseconds. It looks without sleeping, giving the processor to any other
// ready thread between the looks, and never takes the socket's lock: an
// answer expected within microseconds then costs no wake-up, which on a
// virtual machine can cost more than the answer itself. False when nothing
// came in time: the caller then sleeps as usual.
bool LookForInput(int fd, int us);

}  // namespace dvr
