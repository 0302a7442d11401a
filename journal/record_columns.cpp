/*
 * Turns a log record into the cell texts of one list row. RecordColumns walks the column kinds
 * from left to right and calls a formatter for each known kind; the other functions here are those
 * formatters.
 */
#include "journal/record_columns.h"

#include <cstdio>

#include "journal/skin_file.h"

namespace journal {

using dvr::eventlog::FieldText;
using dvr::eventlog::tagLOGRECORD;

std::string CameraListText(uint32_t mask, bool cutLast) {
  std::string text;
  for (int bit = 0; bit < 32; ++bit)
    if (mask & (1u << bit)) text += std::to_string(bit + 1) + ", ";
  // Each camera added a two-character ", ", so cutting two characters removes the last one; an
  // empty mask has nothing to cut.
  if (cutLast && !text.empty()) text.resize(text.size() - 2);
  return text;
}

std::string SubKindText(const tagLOGRECORD& record, const SubKindTexts& texts) {
  const int sub = record.subKind;
  if (record.typeCode == 201 || record.typeCode == 202) {
    if (sub < 1 || sub > 3) return {};
    // The first three texts belong to 201 and the next three to 202: type 202 with sub-kind 2
    // takes index 3 + 2 - 1 = 4.
    return texts[(record.typeCode == 202 ? 3 : 0) + sub - 1];
  }
  // Widened to 64 bits first, so adding 1 to the largest int can't overflow.
  return std::to_string(static_cast<int64_t>(sub) + 1);
}

std::string RecordTimeText(const tagLOGRECORD& record, bool withMilliseconds) {
  const auto& t = record.time;
  char text[48];
  if (withMilliseconds)
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d:%03d", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  else
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                  t.wHour, t.wMinute, t.wSecond);
  return text;
}

std::vector<std::string> RecordColumns(const tagLOGRECORD& record, const std::vector<int>& kinds,
                                       const SubKindTexts& texts) {
  std::vector<std::string> columns(kinds.size());
  for (size_t c = 0; c < kinds.size(); ++c) {
    switch (kinds[c]) {
      case 1: columns[c] = FieldText(record.source, sizeof record.source); break;
      case 2: columns[c] = CameraListText(record.cameraMask, c == 0); break;
      case 3: columns[c] = SubKindText(record, texts); break;
      case 4: columns[c] = RecordTimeText(record, true); break;
      case 5: columns[c] = FieldText(record.text, sizeof record.text); break;
      case 6: {
        if (c == 0) break;
        const auto pieces = SplitFields(FieldText(record.text, sizeof record.text), kinds.size());
        // This fills columns ahead of the loop. When the loop gets to them, kinds 1 to 5 replace
        // the piece, while an unknown kind leaves it standing. Pieces beyond the last column are
        // dropped.
        for (size_t j = 0; j < pieces.size() && c + j < columns.size(); ++j) columns[c + j] = pieces[j];
        break;
      }
      default: break;
    }
  }
  return columns;
}

}  // namespace journal
