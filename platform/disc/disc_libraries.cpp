/*
 * Starts the burning libraries and drains their message queue, marking the messages that stand for
 * failed work. Draining starts the libraries itself, so it may be the first call made.
 */
#include "platform/disc/disc_libraries.h"

#include <cstdio>
#include <mutex>

#include "platform/disc/burn_glue.h"

namespace disc {
namespace {

bool Start() {
  char reason[1024] = {};
  if (burn_glue_start(reason, sizeof reason)) return true;
  std::fprintf(stderr, "disc: the burning libraries did not start: %s\n", reason);
  return false;
}

bool IsFailure(const std::string& severity) {
  return severity == "MISHAP" || severity == "FAILURE" || severity == "FATAL" ||
         severity == "ABORT";
}

}  // namespace

bool InitDiscLibraries() {
  // The static is initialised once even when several threads call; a failed start is remembered
  // and not tried again.
  static const bool started = Start();
  return started;
}

std::vector<LibraryMessage> TakeLibraryMessages() {
  std::vector<LibraryMessage> messages;
  if (!InitDiscLibraries()) return messages;
  static std::mutex mutex;
  // One thread drains at a time, so a message goes to a single caller.
  std::lock_guard lock(mutex);
  char severity[80] = {}, text[4096] = {};
  while (burn_glue_take_message(severity, sizeof severity, text, sizeof text))
    messages.push_back({severity, text, IsFailure(severity)});
  return messages;
}

}  // namespace disc
