/*
 * Judges whether a record image in memory is intact, checking the head's fields first so that the
 * checksum only runs over a length known to fit the buffer.
 */
#include "platform/recstore/volume_format.h"

#include <cstring>

namespace recstore {

uint32_t RecordChecksum(const uint8_t* record) {
  RecordHead head;
  std::memcpy(&head, record, sizeof head);
  // A table's second entries and continuation are filled in later, so its checksum stops at byte
  // 40.
  uint32_t end = head.kind == uint8_t(RecordKind::MinuteTable) ? kTableCheckedTo : head.length;
  return Crc32c(record + kCheckedFrom, end - kCheckedFrom);
}

bool RecordLooksWhole(const uint8_t* record, uint32_t available, bool verify) {
  if (available < sizeof(RecordHead)) return false;
  RecordHead head;
  std::memcpy(&head, record, sizeof head);
  if (head.magic != kRecordMagic || head.length % kRecordAlign != 0 || head.length > available)
    return false;
  if (head.kind == uint8_t(RecordKind::MinuteTable)) {
    if (head.length != sizeof(MinuteTable)) return false;
  } else if (head.kind == uint8_t(RecordKind::Frame)) {
    if (head.length < kFrameFixedBytes) return false;
  } else {
    return false;
  }
  return !verify || RecordChecksum(record) == head.checksum;
}

}  // namespace recstore
