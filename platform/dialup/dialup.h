#pragma once
// A dial-up connection's three operations: the preparation made before every
// dial, the dial of an entry with its number, user and password, and the
// hang-up. Passwords are never logged nor put on a command line.

#include <memory>
#include <string>

namespace dialup {

class IDialUp {
 public:
  virtual ~IDialUp() = default;
  virtual void Prepare() = 0;
  // True when the connection is up.
  virtual bool Dial(const std::string& entry, const std::string& number, const std::string& user,
                    const std::string& password) = 0;
  virtual bool HangUp() = 0;
};

// "simulated" (answering `simulatedAnswer`, logging through `log`) or
// anything else for the NetworkManager back-end.
using DialLog = void (*)(const std::string& line);
std::unique_ptr<IDialUp> MakeDialUp(const std::string& device, bool simulatedAnswer, DialLog log);

}  // namespace dialup
