#pragma once
// dvrclient's event commands: "register" (event notices as "EM" records on
// the main port, each acknowledged), "udp-listen" (the UDP notices a server
// sends to its notification address) and "station" (a central station: the
// reports a server sends, one TCP connection each); the last two need no
// log-in.

#include <optional>
#include <string>
#include <vector>

#include "tools/dvrclient/dvr_client.h"

namespace dvrclient {

struct EventCommand {
  std::string name;  // "register", "udp-listen" or "station"
  int port = 0;      // udp-listen, station: the port to listen on
  int count = 1;     // notices to take before ending
};

bool IsEventCommand(const std::string& word);
std::optional<EventCommand> ParseEventCommand(const std::vector<std::string>& words, size_t* i,
                                              std::string& error);
// "register" on the logged-in client: 0 done, 4 no reply or notice in time.
int RunRegister(DvrClient& client, const EventCommand& command);
// "udp-listen" on `address` (0.0.0.0 for every address): prints each
// datagram; 0 done, 4 none in time, 5 no socket.
int RunUdpListen(const EventCommand& command, const std::string& address, int timeoutMs);
// "station" on `address`: prints each report's fields; 0 done, 4 none in
// time, 5 no socket.
int RunStation(const EventCommand& command, const std::string& address, int timeoutMs);

}  // namespace dvrclient
