/*
 * Offers the text link as plain functions over one listener and one client per process.
 * PTL_SetInterfaceValues only stores the receiver, port and message, so it must come before
 * PTL_Listen or PTL_Connect, and later changes wait for the next such call. One mutex guards this
 * state and is held for a whole send, answer included.
 */
#include "platform/portlink/portlink.h"

#include <memory>
#include <mutex>

#include "platform/portlink/link_client.h"
#include "platform/portlink/link_listener.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace {

using portlink::LinkClient;
using portlink::LinkListener;

std::mutex g_mutex;
PtlWindow g_window;
int g_port = 0;
uint32_t g_message = 0;
std::unique_ptr<LinkListener> g_listener;
std::unique_ptr<LinkClient> g_client;

}  // namespace

int PTL_ConfiguredPort() {
  return win::GetPrivateProfileInt("SYSTEM", "ExternalPort", 0,
                                   win::WindowsDirectory() / "halvane.dat");
}

int PTL_SetInterfaceValues(PtlWindow window, int port, uint32_t message) {
  std::lock_guard lock(g_mutex);
  g_window = std::move(window);
  g_port = port;
  g_message = message;
  return port >= 1 && port <= 65535;
}

int PTL_Listen() {
  std::lock_guard lock(g_mutex);
  g_listener.reset();  // frees the port before listening again
  // Copied into the handler so that the link's thread needs no g_mutex: resetting the listener
  // joins that thread with the mutex held. For the same reason a receiver that calls a locking
  // PTL_ function can deadlock.
  PtlWindow window = g_window;
  uint32_t message = g_message;
  g_listener = LinkListener::Start(
      g_port, [window, message](const tagTEXT_LINK_RECORD& record, size_t size) {
        if (window) window(message, &record, size);
      });
  return g_listener != nullptr;
}

int PTL_Connect(const char* host) {
  std::lock_guard lock(g_mutex);
  g_client = LinkClient::Connect(host ? host : "127.0.0.1", g_port);
  return g_client != nullptr;
}

int PTL_SendShow(int tableIndex, int deviceType, uint32_t cameraMask, int cameraCount,
                 const char* text, int length) {
  portlink::ShowRecord show;
  show.tableIndex = tableIndex;
  show.deviceType = deviceType;
  show.cameraMask = cameraMask;
  show.cameraCount = cameraCount;
  // A null text or a length of 0 or less is still sent, as an empty text.
  if (text && length > 0) show.text.assign(text, static_cast<size_t>(length));
  std::lock_guard lock(g_mutex);
  return g_client && g_client->Send(show);
}

int PTL_SendRecord(const tagTEXT_LINK_RECORD* record, size_t size) {
  if (record == nullptr) return 0;
  const std::string_view bytes(reinterpret_cast<const char*>(record), size);
  std::lock_guard lock(g_mutex);
  return g_client && g_client->SendRecord(bytes);
}

void PTL_End() {
  std::lock_guard lock(g_mutex);
  g_listener.reset();
  g_client.reset();
}
