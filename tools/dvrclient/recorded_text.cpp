// dvrclient's point-of-sale commands: the lists ("EL"), the text searches
// ("ET", each hit's pictures by "ES") and the jumps ("TC", "MM"). The
// numbers of these messages are big-endian, as the protocol has them.

#include <iostream>

#include "tools/dvrclient/recorded_commands.h"
#include "tools/dvrclient/recorded_exchange.h"

namespace dvrclient {
namespace {

// Both bytes go through uint8_t because a plain char may be signed, and 0xE8 would then spoil the
// high byte. The bytes 07 E8 give 0x07E8 = 2024. The caller makes sure that at + 1 lies inside the
// string.
uint32_t Be16(const std::string& bytes, size_t at) {
  return uint32_t(uint8_t(bytes[at])) << 8 | uint8_t(bytes[at + 1]);
}

// The reverse of Be16: 2024 becomes 07 E8. The braces build the string from two chars, so a zero
// byte is kept and the result has two bytes whatever the value.
std::string Be16Text(int value) { return {char(value >> 8), char(value & 0xFF)}; }

// The hit's "ES": its time with the camera, its position and its place.
std::string PictureRequest(const WireMessage& hit) {
  const std::string& h = hit.head;
  auto byte = [&](size_t at) { return int(uint8_t(h[at])); };
  char time[40];
  // Rewrites the hit's binary time as 21 digits: year, month, day, hour, minute, second, a fixed
  // 00, milliseconds and camera. The remainders hold every field to its width, so the parts behind
  // it keep their offsets.
  std::snprintf(time, sizeof time, "%04d%02d%02d%02d%02d%02d%02d%03d%02d", int(Be16(h, 0)) % 10000,
                byte(2) % 100, byte(3) % 100, byte(4) % 100, byte(5) % 100, byte(6) % 100, 0,
                int(Be16(h, 7)) % 1000, byte(11) % 100);
  return std::string("ES") + time + h.substr(16, 10) + std::string(5, '\0') + h.substr(26, 25);
}

}  // namespace

int RunItems(DvrClient& client, const RecordedCommand& c) {
  WireReader reader(client);
  // A negative camera asks for the event list; otherwise the items of that camera are asked for.
  const bool items = c.camera >= 0;
  std::string request = "EL";
  request += char(items ? 1 : 0);
  request += char(items ? c.camera : 0);
  auto messages = Exchange(reader, request + std::string(2, '\0'));
  if (!messages || messages->size() != 1) return NoReply(client);
  const WireMessage& m = (*messages)[0];
  std::cout << (items ? "items " : "events ") << m.data << "\ncount " << int(uint8_t(m.head[0])) << "\n";
  return kDone;
}

int RunTextSearch(DvrClient& client, const RecordedCommand& c) {
  WireReader reader(client);
  const bool items = c.name == "itemsearch";
  // The search mode is the server's, set by the list request.
  auto mode = Exchange(reader, std::string("EL") + char(items ? 1 : 0) + char(c.camera) + std::string(2, '\0'));
  if (!mode) return NoReply(client);
  std::string p = Be16Text(c.year);
  p += {char(c.month), char(c.day), char(c.hour), char(c.minute), char(c.second)};
  // The end of the range reuses the start's date, so a text search stays within one day as well.
  p += Be16Text(c.year);
  p += {char(c.month), char(c.day), char(c.toHour), char(c.toMinute), char(c.toSecond)};
  p += char(c.camera);
  p += char(items ? 0 : c.switches);
  // Mode 0 sends 0 and the others a single bit, two places above the mode's own number: mode 1
  // sends 4, mode 2 sends 8.
  p += char(c.amountMode == 0 ? 0 : 1 << (c.amountMode + 1));
  if (!client.Send("ET" + p + Digits(int(c.text.size()), 4) + c.text)) return NoReply(client);
  std::vector<WireMessage> hits;
  while (true) {
    auto m = reader.Next();
    if (!m) {
      std::cerr << "dvrclient: the search did not end in time\n";
      return kNoReply;
    }
    if (m->code != "ET") continue;
    const std::string& h = m->head;
    // Hit number zero closes the search. This request goes out without an echo behind it, so that
    // number is what ends the loop short of a timeout.
    if (Be16(h, 9) == 0) break;
    // Kept until the search has ended, because the picture requests use the same connection and
    // their replies would mix with hits still arriving.
    hits.push_back(*m);
    std::cout << "hit " << Be16(h, 9) << " "
              << TimeText(int(Be16(h, 0)), uint8_t(h[2]), uint8_t(h[3]), uint8_t(h[4]),
                          uint8_t(h[5]), uint8_t(h[6]), int(Be16(h, 7)))
              << " camera " << Digits(uint8_t(h[11]), 2) << " position " << h.substr(16, 10)
              << " text " << m->data << "\n";
  }
  std::cout << "end camera " << Digits(c.camera, 2) << " hits " << hits.size() << "\n";
  if (c.path.empty()) return kDone;
  std::ofstream out(c.path, std::ios::binary | std::ios::trunc);
  // The same reader goes on, since it may hold bytes already taken from the connection. The first
  // hit whose pictures fail ends the command with that result.
  for (const WireMessage& hit : hits)
    if (int result = ExchangeFrames(reader, client, PictureRequest(hit), out); result != kDone) return result;
  return kDone;
}

int RunJump(DvrClient& client, const RecordedCommand& c) {
  WireReader reader(client);
  std::ofstream out;
  if (!c.path.empty()) out.open(c.path, std::ios::binary | std::ios::trunc);
  std::string request;
  // A negative ms means that the time was given in whole seconds. "TC" carries decimal digits,
  // except for minute and second, which are raw bytes behind the camera; "MM" is binary throughout
  // and puts the camera last.
  if (c.ms < 0) {
    request = "TC" + Digits(c.year, 4) + Digits(c.month, 2) + Digits(c.day, 2) + Digits(c.hour, 2) +
              Digits(c.camera, 2) + char(c.minute) + char(c.second);
  } else {
    request = "MM" + Be16Text(c.year) + char(c.month) + char(c.day) + char(c.hour) + char(c.minute) +
              char(c.second) + Be16Text(c.ms) + char(c.camera);
  }
  return ExchangeFrames(reader, client, request, out);
}

}  // namespace dvrclient
