/*
 * Builds records and header blocks in zeroed memory, so unset fields reach the disk as zeros, and
 * tells events from filler by their date.
 */
#include "common/eventlog/log_record.h"

#include <algorithm>
#include <cstring>

namespace dvr::eventlog {

tagLOGRECORD MakeLogRecord(int32_t typeCode, uint32_t cameraMask, int32_t subKind,
                           const win::SYSTEMTIME& time, uint32_t origin, std::string_view text) {
  tagLOGRECORD record;
  std::memset(&record, 0, sizeof record);
  record.cameraMask = cameraMask;
  record.subKind = subKind;
  record.typeCode = typeCode;
  record.time = time;
  record.origin = origin;
  // Copying at most 299 bytes leaves the last byte from the memset as the terminator.
  std::memcpy(record.text, text.data(), std::min(text.size(), sizeof record.text - 1));
  return record;
}

tagLOGRECORD MakeLogHeader() {
  tagLOGRECORD header;
  std::memset(&header, 0, sizeof header);
  uint32_t marker = 1;
  // The marker lies in siteKey; the date stays zero, so IsPlausibleRecord rejects the header.
  std::memcpy(header.siteKey, &marker, sizeof marker);
  return header;
}

bool IsPlausibleRecord(const tagLOGRECORD& record) {
  return record.time.wYear >= 1900 && record.time.wMonth != 0 && record.time.wDay != 0;
}

std::string_view FieldText(const char* field, size_t size) {
  return std::string_view(field, strnlen(field, size));
}

}  // namespace dvr::eventlog
