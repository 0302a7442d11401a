/*
 * Turns messages into framed bytes and back. The Encode functions put a header before the body;
 * FrameDecoder collects bytes as they arrive, and Next takes one whole message off the front per
 * call. Headers are copied straight from memory, so the packed structs below are the wire layout
 * and both ends must agree on them.
 */
#include "platform/portlink/link_wire.h"

#include <cstddef>
#include <cstring>

namespace portlink {
namespace {

constexpr uint32_t kMagic = 0x314C5450;  // "PTL1"
constexpr uint32_t kHello = 1;
constexpr uint32_t kShow = 2;
constexpr uint32_t kRecord = 3;

#pragma pack(push, 1)
struct FrameHeader {
  uint32_t magic;
  uint32_t kind;
  uint32_t length;
};
struct ShowHeader {
  int32_t tableIndex;
  int32_t deviceType;
  uint32_t cameraMask;
  int32_t cameraCount;
  uint32_t textLength;
};
#pragma pack(pop)
static_assert(sizeof(FrameHeader) == 12);
static_assert(sizeof(ShowHeader) == 20);

std::string Frame(uint32_t kind, std::string_view body) {
  FrameHeader header{kMagic, kind, static_cast<uint32_t>(body.size())};
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  bytes.append(body);
  return bytes;
}

}  // namespace

std::string EncodeHello(std::string_view key) { return Frame(kHello, key); }

std::string EncodeShow(const ShowRecord& show) {
  std::string_view text = show.text;
  // A longer text is cut to what the body can hold: 65536 - 20 = 65516 bytes.
  if (text.size() > kMaxBody - sizeof(ShowHeader))
    text = text.substr(0, kMaxBody - sizeof(ShowHeader));
  ShowHeader header{show.tableIndex, show.deviceType, show.cameraMask, show.cameraCount,
                    static_cast<uint32_t>(text.size())};
  std::string body(reinterpret_cast<const char*>(&header), sizeof header);
  body.append(text);
  return Frame(kShow, body);
}

bool RecordFits(std::string_view record) {
  if (record.size() < sizeof(tagTEXT_LINK_RECORD)) return false;
  uint32_t dataLength = 0;
  std::memcpy(&dataLength, record.data() + offsetof(tagTEXT_LINK_RECORD, dataLength),
              sizeof dataLength);
  // The size test above keeps this subtraction from wrapping. With 721 bytes and a 716-byte
  // record, a dataLength up to 5 fits.
  return dataLength <= record.size() - sizeof(tagTEXT_LINK_RECORD);
}

std::string EncodeRecord(std::string_view record) {
  if (!RecordFits(record) || record.size() > kMaxBody) return {};
  return Frame(kRecord, record);
}

// Call it until it returns kNeedMore, as one Append may complete several messages. After kBad the
// connection has to be dropped: a bad header stays in pending_ and would be met again.
FrameDecoder::Result FrameDecoder::Next(std::string* key, ShowRecord* show, std::string* record) {
  if (pending_.size() < sizeof(FrameHeader)) return Result::kNeedMore;
  FrameHeader header;
  std::memcpy(&header, pending_.data(), sizeof header);
  // Judged before the body is awaited, so a header that claims too much is refused at once instead
  // of letting pending_ grow towards it.
  if (header.magic != kMagic || header.length > kMaxBody ||
      (header.kind != kHello && header.kind != kShow && header.kind != kRecord))
    return Result::kBad;
  if (pending_.size() < sizeof header + header.length) return Result::kNeedMore;
  std::string body = pending_.substr(sizeof header, header.length);
  pending_.erase(0, sizeof header + header.length);

  if (header.kind == kHello) {
    *key = std::move(body);
    return Result::kHello;
  }
  if (header.kind == kRecord) {
    // A caller that passes no record buffer does not take records, so one counts as bad.
    if (record == nullptr || !RecordFits(body)) return Result::kBad;
    *record = std::move(body);
    return Result::kRecord;
  }
  ShowHeader fields;
  if (body.size() < sizeof fields) return Result::kBad;
  std::memcpy(&fields, body.data(), sizeof fields);
  // The text must fill the rest of the body exactly: a 30-byte body needs a textLength of 10.
  if (fields.textLength != body.size() - sizeof fields) return Result::kBad;
  show->tableIndex = fields.tableIndex;
  show->deviceType = fields.deviceType;
  show->cameraMask = fields.cameraMask;
  show->cameraCount = fields.cameraCount;
  show->text = body.substr(sizeof fields);
  return Result::kShow;
}

}  // namespace portlink
