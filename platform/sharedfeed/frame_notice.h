#pragma once
// The frame notice: one 32-bit word in the shared segment that readers can
// sleep on until the writer publishes a new encoded-frame sequence. The
// word counts in steps of two; its lowest bit says that a reader sleeps on
// it, so the writer makes the wake-up system call only then. A futex on a
// shared mapping works across processes; a reader that dies while it sleeps
// leaves the bit set, which costs the writer one wake-up, never more.

#include <cstdint>

namespace sharedfeed {

// The notice as readers compare it: the count without the sleeper bit.
uint32_t NoticeValue(uint32_t& word);
// Moves the notice on and wakes every reader sleeping on it.
void PostNotice(uint32_t& word);
// Sleeps until the notice differs from `seen`, a wake-up, or `timeoutMs`
// passes; true unless the time ran out with the notice unchanged. May come
// back early (the caller looks again at what it waits for).
bool WaitForNotice(uint32_t& word, uint32_t seen, int timeoutMs);

}  // namespace sharedfeed
