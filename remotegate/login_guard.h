#pragma once
// Limits password guessing on the network server: failed logins are counted
// per session and per client address. Each failure is answered later than
// the one before, a session is closed after a few, and an address with too
// many recent failures is refused until they age out.

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace rgate {

struct LoginGuardPolicy {
  int failuresPerSession = 3;   // the session is closed at this many
  int failuresPerAddress = 10;  // the address is refused at this many
  std::chrono::milliseconds firstDelay{500};  // doubled with each failure
  std::chrono::milliseconds maxDelay{8000};
  std::chrono::seconds window{600};  // failures older than this are forgotten
};

class CLoginGuard {
 public:
  using Clock = std::chrono::steady_clock;

  explicit CLoginGuard(LoginGuardPolicy policy = {}) : policy_(policy) {}

  const LoginGuardPolicy& Policy() const { return policy_; }
  // True while the address has too many recent failures to try again.
  bool IsLockedOut(const std::string& address);
  // Counts a failure of the address; gives how long to hold the answer back.
  std::chrono::milliseconds RecordFailure(const std::string& address);
  // A granted login forgets the address's failures.
  void RecordSuccess(const std::string& address);

 private:
  struct Failures {
    int count = 0;
    Clock::time_point last;
  };
  void Forget(Clock::time_point now);

  LoginGuardPolicy policy_;
  std::mutex mutex_;
  std::map<std::string, Failures> failures_;
};

}  // namespace rgate
