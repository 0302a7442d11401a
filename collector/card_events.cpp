/*
 * Turns a reader's card event into overlay text and narrows a camera mask to the door concerned.
 * The functions keep no state, so they can be called in any order.
 */
#include "collector/card_events.h"

#include <algorithm>
#include <array>

namespace collector {
namespace {

// Cuts the text into three pieces: "20240315" with cuts 4, 2, 2 gives "2024/03/15". `need` must be
// the sum of the cuts, as it keeps substr inside the text; characters after it are dropped.
std::string Joined(const std::string& text, const size_t (&cuts)[3], size_t need, char separator) {
  if (text.size() < need) return text;
  std::string out;
  size_t at = 0;
  for (size_t i = 0; i < 3; ++i) {
    if (i > 0) out += separator;
    out += text.substr(at, cuts[i]);
    at += cuts[i];
  }
  return out;
}

}  // namespace

std::string CardStatusText(const std::string& code) {
  static const std::array<const char*, 9> kTexts = {
      "Valid ID",        "Invalid ID",       "Invalid timeschedule",
      "anti-passback error(in)", "anti-passback error(out)", "Password error",
      "Access door error", "Finger error",   "Duress mode"};
  // The size test comes first, so code[0] is read from a one-character code; "" and "10" both give
  // an empty text.
  if (code.size() != 1 || code[0] < '0' || code[0] > '8') return "";
  return kTexts[size_t(code[0] - '0')];
}

std::string FormatCardEvent(ReaderFamily family, const CardEvent& event, bool xml) {
  std::string card = event.card;
  if (family == ReaderFamily::Star) std::replace(card.begin(), card.end(), 'a', ' ');
  const std::string date = Joined(event.date, {4, 2, 2}, 8, '/');
  const std::string time = Joined(event.time, {2, 2, 2}, 6, ':');
  const std::string status = CardStatusText(event.code);
  // Card "12a4" of a STAR reader with code "0" gives "12 4 2024/03/15 09:30:05 Valid ID". An
  // unknown code leaves the line ending in a blank.
  if (!xml) return card + " " + date + " " + time + " " + status;
  const std::string tag = family == ReaderFamily::Star ? "STAR" : "ITDC";
  return "<" + tag + "><EventCardID>" + card + "</EventCardID><EventDate>" + date +
         "</EventDate><EventTime>" + time + "</EventTime><EventStatus>" + status +
         "</EventStatus></" + tag + ">";
}

// Bit c belongs to cameras[c]. With mask 5 and reader 0, camera 0 (deviceId 1, matching door)
// stays and camera 2 (deviceId 2) goes, which gives 1. No match gives 0.
uint32_t ItdcCameraMask(uint32_t mask, const std::vector<CameraRecord>& cameras,
                        const CardEvent& event) {
  uint32_t kept = 0;
  for (size_t c = 0; c < cameras.size() && c < size_t(kMaxCameras); ++c)
    if ((mask & (1u << c)) && cameras[c].deviceId == event.reader + 1 &&
        cameras[c].subDeviceId == event.subDevice)
      kept |= 1u << c;
  return kept;
}

}  // namespace collector
