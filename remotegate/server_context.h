#pragma once
// What the sessions of the network server share: the settings, the login
// guard, the live tickets, the login-notice memory, the link to the recorder
// and the event registrations. Owned by the main frame; the sessions hold a
// reference.

#include <filesystem>
#include <functional>
#include <string>

#include "platform/recordkit/device_type_file.h"
#include "platform/win/paths.h"
#include "remotegate/event_registry.h"
#include "remotegate/live_tickets.h"
#include "remotegate/login_guard.h"
#include "remotegate/login_notice.h"
#include "remotegate/net_settings.h"
#include "remotegate/recorder_link.h"

namespace rgate {

struct CServerContext {
  CServerContext(std::filesystem::path configFile, std::string recorderTitle,
                 LoginGuardPolicy loginPolicy = {})
      : settings(std::move(configFile)), loginGuard(loginPolicy), recorder(std::move(recorderTitle)) {}

  CNetSettings settings;
  CLoginGuard loginGuard;
  CLiveTickets liveTickets;
  CLoginNoticeMemory loginNotices;
  CRecorderLink recorder;
  CEventRegistry events;  // the clients registered for event notices
  // Called after a session switched the recorder's audio mode (set before
  // the sessions start).
  std::function<void()> onAudioModeChange;
  // The device-type files of the text searches.
  std::filesystem::path deviceFolder = recordkit::DeviceTypeFolder(win::ProgramFolder());
};

}  // namespace rgate
