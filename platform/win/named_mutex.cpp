/*
 * Builds mutexes between programs out of lock files, and events inside one process out of a
 * condition variable. A NamedMutex holds a guard file while it tests for other handles, then keeps
 * a shared lock on the presence file until it is destroyed. Ownership is a separate lock, taken by
 * Lock and dropped by Unlock. IsFirstInstance reads the outcome of the presence test.
 */
#include "platform/win/named_mutex.h"

#include <chrono>
#include <filesystem>
#include <list>

#include "platform/win/paths.h"

namespace win {

namespace {

std::string FileStem(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                       (c >= '0' && c <= '9') || c == '-' || c == '_' || c == ' ' ||
                       (c == '.' && !out.empty());  // no leading dot: no hidden or ".." names
    if (plain) {
      out += static_cast<char>(c);
    } else {
      // '%' is itself escaped, so different names give different files: "A\B" becomes "A%5CB",
      // while "A%5CB" becomes "A%255CB".
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// Creating handles take this lock around the existence test, so that two
// programs starting at once cannot both see themselves first.
FileLock OpenGuard(const std::filesystem::path& folder, const std::string& stem) {
  return FileLock(folder / (stem + ".guard"));
}

}  // namespace

NamedMutex::NamedMutex(std::string_view name, bool initiallyOwned) {
  if (name.empty() || name.size() > 240) return;
  const std::string stem = FileStem(name);
  std::filesystem::path folder;
  try {
    folder = RunDirectory();
  } catch (const std::filesystem::filesystem_error&) {
    return;
  }
  FileLock guard = OpenGuard(folder, stem);
  presence_ = FileLock(folder / (stem + ".lock"));
  owner_ = FileLock(folder / (stem + ".owner"));
  if (!guard.Lock(FileLock::Mode::Exclusive) || !presence_.IsOpen() || !owner_.IsOpen()) return;
  // Nobody else holds the presence file when an exclusive lock is granted.
  alreadyExisted_ = !presence_.Lock(FileLock::Mode::Exclusive, 0);
  // Going from exclusive to shared can leave a moment without a lock; the guard, held until the
  // constructor returns, keeps other creators from testing just then.
  if (!presence_.Lock(FileLock::Mode::Shared)) return;
  valid_ = true;
  if (initiallyOwned && !alreadyExisted_) Lock();
}

NamedMutex::~NamedMutex() {
  if (ownCount_ > 0) owner_.Unlock();
}

bool NamedMutex::Lock(uint32_t timeoutMs) {
  if (!valid_) return false;
  // Only the first Lock touches the file; nested ones just count, and the file is unlocked when
  // the count is back at 0.
  if (ownCount_ == 0 && !owner_.Lock(FileLock::Mode::Exclusive, timeoutMs)) return false;
  ++ownCount_;
  return true;
}

bool NamedMutex::Unlock() {
  if (ownCount_ == 0) return false;
  if (--ownCount_ == 0) owner_.Unlock();
  return true;
}

bool IsFirstInstance(std::string_view name) {
  static std::mutex guard;
  static std::list<NamedMutex> kept;  // open until the process ends
  std::lock_guard lock(guard);
  // Separately opened files conflict under flock even inside one process, so a second call with
  // the same name gives false.
  NamedMutex& mutex = kept.emplace_back(name, true);
  const bool first = mutex.IsValid() && !mutex.AlreadyExisted();
  mutex.Unlock();
  return first;
}

Event::Event(bool manualReset, bool initiallySet) : manualReset_(manualReset), set_(initiallySet) {}

void Event::Set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  if (manualReset_) {
    changed_.notify_all();
  } else {
    changed_.notify_one();
  }
}

void Event::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool Event::Wait(uint32_t timeoutMs) {
  std::unique_lock lock(mutex_);
  const auto isSet = [this] { return set_; };
  if (timeoutMs == INFINITE) {
    changed_.wait(lock, isSet);
  } else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet)) {
    return false;
  }
  // Cleared under the same lock, so one Set lets one waiter through; two Sets before a Wait count
  // as one.
  if (!manualReset_) set_ = false;
  return true;
}

}  // namespace win
