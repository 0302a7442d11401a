#pragma once
// dvrclient's "control": requests on the control port while the main-port
// login stays open (the server serves the control port only to an address
// that is logged in there). Each request is a text in which \xHH stands for
// a byte; each reply or push that follows within the wait is printed.

#include <optional>
#include <string>
#include <vector>

namespace dvrclient {

struct ControlCommand {
  std::vector<std::string> requests;  // the bytes to send, escapes resolved
};

// The request text with its \xHH escapes resolved; none when one is broken.
std::optional<std::string> ParseRequestText(const std::string& text);
// Takes every word after "control" (moving *i to the end).
std::optional<ControlCommand> ParseControlCommand(const std::vector<std::string>& words, size_t* i,
                                                  std::string& error);
// 0 done, 5 no connection to the control port.
int RunControlCommand(const std::string& host, int port, const ControlCommand& command,
                      int waitMs);
// The bytes as text, other bytes as \xHH.
std::string Printable(const std::string& bytes);

}  // namespace dvrclient
