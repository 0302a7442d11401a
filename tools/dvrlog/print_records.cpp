/*
 * Formats one log record as a single line: PrintRecord writes the fixed fields, then the texts,
 * each passed through EscapeText so that a line break inside a text cannot split the line.
 */
#include "tools/dvrlog/print_records.h"

#include <cstdio>
#include <string>

#include "tools/dvrlog/log_type_names.h"

using dvr::eventlog::FieldText;
using dvr::eventlog::tagLOGRECORD;

namespace dvrlog {

std::string EscapeText(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Plain char may be signed; as unsigned, bytes from 0x80 up are not mistaken for control
    // characters and pass unchanged.
    auto u = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

void PrintRecord(std::ostream& out, size_t number, const tagLOGRECORD& r) {
  // Holds the numbers and the type name only; snprintf would cut a longer head at 159 characters.
  // The texts go straight to the stream.
  char head[160];
  std::snprintf(head, sizeof head,
                "#%zu %04u-%02u-%02u %02u:%02u:%02u.%03u %s type=%d mask=0x%08X sub=%d origin=%u",
                number, r.time.wYear, r.time.wMonth, r.time.wDay, r.time.wHour, r.time.wMinute,
                r.time.wSecond, r.time.wMilliseconds, TypeName(r.typeCode).c_str(), r.typeCode,
                r.cameraMask, r.subKind, r.origin);
  out << head;
  if (auto source = FieldText(r.source, sizeof r.source); !source.empty())
    out << " source=" << EscapeText(source);
  if (auto site = FieldText(r.site, sizeof r.site); !site.empty())
    out << " site=" << EscapeText(site);
  out << " text=" << EscapeText(FieldText(r.text, sizeof r.text)) << '\n';
}

}  // namespace dvrlog
