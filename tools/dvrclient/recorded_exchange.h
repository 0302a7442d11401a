#pragma once
// What dvrclient's commands on the recordings share: their exit codes, one
// request's messages up to the echo behind it, and the lines they print.

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tools/dvrclient/recorded_wire.h"

namespace dvrclient {

inline constexpr int kDone = 0, kRefused = 1, kNoReply = 4;

std::string Digits(int value, int width);
// Says that the server did not answer; gives kNoReply.
int NoReply(DvrClient& client);
// The messages of one request, up to the echo behind it; none on a time-out.
std::optional<std::vector<WireMessage>> Exchange(WireReader& reader, const std::string& request);
std::string Hex(const std::string& bytes);
void Refusal(const WireMessage& m);
// A line for an "EH" frame; its frame bytes go to `out` when it is open.
void PrintStepFrame(const WireMessage& m, std::ofstream& out);
// A request answered with "EH" frames: each printed and written; kRefused
// at another answer, kNoReply when none comes.
int ExchangeFrames(WireReader& reader, DvrClient& client, const std::string& request,
                   std::ofstream& out);

}  // namespace dvrclient
