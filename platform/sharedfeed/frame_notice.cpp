#include "platform/sharedfeed/frame_notice.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>

namespace sharedfeed {
namespace {

constexpr uint32_t kSleeper = 1;

std::atomic_ref<uint32_t> Word(uint32_t& word) { return std::atomic_ref<uint32_t>(word); }

// Not the private futex calls: the word is shared with other processes.
long Futex(uint32_t& word, int operation, uint32_t value, const timespec* timeout) {
  return ::syscall(SYS_futex, &word, operation, value, timeout, nullptr, 0);
}

}  // namespace

uint32_t NoticeValue(uint32_t& word) { return Word(word).load() & ~kSleeper; }

void PostNotice(uint32_t& word) {
  const uint32_t before = Word(word).fetch_add(2);
  if ((before & kSleeper) == 0) return;
  // Whoever sleeps now sees another value and comes back; a reader that set
  // the bit again meanwhile finds the value changed under it and looks again.
  Word(word).fetch_and(~kSleeper);
  Futex(word, FUTEX_WAKE, INT_MAX, nullptr);
}

bool WaitForNotice(uint32_t& word, uint32_t seen, int timeoutMs) {
  seen &= ~kSleeper;
  const uint32_t before = Word(word).fetch_or(kSleeper);
  if ((before & ~kSleeper) != seen) return true;
  const timespec timeout{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000L};
  if (Futex(word, FUTEX_WAIT, seen | kSleeper, &timeout) == 0) return true;
  return errno != ETIMEDOUT || NoticeValue(word) != seen;
}

}  // namespace sharedfeed
