#pragma once
// dvrclient's remote setup on the setup port: "setup get-config FILE" and
// "setup put-config FILE" (halvane.dat, its secrets blank as the server
// hands it out), "setup get-users FILE" and "setup put-users FILE" (the user
// file: a count and 232-byte entries, passwords empty). The server serves
// them only while the main-port login (an administrator's with the setup
// right) stays open.

#include <optional>
#include <string>
#include <vector>

namespace dvrclient {

struct SetupCommand {
  std::string action;  // get-config, put-config, get-users, put-users
  std::string file;
};

std::optional<SetupCommand> ParseSetupCommand(const std::vector<std::string>& words, size_t* i,
                                              std::string& error);
// 0 done, 1 the file cannot be read or written, 4 no reply (or the
// connection closed: the login does not qualify), 5 no connection.
int RunSetupCommand(const std::string& host, int port, const SetupCommand& command,
                    int timeoutMs);

}  // namespace dvrclient
