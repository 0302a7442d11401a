/*
 * Keeps one process-wide list of endpoints, each stored with the thread that registered it, behind
 * a single mutex. The per-thread queries compare that stored id with the calling thread's, so the
 * same call can answer differently on two threads. Registration order is kept, and the title
 * lookup depends on it.
 */
#include "platform/win/winmsg_endpoint_list.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace win::winmsg {
namespace {

struct Registered {
  Endpoint* endpoint;
  std::thread::id owner;
};
std::mutex g_listMutex;
std::vector<Registered> g_endpoints;

}  // namespace

void RegisterEndpoint(Endpoint* endpoint) {
  std::lock_guard lock(g_listMutex);
  g_endpoints.push_back({endpoint, std::this_thread::get_id()});
}

void UnregisterEndpoint(Endpoint* endpoint) {
  std::lock_guard lock(g_listMutex);
  std::erase_if(g_endpoints, [&](const Registered& r) { return r.endpoint == endpoint; });
}

// Gives a copy, so the caller can run handlers that register or unregister endpoints without
// holding the lock.
std::vector<Endpoint*> ThreadEndpoints() {
  std::lock_guard lock(g_listMutex);
  std::vector<Endpoint*> own;
  for (const auto& r : g_endpoints)
    if (r.owner == std::this_thread::get_id()) own.push_back(r.endpoint);
  return own;
}

std::string DefaultSenderTitle() {
  std::lock_guard lock(g_listMutex);
  for (const auto& r : g_endpoints)
    if (r.owner == std::this_thread::get_id()) return r.endpoint->title();
  return g_endpoints.empty() ? std::string() : g_endpoints.front().endpoint->title();
}

// Compares the pointer without following it, so it may be asked about an endpoint that has since
// been destroyed.
bool IsThreadEndpoint(const Endpoint* endpoint) {
  std::lock_guard lock(g_listMutex);
  return std::any_of(g_endpoints.begin(), g_endpoints.end(), [&](const Registered& r) {
    return r.endpoint == endpoint && r.owner == std::this_thread::get_id();
  });
}

}  // namespace win::winmsg
