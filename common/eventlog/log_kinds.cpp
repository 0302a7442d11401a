/*
 * Finds a log kind's row by scanning a constant table, so the returned pointer stays valid.
 */
#include "common/eventlog/log_kinds.h"

namespace dvr::eventlog {

namespace {
using namespace dvr::config;
// Kinds 5 and 6 take codes 106 and 105, so a code cannot be computed from its kind.
constexpr tagLOG_KIND kKinds[] = {
    {1, 101, "SYSTEM", LOG_SYSTEM}, {2, 102, "SENSOR", LOG_SENSOR}, {3, 103, "MOTION", LOG_MOTION},
    {4, 104, "USER", LOG_USER},     {5, 106, "DISK", LOG_DISK},     {6, 105, "LOSS", LOG_LOSS},
    {7, 107, "ETC", LOG_OTHER},     {8, 102, "RELAY", LOG_SENSOR},
};
}  // namespace

const tagLOG_KIND* FindLogKind(int kind) {
  for (const auto& k : kKinds) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

}  // namespace dvr::eventlog
