#pragma once
// The placeholders of an e-mail job's subject and body: $$0 the event's
// cameras from 1 ("1, 3, 12", at most 99 characters), $$1 the name of the
// event kind (at most 19 characters), $$2 the event's local time
// ("MM-DD-YYYY hh:mm:ss"), $$3 the recorder's address, $$4 the event's
// index from 1 (empty for a negative index). Each is replaced everywhere,
// $$0 first; the subject is then cut to 79 characters, the body to 254.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "common/config/event_action.h"
#include "recorder/events/alarm_event.h"

namespace recorder {

using MailValues = std::array<std::string, 5>;

// The skin texts of the kind names: 1030 motion, 1031 sensor, 1216 the disk
// warning.
MailValues MailValuesOf(const events::tagALARM_EVENT& event, std::string_view address,
                        const std::function<std::string(int)>& skinText);

std::string ExpandMailText(std::string_view text, const MailValues& values);

// Subject and body of the mail part expanded in place, cut to their fields.
void ExpandMailTexts(dvr::config::tagACTION_MAIL& mail, const MailValues& values);

}  // namespace recorder
