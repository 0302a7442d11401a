#pragma once
// The numbered causes with which the recorder core gives up its start, and
// how the main window reports each.

namespace recorder {

enum StartCause : int {
  kStartOk = 0,
  kCauseDatabaseOpen = 1,   // the recorded-video database does not open for saving
  kCauseRenderer = 2,       // the picture renderer cannot start
  kCauseBoardOpen = 3,      // the capture board (or the overlay window) does not open
  kCauseBoardStart = 4,
  kCauseChannels = 5,
  kCauseDatabaseCheck = 6,  // the database check reports a problem
  kCauseEventLog = 7,       // the event log cannot be opened
};

struct CauseReport {
  int skinText;  // the message shown
  bool logged;   // also written to the event log (which is open by then)
};

// Causes 1 to 6: skin texts 48 to 53, logged; 7: text 54, not logged (the
// log is what failed); any other: text 55, not logged.
CauseReport ReportOfCause(int cause);

}  // namespace recorder
