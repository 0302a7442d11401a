/*
 * Derives the message number by offset for causes 1 to 6: 4 gives 51.
 */
#include "recorder/start_cause.h"

namespace recorder {

CauseReport ReportOfCause(int cause) {
  if (cause >= kCauseDatabaseOpen && cause <= kCauseDatabaseCheck) return {47 + cause, true};
  if (cause == kCauseEventLog) return {54, false};
  return {55, false};
}

}  // namespace recorder
