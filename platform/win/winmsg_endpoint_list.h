#pragma once
// The endpoints of the process and their owner threads: a synchronous send
// serves the calling thread's endpoints while it waits.

#include <string>
#include <vector>

#include "platform/win/winmsg.h"

namespace win::winmsg {

void RegisterEndpoint(Endpoint* endpoint);  // owned by the calling thread
void UnregisterEndpoint(Endpoint* endpoint);

std::vector<Endpoint*> ThreadEndpoints();
// The title of the calling thread's first endpoint, else of the process's
// first (a worker sends on behalf of its program's window); empty for none.
std::string DefaultSenderTitle();
// Whether the endpoint still exists and belongs to the calling thread.
bool IsThreadEndpoint(const Endpoint* endpoint);

}  // namespace win::winmsg
