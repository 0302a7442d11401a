/*
 * Hands out one page-aligned buffer, reused until a larger request replaces it; earlier pointers
 * and contents are then gone.
 */
#include "platform/codecs/scratch_pages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace codecs {
namespace {

constexpr size_t kPage = 4096;

}  // namespace

uint8_t* ScratchPages::Get(size_t bytes) {
  if (!pages_ || bytes > bytes_) {
    // Whole pages, at least one: 5000 bytes become 8192, and 0 becomes 4096.
    bytes_ = std::max(kPage, (bytes + kPage - 1) / kPage * kPage);
    pages_.reset(static_cast<uint8_t*>(std::aligned_alloc(kPage, bytes_)));
    if (!pages_) {
      bytes_ = 0;
      throw std::bad_alloc();
    }
    std::memset(pages_.get(), 0, bytes_);
  }
  return pages_.get();
}

void ScratchPages::Free::operator()(uint8_t* pages) const { std::free(pages); }

}  // namespace codecs
