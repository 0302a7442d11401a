#pragma once
// What dvrsift reads and writes: local times on its command line, one line
// per frame of a search or of a results file, and the results file kept.

#include <cstdint>
#include <string>
#include <string_view>

#include "sifter/search_engine.h"

namespace dvrsift {

// "YYYY-MM-DD HH:MM[:SS]".
bool ParseTime(std::string_view text, recstore::SYSTEMTIME& t);

// "<what> YYYY-MM-DD HH:MM:SS.mmm camera C key K offset O", then ": <text>"
// when a text is given.
void PrintFrame(const char* what, int64_t offset, const sifter::tagSEARCH_FRAME_HEADER& h,
                std::string_view text = {});

// Copies the engine's results file to `keep` (nothing for an empty name);
// the exit code: 0, or 1 when it cannot be written.
int KeepResults(const sifter::CSearchEngine& engine, const std::string& keep);

}  // namespace dvrsift
