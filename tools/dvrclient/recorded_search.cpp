// dvrclient's motion search command ("MS"): the hits as they come, then the
// search's end.

#include <cstdio>
#include <iostream>

#include "tools/dvrclient/recorded_commands.h"
#include "tools/dvrclient/recorded_wire.h"

namespace dvrclient {

// Packs the search into one fixed 45-byte body, then prints hits until the closing message. The
// range lies within one day: the end date is copied from the start date and just its time differs.
// Returns 0 after the closing message, 4 when the send fails or the messages stop before it.
int RunMotionSearch(DvrClient& client, const RecordedCommand& c) {
  std::string p(45, '\0');
  p[0] = char(c.year >> 8);
  p[1] = char(c.year & 0xFF);
  p[2] = char(c.month);
  p[3] = char(c.day);
  p[4] = char(c.hour);
  p[5] = char(c.minute);
  p[6] = char(c.second);
  p[7] = p[0];
  p[8] = p[1];
  p[9] = p[2];
  p[10] = p[3];
  p[11] = char(c.toHour);
  p[12] = char(c.toMinute);
  p[13] = char(c.toSecond);
  p[14] = char(c.camera);
  p[15] = char(c.sensitivity);
  // A zone takes four bytes from offset 17 on, so zone 1 fills 21 to 24 and the body has room for
  // seven; offset 16 stays zero.
  for (size_t z = 0; z < c.zones.size(); ++z)
    for (size_t k = 0; k < 4; ++k) p[17 + z * 4 + k] = char(c.zones[z][k]);
  if (!client.Send("MS" + p)) return 4;
  WireReader reader(client);
  int hits = 0;
  while (auto m = reader.Next()) {
    if (m->code != "MS") continue;
    const std::string& h = m->head;
    auto byte = [&](size_t at) { return int(uint8_t(h[at])); };
    const int year = byte(0) << 8 | byte(1);
    char camera[8];
    std::snprintf(camera, sizeof camera, "%02d", byte(9));
    // Year zero marks the closing message, so it is tested before the hit is counted.
    if (year == 0) {
      std::cout << "end camera " << camera << " hits " << hits << "\n";
      return 0;
    }
    ++hits;
    std::cout << "hit "
              << TimeText(year, byte(2), byte(3), byte(4), byte(5), byte(6), byte(7) << 8 | byte(8))
              << " camera " << camera << "\n";
  }
  std::cerr << "dvrclient: the search did not end in time\n";
  return 4;
}

}  // namespace dvrclient
