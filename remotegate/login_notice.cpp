/*
 * Under the lock, a notice is held back only if it equals the remembered one and comes under
 * kRepeatSeconds after it; holding it back clears the memory, so the next identical notice is
 * sent.
 */
#include "remotegate/login_notice.h"

namespace rgate {

bool CLoginNoticeMemory::ShouldSend(const std::string& text, long long nowSeconds) {
  std::lock_guard lock(mutex_);
  const long long elapsed = nowSeconds - lastSeconds_;
  if (last_.empty() || last_ != text || elapsed >= kRepeatSeconds || elapsed < 0) {
    last_ = text;
    lastSeconds_ = nowSeconds;
    return true;
  }
  last_.clear();
  return false;
}

}  // namespace rgate
