// RemoteGate: the network server of the recorder.

#include <csignal>

#include "common/crash_handler.h"
#include "platform/win/named_mutex.h"
#include "remotegate/rgate_frame.h"
#include "remotegate/rgate_records.h"

namespace {
rgate::CRGateMainFrame* g_frame = nullptr;
void OnStopSignal(int) {
  if (g_frame) g_frame->Close();
}
}  // namespace

int main() {
  CCrashHandler crashHandler;
  if (!win::IsFirstInstance(rgate::kServerTitle)) return 0;
  rgate::CRGateMainFrame frame;
  if (!frame.Create()) return 1;
  g_frame = &frame;
  std::signal(SIGTERM, OnStopSignal);
  std::signal(SIGINT, OnStopSignal);
  frame.Run();
  g_frame = nullptr;
  return 0;
}
