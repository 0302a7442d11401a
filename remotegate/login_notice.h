#pragma once
// The login notices to the recorder: a notice that repeats the one before
// within a few seconds is held back (a client that logs in twice in a row
// is reported once).

#include <mutex>
#include <string>

namespace rgate {

class CLoginNoticeMemory {
 public:
  static constexpr long long kRepeatSeconds = 3;

  // True when the notice is to be sent now (it is then remembered); a repeat
  // within kRepeatSeconds gives false and clears the memory.
  bool ShouldSend(const std::string& text, long long nowSeconds);

 private:
  std::mutex mutex_;
  std::string last_;
  long long lastSeconds_ = 0;
};

}  // namespace rgate
