// dvrclient's calendar, step and play commands.

#include <cstdio>
#include <fstream>
#include <iostream>

#include "tools/dvrclient/recorded_commands.h"
#include "tools/dvrclient/recorded_exchange.h"

namespace dvrclient {
namespace {

std::string DayDigits(const RecordedCommand& c) {
  return Digits(c.year, 4) + Digits(c.month, 2) + Digits(c.day, 2);
}

}  // namespace

// Asks for the month map, then the day map, then the minute map if an hour was given, and stops at
// the first that fails, so lines already printed stay. Each answer must be exactly one message
// before the echo; none or several count as no reply.
int RunCalendar(DvrClient& client, const RecordedCommand& c) {
  WireReader reader(client);
  const std::string date = Digits(c.year, 4) + "-" + Digits(c.month, 2) + "-" + Digits(c.day, 2);
  auto month = Exchange(reader, "EF" + Digits(c.year, 4) + Digits(c.month, 2));
  if (!month || month->size() != 1) return NoReply(client);
  if ((*month)[0].code != "EF") {
    Refusal((*month)[0]);
    return kRefused;
  }
  std::cout << "month " << date.substr(0, 7) << ":";
  // One byte a day, counted from the first: a nonzero byte at index 6 prints day 7.
  for (size_t d = 0; d < (*month)[0].data.size(); ++d)
    if ((*month)[0].data[d]) std::cout << " " << d + 1;
  std::cout << "\n";
  auto day = Exchange(reader, "EA" + DayDigits(c) + std::string(4, '\0'));
  if (!day || day->size() != 1) return NoReply(client);
  if ((*day)[0].code != "EZ") {
    Refusal((*day)[0]);
    return kRefused;
  }
  const std::string& map = (*day)[0].data;
  // 24 rows of 32 bytes make 768, hour 5 starting at byte 160. A map of another size prints no
  // hour lines but is not an error.
  for (int hour = 0; hour < 24 && map.size() == 768; ++hour) {
    const std::string cells = map.substr(size_t(hour) * 32, 32);
    if (cells.find_first_not_of('\xff') == std::string::npos) continue;
    std::cout << "day " << date << " hour " << Digits(hour, 2) << ": " << Hex(cells) << "\n";
  }
  // The hour stays -1 unless it was given, and the parser takes no hour without a camera, so both
  // are valid below.
  if (c.hour < 0) return kDone;
  auto minutes = Exchange(reader, "EB" + DayDigits(c) + Digits(c.hour, 2) + Digits(c.camera, 2));
  if (!minutes || minutes->size() != 1) return NoReply(client);
  if ((*minutes)[0].code != "EB") {
    Refusal((*minutes)[0]);
    return kRefused;
  }
  std::cout << "minutes " << date << " " << Digits(c.hour, 2) << " camera " << Digits(c.camera, 2)
            << ": " << Hex((*minutes)[0].data) << "\n";
  return kDone;
}

int RunStep(DvrClient& client, const RecordedCommand& c) {
  WireReader reader(client);
  std::ofstream out;
  if (!c.path.empty()) out.open(c.path, std::ios::binary | std::ios::app);
  // This prefix holds no minute: only the EC request adds it, so that one has to come before the
  // steps.
  const std::string where = DayDigits(c) + Digits(c.hour, 2) + Digits(c.camera, 2);
  auto positioned = Exchange(reader, "EC" + where + Digits(c.minute, 2));
  if (!positioned || positioned->size() != 1) return NoReply(client);
  if ((*positioned)[0].code != "EC") {
    Refusal((*positioned)[0]);
    return kRefused;
  }
  // Forward steps come first: count 3 and back 2 send "03" for n 0 to 2, then "02" for n 3 and 4.
  for (int n = 0; n < c.count + c.back; ++n) {
    const char* step = n < c.count ? "03" : "02";
    const int result = ExchangeFrames(reader, client, "EH" + where + step + std::string(5, '\0'), out);
    if (result != kDone) return result;
  }
  return kDone;
}

int RunPlay(DvrClient& client, const RecordedCommand& c) {
  WireReader reader(client);
  std::ofstream out;
  // Truncates, where RunStep appends. The file is opened before the first request, so its old
  // content is lost even when the server refuses.
  if (!c.path.empty()) out.open(c.path, std::ios::binary | std::ios::trunc);
  for (int n = 0; n < c.count; ++n) {
    std::string p(48, '\0');
    // The field order of the Windows SYSTEMTIME, weekday and milliseconds left at 0. The answers'
    // times are read in the same order, from byte 2 of the head.
    const uint16_t time[8] = {
        uint16_t(c.year),   uint16_t(c.month),  0, uint16_t(c.day), uint16_t(c.hour),
        uint16_t(c.minute), uint16_t(c.second), 0};
    std::memcpy(p.data() + 4, time, sizeof time);
    // A mask with one bit a camera: camera 5 gives 0x20. The shift needs 0 to 31, which the parser
    // ensures for play.
    const uint32_t video = 1u << c.camera;
    std::memcpy(p.data() + 20, &video, 4);
    p[34] = 6;               // one step forward
    p[35] = n == 0 ? 1 : 0;  // the first positions
    auto messages = Exchange(reader, "SR" + p);
    if (!messages) return NoReply(client);
    for (const WireMessage& m : *messages) {
      if (m.code != "SR") {
        std::cout << "status " << m.head.substr(0, 2) << " " << m.head.substr(4, 4) << "\n";
        return kRefused;
      }
      const std::string& h = m.head;
      const bool sound = h[20] == 0;
      const uint32_t length = Le32(h, 24);
      std::cout << "frame "
                << TimeText(int(Le16(h, 2)), int(Le16(h, 4)), int(Le16(h, 8)), int(Le16(h, 10)),
                            int(Le16(h, 12)), int(Le16(h, 14)), int(Le16(h, 16)))
                << " camera " << Digits(uint8_t(h[0]), 2) << " "
                << (sound ? std::string("sound") : std::string(1, h[20])) << " open "
                << int(uint8_t(h[36])) << " bytes " << length << "\n";
      if (!sound && out.is_open())
        out.write(m.data.data(), std::min<size_t>(length, m.data.size()));
    }
  }
  return kDone;
}

}  // namespace dvrclient
