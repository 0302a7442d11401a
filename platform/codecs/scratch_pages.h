#pragma once
// Scratch rows of one thread on pages of their own. A small buffer from the
// heap shares cache lines with whatever the heap put beside it, and other
// threads write there: each such write takes the line away, and the stores
// to the row then wait for it to come back. The screen's conversions write
// and read their rows again for every row of every picture, so a row that
// shares its lines can cost more than the conversion itself.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace codecs {

class ScratchPages {
 public:
  // At least `bytes` bytes from the start of a page, on whole pages that
  // hold nothing else, zeroed when given first. A larger size than before
  // gives new pages.
  uint8_t* Get(size_t bytes);

 private:
  struct Free {
    void operator()(uint8_t* pages) const;
  };
  std::unique_ptr<uint8_t, Free> pages_;
  size_t bytes_ = 0;
};

}  // namespace codecs
