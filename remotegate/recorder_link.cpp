/*
 * Wraps the platform's window-message calls for one window title; each send builds its own
 * options, which name this server as the sender, and whatever goes wrong reaches the caller as a
 * plain false.
 */
#include "remotegate/recorder_link.h"

#include "platform/win/winmsg.h"
#include "common/records/rgate_records.h"

namespace rgate {

bool CRecorderLink::SendRecord(uint32_t kind, std::string_view bytes) const {
  win::SendOptions options;
  options.timeoutMs = timeoutMs_;
  options.sender = kServerTitle;
  return win::SendCopyData(title_, kind, std::as_bytes(std::span(bytes.data(), bytes.size())),
                           options)
      .ok();
}

bool CRecorderLink::Send(uint32_t message, uintptr_t wParam, intptr_t lParam) const {
  win::SendOptions options;
  options.timeoutMs = timeoutMs_;
  options.sender = kServerTitle;
  return win::SendMessage(title_, message, wParam, lParam, options).ok();
}

bool CRecorderLink::IsRunning() const { return win::FindWindow(title_); }

// Sets no time-out because nothing waits here, so true does not tell that the recorder acted on
// the message.
bool CRecorderLink::Post(uint32_t message, uintptr_t wParam, intptr_t lParam) const {
  win::SendOptions options;
  options.sender = kServerTitle;
  return win::PostMessage(title_, message, wParam, lParam, options).ok();
}

}  // namespace rgate
