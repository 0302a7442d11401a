#pragma once
// Limits password guessing on the network server: failed logins are counted
// per session and per client address. Each failure is answered later than
// the one before, a session is closed after a few, and an address with too
// many recent failures is refused until they age out.
//
// An attempt counts against its address from the moment it is admitted,
// before its password is checked, so that attempts sent at once cannot pass
// the limit together. Failures are kept per account: a granted login forgets
// the failures of its own account only, never those of other accounts tried
// from the same address.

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
  // Admits an attempt of the address, which counts as a failure until its
  // result is recorded; false while the address is locked out (the attempt
  // must then not be checked).
  bool BeginAttempt(const std::string& address);
  // True while the address has too many recent failures to try again.
  bool IsLockedOut(const std::string& address);
  // Counts a failure of the account from the address (closing an admitted
  // attempt); gives how long to hold the answer back.
  std::chrono::milliseconds RecordFailure(const std::string& address, const std::string& account);
  // A granted login closes its attempt and forgets its account's failures.
  void RecordSuccess(const std::string& address, const std::string& account);
  // The address's failures and attempts in flight.
  int Count(const std::string& address);

 private:
  struct AddressState {
    std::map<std::string, int> failures;  // per account
    int total = 0;                         // the failures of every account
    int inFlight = 0;                      // admitted attempts not yet decided
    Clock::time_point last;
  };
  void Forget(Clock::time_point now);
  int CountLocked(const std::string& address) const;

  LoginGuardPolicy policy_;
  std::mutex mutex_;
  std::map<std::string, AddressState> addresses_;
};

}  // namespace rgate
