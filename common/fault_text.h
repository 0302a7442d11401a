#pragma once
// The description of a fault, built inside the signal handler without
// allocation: the reason, the heading "\n\n - Registers\n\n", the registers of
// the faulting thread and its call stack.

#include <csignal>
#include <cstddef>

namespace dvr {

// Writes the text into `buffer` (always terminated, cut at the end) and gives
// its length. `context` is the ucontext_t* handed to an SA_SIGINFO handler.
std::size_t FormatFaultText(int signal, const siginfo_t* info, const void* context, char* buffer,
                            std::size_t capacity);

// Makes the first call of the stack walker outside a handler: it may load the
// unwinder library, which allocates.
void PrepareFaultText();

}  // namespace dvr
