/*
 * Cuts the server's byte stream into messages. Next reads a two-letter code, then the fixed head
 * that belongs to it, then as much data as a length inside that head says. Take supplies the
 * bytes, from pending_ first and then from the connection, which lets Next look ahead and put back
 * what it did not need. Messages carry no common length, so the position in the stream is lost
 * after an unknown code or a short read, and the reader should not be used further.
 */
#include "tools/dvrclient/recorded_wire.h"

#include <cstdio>

namespace dvrclient {

// Gives exactly count bytes or nothing. Bytes already removed from pending_ are not put back when
// the connection cannot supply the rest.
std::optional<std::string> WireReader::Take(size_t count) {
  std::string out;
  const size_t fromPending = std::min(count, pending_.size());
  out = pending_.substr(0, fromPending);
  pending_.erase(0, fromPending);
  if (out.size() < count) {
    auto rest = client_.Read(count - out.size());
    if (!rest) return std::nullopt;
    out += *rest;
  }
  return out;
}

std::optional<WireMessage> WireReader::Next() {
  auto code = Take(2);
  if (!code) return std::nullopt;
  WireMessage m{*code, {}, {}};
  auto fixed = [&](size_t n) {
    auto bytes = Take(n);
    if (bytes) m.head = *bytes;
    return bytes.has_value();
  };
  auto data = [&](size_t n) {
    auto bytes = Take(n);
    if (bytes) m.data = *bytes;
    return bytes.has_value();
  };
  bool ok = true;
  if (m.code == "ST") {
  } else if (m.code == "EX" || m.code == "EC") {
    ok = fixed(30);
  } else if (m.code == "EI") {
    ok = fixed(8);
  } else if (m.code == "EF" || m.code == "EZ" || m.code == "EB" || m.code == "ED" ||
             m.code == "EG") {
    // The && matters here and below: the length is read from the head only after the head has
    // arrived in full. Here it is eight decimal digits at offset 18.
    ok = fixed(m.code == "EG" ? 38 : 30) && data(std::stoul(m.head.substr(18, 8)));
  } else if (m.code == "EH") {
    ok = fixed(25) && data(Le32(m.head, 13));
    // A text record, when one follows the frame, starts with 0x0202.
    if (ok) {
      // These two bytes are either the start of a text record or the code of the next message. A
      // frame therefore counts as complete only when something follows it, such as the echo.
      auto peek = Take(2);
      if (!peek) return std::nullopt;
      if (*peek == std::string("\2\2", 2)) {
        auto th = Take(78);
        if (!th) return std::nullopt;
        const std::string header = *peek + *th;
        auto text = Take(Le32(header, 4));
        if (!text) return std::nullopt;
        // The record's 80-byte header stays in front of its text, so data holds the frame, the
        // header and the text in a row.
        m.data += header + *text;
      } else {
        // Not a text record: the bytes go back to the front, where the next Take(2) finds them as
        // a code.
        pending_ = *peek + pending_;
      }
    }
  } else if (m.code == "SR") {
    ok = fixed(48) && data(Le32(m.head, 28));
  } else if (m.code == "XX") {
    ok = fixed(46);
  } else if (m.code == "MS") {
    ok = fixed(10);
  } else if (m.code == "ET") {
    ok = fixed(56) && data(std::stoul(m.head.substr(12, 4)));
  } else if (m.code == "EL") {
    ok = fixed(5) && data(std::stoul(m.head.substr(1, 4)));
  } else if (m.code == "TS") {
    ok = fixed(30) && data(60);
  } else if (m.code == "BH" || m.code == "BK" || m.code == "BL") {
    ok = fixed(10) && data(std::stoul(m.head));
  } else {
    return std::nullopt;  // nothing this client knows how to frame
  }
  if (!ok) return std::nullopt;
  return m;
}

std::string TimeText(int year, int month, int day, int hour, int minute, int second, int ms) {
  char text[40];
  // The remainders keep ordinary values within their widths, so the text fits the buffer.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", year % 10000, month % 100,
                day % 100, hour % 100, minute % 100, second % 100, ms % 1000);
  return text;
}

}  // namespace dvrclient
