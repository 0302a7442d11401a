/*
 * Builds the five texts that an alarm event supplies to a mail and puts them in place of the $$
 * placeholders. MailValuesOf orders them by placeholder number, ExpandMailText replaces one number
 * after another, and ExpandMailTexts applies that to the fixed-size subject and body.
 */
#include "recorder/mail_expansion.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "common/config/config_file.h"

namespace recorder {

namespace {

constexpr size_t kCamerasLimit = 99;
constexpr size_t kKindLimit = 19;
constexpr int kTextMotion = 1030, kTextSensor = 1031, kTextDiskWarning = 1216;

std::string CameraList(uint32_t mask) {
  std::string list;
  for (int camera = 0; camera < 32; ++camera) {
    if ((mask & (1u << camera)) == 0) continue;
    std::string item = (list.empty() ? "" : ", ") + std::to_string(camera + 1);
    // The list ends at a whole number: with all 32 bits set, cameras 1 to 27 take 97 characters,
    // and ", 28" would make 101.
    if (list.size() + item.size() > kCamerasLimit) break;
    list += item;
  }
  return list;
}

int KindText(int kind) {
  switch (kind) {
    case dvr::config::EK_MOTION: return kTextMotion;
    case dvr::config::EK_SENSOR: return kTextSensor;
    case dvr::config::EK_DISK_WARNING: return kTextDiskWarning;
    default: return 0;
  }
}

std::string LocalTimeText(uint32_t seconds) {
  const std::time_t time = seconds;
  std::tm local{};
  localtime_r(&time, &local);
  char text[64];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d %02d:%02d:%02d", local.tm_mon + 1,
                local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace

MailValues MailValuesOf(const events::tagALARM_EVENT& event, std::string_view address,
                        const std::function<std::string(int)>& skinText) {
  // A kind without a text, or an empty skinText, gives an empty name, and $$1 then vanishes from
  // the mail.
  const int kindText = KindText(event.kind);
  return {CameraList(event.cameraMask),
          kindText != 0 && skinText ? skinText(kindText).substr(0, kKindLimit) : std::string(),
          LocalTimeText(event.time), std::string(address),
          event.index >= 0 ? std::to_string(event.index + 1) : std::string()};
}

std::string ExpandMailText(std::string_view text, const MailValues& values) {
  std::string out(text);
  for (size_t i = 0; i < values.size(); ++i) {
    // Relies on single digits: with more than ten values "$$1" would also match the start of
    // "$$10".
    const std::string placeholder = "$$" + std::to_string(i);
    // The search goes on behind the inserted value, so a value holding its own placeholder cannot
    // loop forever.
    for (size_t at = out.find(placeholder); at != std::string::npos;
         at = out.find(placeholder, at + values[i].size())) {
      out.replace(at, placeholder.size(), values[i]);
    }
  }
  return out;
}

void ExpandMailTexts(dvr::config::tagACTION_MAIL& mail, const MailValues& values) {
  // strnlen stops at the field's size, so a full field needs no terminator.
  const std::string subject(mail.subject, strnlen(mail.subject, sizeof mail.subject));
  const std::string body(mail.body, strnlen(mail.body, sizeof mail.body));
  dvr::config::CopyField(mail.subject, ExpandMailText(subject, values));
  dvr::config::CopyField(mail.body, ExpandMailText(body, values));
}

}  // namespace recorder
