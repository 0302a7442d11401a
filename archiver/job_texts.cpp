/*
 * Looks up a row's text in a replaceable source and falls back to built-in English when the source
 * is unset or answers with an empty string. The source and its mutex are function-local statics,
 * so they exist from their first use, whatever order other files are initialised in.
 */
#include "archiver/job_texts.h"

#include <mutex>

namespace archiver {
namespace {

std::mutex& SourceMutex() {
  static std::mutex mutex;
  return mutex;
}

std::function<std::string(int)>& Source() {
  static std::function<std::string(int)> source;
  return source;
}

const char* Fallback(int number) {
  switch (number) {
    case kTextBackupStarted: return "Backup started";
    case kTextOldestDeleted: return "The oldest backup folder was deleted.";
    case kTextManualStarted: return "Manual backup started.";
    case kTextScheduledStarted: return "Scheduled backup started.";
    case kTextBackupDbNotOpened: return "The backup database could not be opened.";
    case kTextSourceNotOpened: return "The recorded database could not be opened.";
    case kTextVolumeJobStarted: return "Scheduled volume backup started.";
    case kTextVolumeJobFinished: return "Scheduled volume backup finished.";
    case kTextNoSpace: return "No space can be freed on the backup target.";
    case kTextVolumeCopyError: return "A volume could not be copied.";
    default: return "";
  }
}

}  // namespace

void SetJobTextSource(std::function<std::string(int)> source) {
  std::lock_guard lock(SourceMutex());
  Source() = std::move(source);
}

std::string JobText(int number) {
  // The source is copied under the lock but called outside it: a slow one holds up no other
  // thread, and one that calls back into these functions does not deadlock.
  std::function<std::string(int)> source;
  {
    std::lock_guard lock(SourceMutex());
    source = Source();
  }
  std::string text = source ? source(number) : std::string();
  return text.empty() ? Fallback(number) : text;
}

}  // namespace archiver
