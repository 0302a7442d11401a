#pragma once
// Copying a board picture for another thread to read.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace channel {

// `target` made a copy of the `length` bytes at `source`, written past this
// thread's caches (streaming stores): the thread that draws it reads it
// next, so the lines need not be taken from that thread's cache first.
void CopyForAnotherThread(std::vector<uint8_t>& target, const uint8_t* source, size_t length);

}  // namespace channel
