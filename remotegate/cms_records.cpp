/*
 * Lays out the station records as byte strings. Head makes the zero-filled 72 bytes with code,
 * kind flag, the three stamp texts and the end mark; the two builders then fill in their numbers
 * or append the payload. Bytes not written stay zero.
 */
#include "remotegate/cms_records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace rgate {
namespace {

constexpr size_t kTextBytes = 20;
constexpr size_t kAddressAt = 11;
constexpr size_t kTimeAt = 31;
constexpr size_t kSerialAt = 51;
constexpr size_t kEndMarkAt = 71;
constexpr size_t kPosTimeAt = 276;

void PutBigEndian(std::string& record, size_t at, uint32_t value) {
  // The highest byte goes first: 258 is stored as 0, 0, 1, 2.
  for (int i = 0; i < 4; ++i)
    record[at + static_cast<size_t>(i)] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
}

void PutText(std::string& record, size_t at, const std::string& text) {
  // Replaces exactly as many bytes as it copies, so the record keeps its length and a shorter text
  // keeps its zero padding.
  record.replace(at, std::min(text.size(), kTextBytes), text, 0, kTextBytes);
}

std::string Head(const char* code, char kindFlag, const CmsStamp& stamp) {
  std::string record(kCmsRecordBytes, '\0');
  record[0] = code[0];
  record[1] = code[1];
  record[2] = kindFlag;
  PutText(record, kAddressAt, stamp.localAddress);
  PutText(record, kTimeAt, stamp.timeText);
  PutText(record, kSerialAt, stamp.serial);
  record[kEndMarkAt] = 'E';
  return record;
}

const char* CodeOf(CmsReport kind) {
  switch (kind) {
    case CmsReport::kVideoLoss: return "VI";
    case CmsReport::kMotion: return "MO";
    case CmsReport::kSensor: return "SI";
    case CmsReport::kRelay: return "RO";
    case CmsReport::kDvrState: return "DS";
    case CmsReport::kDisk: return "HD";
  }
  return "??";
}

}  // namespace

std::string CmsTimeText(const win::SYSTEMTIME& t) {
  char text[32];
  // The remainders hold each number to its width, so the text has 17 characters for any input.
  std::snprintf(text, sizeof text, "%04u%02u%02u%02u%02u%02u%03u", unsigned{t.wYear} % 10000u,
                unsigned{t.wMonth} % 100u, unsigned{t.wDay} % 100u, unsigned{t.wHour} % 100u,
                unsigned{t.wMinute} % 100u, unsigned{t.wSecond} % 100u,
                unsigned{t.wMilliseconds} % 1000u);
  return text;
}

std::string BuildCmsRecord(CmsReport kind, uint32_t first, uint32_t second,
                           const CmsStamp& stamp) {
  std::string record = Head(CodeOf(kind), 1, stamp);
  // The state takes one byte; offsets 4 to 6 stay zero.
  if (kind == CmsReport::kDvrState)
    record[3] = static_cast<char>(first & 0xFF);
  else
    PutBigEndian(record, 3, first);
  PutBigEndian(record, 7, second);
  return record;
}

std::string BuildCmsPosRecord(std::string_view payload, const CmsStamp& stamp) {
  if (payload.size() > kCmsMaxPayloadBytes) return {};
  std::string record = Head("EX", 2, stamp);
  // The base is 255, not 256: a payload of 1316 bytes gives 5 and 41, as 5 x 255 + 41 = 1316.
  record[9] = static_cast<char>(payload.size() / 255);
  record[10] = static_cast<char>(payload.size() % 255);
  record.append(payload);
  return record;
}

bool PosRecordTime(std::string_view record, win::SYSTEMTIME* time) {
  if (record.size() < kPosTimeAt + sizeof *time) return false;
  std::memcpy(time, record.data() + kPosTimeAt, sizeof *time);
  return true;
}

}  // namespace rgate
