#pragma once
// The simulated board's control commands, one line each:
//   status                        the board and channel state
//   relays                        the relay word
//   sensor <input 0-31> on|off    raise (active) or clear one sensor input
//   sensors <word>                the raw sensor word (bit clear: active)
//   loss <channel> on|off         cut or restore a camera's video
//   motion <channel> <x> <y> <w> <h>   motion in a region (picture pixels)
//   motion <channel> off          no motion
//   fault <board>                 the board reports a fault (asks for a reset)
//   refuse on|off                 refuse preview layout changes
//   help
// Replies start with "OK" or "ERR".

#include <string>
#include <string_view>

namespace m4sim {

class SimDevice;

std::string RunCommand(SimDevice& device, std::string_view line);

}  // namespace m4sim
