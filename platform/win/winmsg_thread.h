#pragma once
// The endpoints owned by the calling thread: a synchronous send serves them
// while it waits, and the first one names the sender.

#include <vector>

#include "platform/win/winmsg.h"

namespace win::winmsg {

std::vector<Endpoint*>& ThreadEndpoints();

}  // namespace win::winmsg
