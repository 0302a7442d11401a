#pragma once
// The bytes on the text link's connection. Every message is a 12-byte header
// (magic "PTL1", kind, body length; little-endian u32 each) and its body:
//   kind 1, hello: the link key (the first message of every connection)
//   kind 2, show:  table index, device type, camera mask, camera count,
//                  text length (5 x 32 bits), then the text bytes
//   kind 3, record: a whole tagTEXT_LINK_RECORD of any kind, its data after
//                  it (at least 716 bytes; 716 + dataLength when it has data)
// The receiver answers each message it took with one byte, kAck, and drops a
// connection that sends anything it cannot parse (or a wrong key).

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/portlink/show_record.h"

namespace portlink {

constexpr uint32_t kMaxBody = 64 * 1024;
constexpr char kAck = 0x06;

std::string EncodeHello(std::string_view key);
std::string EncodeShow(const ShowRecord& show);
// Empty when the bytes are no whole record (see RecordFits).
std::string EncodeRecord(std::string_view record);
// True when the bytes hold a record and all the data its dataLength names.
bool RecordFits(std::string_view record);

class FrameDecoder {
 public:
  enum class Result { kNeedMore, kHello, kShow, kRecord, kBad };

  void Append(const char* bytes, size_t length) { pending_.append(bytes, length); }
  // The next whole message: its key (hello), its show record (show) or the
  // record's bytes (record).
  Result Next(std::string* key, ShowRecord* show, std::string* record = nullptr);

 private:
  std::string pending_;
};

}  // namespace portlink
