/*
 * Translates between record type codes and titles by walking the log kinds from 1 until
 * FindLogKind returns null.
 */
#include "tools/dvrlog/log_type_names.h"

#include <strings.h>

#include <charconv>

#include "common/eventlog/log_kinds.h"

namespace dvrlog {

std::string TypeName(int32_t typeCode) {
  std::string name;
  // Does not stop at the first match: kinds that share a code are joined, as in "SENSOR/RELAY" for
  // 102.
  for (int kind = 1; const dvr::eventlog::tagLOG_KIND* k = dvr::eventlog::FindLogKind(kind); ++kind) {
    if (k->typeCode != typeCode) continue;
    if (!name.empty()) name += '/';
    name += k->title;
  }
  return name.empty() ? "-" : name;
}

std::optional<int32_t> TypeCodeOf(std::string_view nameOrCode) {
  int32_t code = 0;
  const char* end = nameOrCode.data() + nameOrCode.size();
  // Only digits that fill the whole text are a code; "10x" goes on to the titles.
  if (auto [at, ec] = std::from_chars(nameOrCode.data(), end, code); ec == std::errc() && at == end)
    return code;
  const std::string name(nameOrCode);
  for (int kind = 1; const dvr::eventlog::tagLOG_KIND* k = dvr::eventlog::FindLogKind(kind); ++kind)
    if (::strcasecmp(k->title, name.c_str()) == 0) return k->typeCode;
  return std::nullopt;
}

}  // namespace dvrlog
