#pragma once
// The network server's end of the window-message link with the recorder,
// found by its title each time; nothing is sent when it is not running.

#include <cstdint>
#include <string>
#include <string_view>

namespace rgate {

class CRecorderLink {
 public:
  explicit CRecorderLink(std::string title, int timeoutMs = 2000)
      : title_(std::move(title)), timeoutMs_(timeoutMs) {}

  // A WM_COPYDATA record, sent synchronously; false when the recorder is not
  // found or did not take it in time.
  bool SendRecord(uint32_t kind, std::string_view bytes) const;
  // A private message, waiting for the recorder's result.
  bool Send(uint32_t message, uintptr_t wParam, intptr_t lParam) const;
  // Whether the recorder's window exists.
  bool IsRunning() const;
  // A private message handed over without waiting.
  bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam) const;

 private:
  std::string title_;
  int timeoutMs_;
};

}  // namespace rgate
