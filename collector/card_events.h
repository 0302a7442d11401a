#pragma once
// The card events of the access-control reader controls as overlay texts:
// STAR readers (device type 15) and ITDC readers (device type 18). A line
// is "card date time status", or an XML record with the family's outer tag.
// Dates "YYYYMMDD" show as "YYYY/MM/DD" and times "hhmmss" as "hh:mm:ss";
// a date or time too short for that goes as received.

#include <cstdint>
#include <string>
#include <vector>

#include "collector/device_table.h"

namespace collector {

inline constexpr int kStarDeviceType = 15;
inline constexpr int kItdcDeviceType = 18;

enum class ReaderFamily { Star = 1, Itdc = 2 };

struct CardEvent {
  std::string card, date, time, code;
  int reader = 0, subDevice = 0;  // ITDC: the reader and door numbers
};

// The event code's status text ("0" "Valid ID" .. "8" "Duress mode"), empty
// for any other code.
std::string CardStatusText(const std::string& code);

// The event's text; a STAR card number's every 'a' becomes a blank.
std::string FormatCardEvent(ReaderFamily family, const CardEvent& event, bool xml);

// The cameras of an ITDC event: those of the mask whose camera record has
// DeviceID reader + 1 and SubDeviceID the event's sub-device.
uint32_t ItdcCameraMask(uint32_t mask, const std::vector<CameraRecord>& cameras,
                        const CardEvent& event);

}  // namespace collector
