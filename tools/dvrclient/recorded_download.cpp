// dvrclient's download command: the day list ("BH"), the wanted part of it
// back ("BK"), and the files the server streams.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>

#include "tools/dvrclient/recorded_commands.h"
#include "tools/dvrclient/recorded_wire.h"

namespace dvrclient {
namespace {

// The same names and values stand in recorded_exchange.h; including that header here would make
// their use ambiguous.
constexpr int kDone = 0, kRefused = 1, kNoReply = 4;
constexpr size_t kTitleBytes = 20;
constexpr size_t kSlots = 24 * 61;

std::string Name(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

// Works in two rounds: it collects the day's summaries from the list up to the echo, then sends
// them back as the order and sorts the streamed pieces into files until the end mark.
int RunDownload(DvrClient& client, const RecordedCommand& c) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(c.path, ec);
  WireReader reader(client);
  // Adding the character '\0' appends a real zero byte; a "\0" literal would append nothing and
  // shorten the request.
  if (!reader.Request("BH" + std::string(1, char(c.form)) + '\0')) return kNoReply;
  char day[16];
  std::snprintf(day, sizeof day, "%04d/%02d/%02d", c.year, c.month, c.day);
  std::string wanted;
  while (true) {
    auto m = reader.Next();
    if (!m) return kNoReply;
    if (m->code == "ST") break;
    if (m->code != "BH" || m->data.size() < 10 + kTitleBytes) continue;
    std::string summary = m->data.substr(10);
    std::cout << "day " << summary.substr(0, summary.find('\0')) << "\n";
    if (summary.compare(0, 10, day) != 0) continue;
    // Only form 1 is narrowed to a camera, by clearing the other bits of the masks: for camera 3,
    // 0x0b becomes 0x08. Without a camera the summary goes back as it came.
    if (c.form == 1 && c.camera >= 0) {
      for (size_t s = 0; s < kSlots; ++s) {
        uint32_t mask = Le32(summary, kTitleBytes + s * 4) & (1u << c.camera);
        std::memcpy(summary.data() + kTitleBytes + s * 4, &mask, 4);
      }
    }
    wanted += summary;
  }
  if (wanted.empty()) {
    std::cout << "nothing recorded on " << day << " that this login may copy\n";
    return kRefused;
  }
  // The size goes ahead as ten digits, 5876 bytes as "0000005876".
  std::string request =
      "BK" + std::string(1, char(c.form)) + '\0' + Name("%010d", int(wanted.size()));
  if (!client.Send(request + wanted)) return kNoReply;
  std::map<std::string, uint64_t> written;  // file name, bytes
  std::string lastDayRecord;
  std::ofstream out;
  std::string outName;
  auto writeTo = [&](const std::string& name, const char* bytes, size_t size, bool fresh) {
    // One file is open at a time. A name first met in this run truncates what an earlier run left;
    // coming back to it appends. The count in `written` must therefore be raised only after the
    // opening.
    if (name != outName || fresh) {
      out.close();
      out.open(
          fs::path(c.path) / name,
          std::ios::binary | (fresh || !written.count(name) ? std::ios::trunc : std::ios::app));
      outName = name;
    }
    out.write(bytes, static_cast<std::streamsize>(size));
    written[name] += size;
  };
  while (true) {
    auto m = reader.Next();
    if (!m) return kNoReply;
    if (m->code == "ST") continue;
    // The echo does not end this stream, only this message of ten zero bytes does. The branches
    // below would ignore it as too short, and the loop would go on waiting.
    if (m->code == "BK" && m->head == "0000000010" && m->data == std::string(10, '\0')) break;
    if (m->code == "BK" && c.form == 1 && m->data.size() >= 120) {
      const std::string record = m->data.substr(0, 40);
      const uint32_t length = Le32(record, 28);
      if (record[19] != 0) continue;  // sound
      writeTo(Name("cam%02d.m4v", uint8_t(record[18])), m->data.data() + 120,
              std::min<size_t>(length, m->data.size() - 120), false);
    } else if (m->code == "BK" && c.form == 2 && m->data.size() >= 26) {
      const uint32_t volume = Le32(m->data, 14);
      const std::string name = Name("M4DATA%05d.DAT", int(volume));
      writeTo(name, m->data.data() + 26, m->data.size() - 26, !written.count(name));
      // Makes the next BL message count as an opening one, even if its record equals the last.
      lastDayRecord.clear();
    } else if (m->code == "BL" && m->data.size() >= 26) {
      const std::string record = m->data.substr(10, 16);
      char name[32];
      std::snprintf(name, sizeof name, "%04u%02u%02u.tbl", Le32(record, 0), Le32(record, 4),
                    Le32(record, 8));
      const bool opening = record != lastDayRecord;
      lastDayRecord = record;
      writeTo(name, m->data.data() + 26, m->data.size() - 26, opening);
    }
  }
  // Flushes the last file before the sizes are reported.
  out.close();
  for (const auto& [name, bytes] : written)
    std::cout << "file " << name << ": " << bytes << " bytes\n";
  std::cout << "end\n";
  return kDone;
}

}  // namespace dvrclient
