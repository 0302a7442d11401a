/*
 * Sends a request and gathers its answer up to the "ST" echo, and formats what the commands print.
 * Exchange is the base: it gives the messages or none, and the caller judges their codes.
 * ExchangeFrames builds on it for "EH" answers, passing each frame to PrintStepFrame and turning
 * failures into exit codes through NoReply and Refusal.
 */
#include "tools/dvrclient/recorded_exchange.h"

#include <cstdio>
#include <iostream>

namespace dvrclient {

std::string Digits(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

int NoReply(DvrClient& client) {
  std::cerr << "dvrclient: no reply" << (client.error().empty() ? "" : ": " + client.error())
            << "\n";
  return kNoReply;
}

// The messages of one request, up to the echo behind it; none on a time-out.
std::optional<std::vector<WireMessage>> Exchange(WireReader& reader, const std::string& request) {
  if (!reader.Request(request)) return std::nullopt;
  std::vector<WireMessage> out;
  while (auto m = reader.Next()) {
    // An echo with nothing before it gives an empty list, which is not the same as none.
    if (m->code == "ST") return out;
    out.push_back(*m);
  }
  // Messages that came before the silence are dropped.
  return std::nullopt;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char two[4];
  // Unsigned, so that ff prints as two digits and fits the buffer with its space and terminator.
  for (unsigned char b : bytes) {
    std::snprintf(two, sizeof two, "%s%02x", out.empty() ? "" : " ", b);
    out += two;
  }
  return out;
}

void Refusal(const WireMessage& m) {
  std::cout << "refused: " << m.code << " " << m.head.substr(0, 2) << "\n";
}

void PrintStepFrame(const WireMessage& m, std::ofstream& out) {
  const std::string& h = m.head;
  const uint32_t length = Le32(h, 13);
  // 80 bytes lie between the frame and its text: 1180 bytes with a length of 1000 leave 100. The
  // test keeps the subtraction from wrapping below zero.
  const uint32_t text = m.data.size() > length + 80 ? uint32_t(m.data.size() - length - 80) : 0;
  std::cout << "frame "
            << TimeText(int(Le16(h, 0)), uint8_t(h[2]), uint8_t(h[3]), uint8_t(h[4]), uint8_t(h[5]),
                        uint8_t(h[6]), int(Le16(h, 7)))
            << " camera " << Digits(uint8_t(h[10]), 2) << (h[11] ? " sound" : "") << " key "
            << int(uint8_t(h[18])) << " bytes " << length << " text " << text << "\n";
  if (out.is_open()) out.write(m.data.data(), length);
}

int ExchangeFrames(WireReader& reader, DvrClient& client, const std::string& request,
                   std::ofstream& out) {
  auto messages = Exchange(reader, request);
  if (!messages) return NoReply(client);
  for (const WireMessage& m : *messages) {
    if (m.code != "EH") {
      Refusal(m);
      return kRefused;
    }
    PrintStepFrame(m, out);
  }
  return kDone;
}

}  // namespace dvrclient
