#pragma once
// Named mutexes shared between programs, the single-instance test built on
// them, and in-process events.
//
// A named mutex is a pair of lock files under win::RunDirectory():
//   "<name>.lock"   every open handle holds a shared lock on it, so the
//                   mutex "exists" while any process has it open;
//   "<name>.owner"  the owner holds an exclusive lock on it.
// The kernel drops the locks of a process that ends, however it ends, so a
// crashed program never blocks the next start. Names are case-sensitive as on
// Windows; bytes other than letters, digits and "-_. " are written %HH in the
// file name, so a name can never leave the folder.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/win/file_lock.h"
#include "platform/win/systime.h"

namespace win {

class NamedMutex {
 public:
  // CreateMutex: opens the mutex, creating it when no process has it open.
  // initiallyOwned takes ownership only when this call created it (as
  // Windows ignores the flag when the mutex already existed).
  explicit NamedMutex(std::string_view name, bool initiallyOwned = false);
  NamedMutex(NamedMutex&&) noexcept = default;
  NamedMutex& operator=(NamedMutex&&) noexcept = default;
  ~NamedMutex();

  // False when the lock files could not be opened (bad name, no run folder).
  bool IsValid() const { return valid_; }
  // GetLastError() == ERROR_ALREADY_EXISTS after CreateMutex.
  bool AlreadyExisted() const { return alreadyExisted_; }

  // WaitForSingleObject: takes ownership within timeoutMs. A handle that owns
  // the mutex may take it again; each Lock needs its Unlock.
  bool Lock(uint32_t timeoutMs = INFINITE);
  // ReleaseMutex; false when this handle does not own it.
  bool Unlock();
  bool IsOwned() const { return ownCount_ > 0; }

 private:
  FileLock presence_;
  FileLock owner_;
  bool valid_ = false;
  bool alreadyExisted_ = false;
  uint32_t ownCount_ = 0;
};

// The single-instance test of the programs: creates the mutex named `name`
// owned, releases the ownership at once and keeps the handle open for the
// life of the process. False when the mutex already existed (another copy
// runs) or could not be made.
bool IsFirstInstance(std::string_view name);

// An event object inside one process (CreateEvent without a name).
class Event {
 public:
  // manualReset: stays signalled until Reset; otherwise one Wait takes it.
  explicit Event(bool manualReset, bool initiallySet = false);

  void Set();
  void Reset();
  // True when the event was (or became) signalled within timeoutMs.
  bool Wait(uint32_t timeoutMs = INFINITE);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  const bool manualReset_;
  bool set_;
};

}  // namespace win
