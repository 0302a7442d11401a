#pragma once
// The burning libraries (libisoburn with libisofs and libburn): started once
// per process, their messages queued instead of printed. Internal to the
// disc layer.

#include <string>
#include <vector>

namespace disc {

// Starts the libraries on the first call; false when they cannot be started.
bool InitDiscLibraries();

struct LibraryMessage {
  std::string severity;  // "WARNING", "SORRY", "MISHAP", "FAILURE", ...
  std::string text;
  bool failure = false;  // MISHAP or worse: something was lost or not done
};

// Takes every queued message (WARNING or worse) out of the queue.
std::vector<LibraryMessage> TakeLibraryMessages();

}  // namespace disc
