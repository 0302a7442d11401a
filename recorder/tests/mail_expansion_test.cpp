// The e-mail job's placeholders, as the notifier receives them.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "recorder/mail_expansion.h"

namespace recorder {
namespace {

using dvr::config::EK_MOTION;
using dvr::config::EK_SENSOR;

// Turns made-up alarm events into placeholder values and checks the texts expanded from them.
// MailValuesOf takes the event, an address and this lookup for the alarm's name; the expansion
// then puts the values into a text or into a mail's fixed-size fields. An unexpected text number
// would show up as "?".
std::string Skin(int id) { return id == 1031 ? "Sensor alarm" : id == 1030 ? "Motion" : "?"; }

events::tagALARM_EVENT Event(int kind, uint32_t mask, int index, uint32_t time) {
  events::tagALARM_EVENT e;
  e.kind = kind;
  e.cameraMask = mask;
  e.index = index;
  e.time = time;
  return e;
}

// Formats in the machine's own time zone, so the expected text holds wherever the test runs.
std::string LocalText(uint32_t seconds) {
  const std::time_t t = seconds;
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%m-%d-%Y %H:%M:%S", &local);
  return text;
}

TEST(MailExpansion, PlaceholdersTakeTheEventsValues) {
  const uint32_t time = 1797670800;  // 2026-12-19
  // Camera bits and indexes count from 0 but are shown from 1: mask 0b101 gives "1, 3" and index 1
  // gives "2". Index -1, mask 0 and kind 6 give empty values, while "$$9" and a bare "$$" stay as
  // written.
  struct Case {
    events::tagALARM_EVENT event;
    const char* text;
    std::string expected;
  } cases[] = {
      {Event(EK_SENSOR, 0b101, 1, time), "Alarm $$1 on cameras $$0 at $$2 ($$3), sensor $$4",
       "Alarm Sensor alarm on cameras 1, 3 at " + LocalText(time) + " (10.0.0.7), sensor 2"},
      {Event(EK_MOTION, 1u << 4, -1, time), "[$$0][$$4]$$0", "[5][]5"},
      {Event(6, 1, 3, time), "kind '$$1' $$9 $$", "kind '' $$9 $$"},
      {Event(EK_MOTION, 0, -1, time), "$$0$$1", "Motion"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ExpandMailText(c.text, MailValuesOf(c.event, "10.0.0.7", Skin)), c.expected);
  }
}

TEST(MailExpansion, AllCamerasStayWithinTheirLimitAndTheFieldsAreCut) {
  const MailValues values = MailValuesOf(Event(EK_MOTION, 0xFFFFFFFFu, -1, 0), "", Skin);
  // Cameras 1 to 9 take 25 characters and each later one 4 more, so 27 cameras take 97 and a 28th
  // would make 101.
  EXPECT_LE(values[0].size(), 99u);
  EXPECT_EQ(values[0].substr(0, 8), "1, 2, 3,");
  EXPECT_EQ(values[0].substr(values[0].size() - 4), ", 27") << "28 would not fit";

  dvr::config::tagACTION_MAIL mail{};
  std::strcpy(mail.subject, "$$0 $$0");
  std::strcpy(mail.body, "$$0 $$0 $$0 $$0");
  // Expanded in full, the subject would have 195 characters and the body 391; both are cut to fit
  // their fields.
  ExpandMailTexts(mail, values);
  EXPECT_EQ(std::strlen(mail.subject), 79u);
  EXPECT_EQ(std::strlen(mail.body), 254u);
  EXPECT_EQ(std::string(mail.body).substr(0, 8), "1, 2, 3,");
}

}  // namespace
}  // namespace recorder
