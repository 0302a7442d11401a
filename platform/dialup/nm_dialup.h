#pragma once
// Dial-up through NetworkManager: the entry is a connection profile of
// nmcli; the number and user are set on it, the password goes to nmcli on
// its standard input (a passwd-file of /dev/stdin), never on its command
// line.

#include <string>
#include <vector>

#include "platform/dialup/dialup.h"

namespace dialup {

class CNetworkManagerDialUp : public IDialUp {
 public:
  void Prepare() override {}
  bool Dial(const std::string& entry, const std::string& number, const std::string& user,
            const std::string& password) override;
  bool HangUp() override;

 private:
  // Runs nmcli with the arguments, `input` on its standard input; true
  // when it exits with 0.
  static bool RunNmcli(const std::vector<std::string>& arguments, const std::string& input);

  std::string entry_;  // the profile brought up last
};

}  // namespace dialup
