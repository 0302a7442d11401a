#pragma once
// The replies of the recorded-data requests as dvrclient reads them: one
// message at a time, framed by its code, up to the echo sent behind the
// request (the server answers some requests with one message or two).

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "tools/dvrclient/dvr_client.h"

namespace dvrclient {

struct WireMessage {
  std::string code;  // two letters; "ST" is the echo behind the request
  std::string head;  // the fixed part after the code
  std::string data;  // what follows it
};

class WireReader {
 public:
  explicit WireReader(DvrClient& client) : client_(client) {}

  // Sends the request and the echo behind it in one send.
  bool Request(const std::string& request) { return client_.Send(request + "NT00000"); }
  // The next message; none when the server did not answer in time.
  std::optional<WireMessage> Next();

 private:
  std::optional<std::string> Take(size_t count);
  DvrClient& client_;
  std::string pending_;
};

inline uint32_t Le32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  if (at + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 4);
  return v;
}
inline uint32_t Le16(const std::string& bytes, size_t at) {
  uint16_t v = 0;
  if (at + 2 <= bytes.size()) std::memcpy(&v, bytes.data() + at, 2);
  return v;
}

// "YYYY-MM-DD HH:MM:SS.mmm".
std::string TimeText(int year, int month, int day, int hour, int minute, int second, int ms);

}  // namespace dvrclient
