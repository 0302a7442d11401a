#pragma once
// The reader of one event-action section (UseSchedule, Action, relay, mail,
// phone and preset keys) of any settings file: halvane.dat's event sections
// and the device-type files' EVENT_DATA_%d sections alike. Parts that exist
// are refilled in place, so the dispatcher's tick counts in the mail and
// phone parts survive a reload.

#include <functional>
#include <string_view>

#include "common/config/config_file.h"
#include "common/config/event_action.h"

namespace dvr::config {

struct EventActionReading {
  // Whether the mail keys are read; without, the mail part keeps what it
  // holds (halvane.dat's sections while the system's UseEmail is off).
  bool readMail = true;
  // How numbers are read (section, key, default); empty: the file's Int.
  std::function<int(std::string_view, std::string_view, int)> number;
};

void ReadEventActionSection(const ConfigFile& file, std::string_view section,
                            tagEVENT_ACTION& record, const EventActionReading& reading = {});

}  // namespace dvr::config
