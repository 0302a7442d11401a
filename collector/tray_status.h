#pragma once
// What the capture program's notification-area icon shows for the status
// word of its start (capture.h), the first rule that applies:
//   all devices not opened   "Serial port is not opened"
//   no text link             "Fail to connect to DVR"
//   no polled component      "Fail to open library"
//   else                     the capturing icon and "Capturing data ... "
// Before the start the tip is "Collector".

#include <cstdint>
#include <string>

namespace collector {

inline constexpr int kIconNormal = 130;
inline constexpr int kIconCapturing = 131;
// The text database's last statement succeeded, failed.
inline constexpr int kIconStored = 134;
inline constexpr int kIconStoreFailed = 135;

struct TrayState {
  int icon = kIconNormal;
  std::string tip;
  bool operator==(const TrayState&) const = default;
};

TrayState TrayStateOf(uint32_t status);

// [CMS] USECMS of halvane.dat, read as text and taken as a number: 1 turns
// the central-station notice on.
bool UseCmsFromText(const std::string& text);
bool ReadUseCms();

}  // namespace collector
