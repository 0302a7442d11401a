/*
 * Holds the protocol table and builds finished frames from it. BuildCommand scales the speed
 * level, gets the word from PelcoCommand and passes it to the protocol's frame function.
 */
#include "platform/ptz/ptz_protocols.h"

#include <algorithm>

#include "platform/ptz/pelco_commands.h"

namespace ptz {

namespace {

constexpr ProtocolInfo kProtocols[] = {
    {0, "PELCO-D", &PelcoD, 8, 4, true, true, true, true, true},
    {1, "PELCO-P", &PelcoP, 8, 4, true, true, true, true, true},
};

}  // namespace

const ProtocolInfo* FindProtocol(int id) {
  for (const ProtocolInfo& p : kProtocols)
    if (p.id == id) return &p;
  return nullptr;
}

uint8_t SpeedByte(const ProtocolInfo& protocol, int level) {
  // Negative levels take the default too.
  if (level <= 0) level = protocol.defaultSpeed;
  level = std::clamp(level, 1, protocol.speedLevels);
  // Integer division rounds down: of 8 levels, 1 gives 7, 4 gives 31 and 8 gives the full 63.
  return static_cast<uint8_t>(level * kPelcoSpeedMax / protocol.speedLevels);
}

Bytes BuildCommand(const ProtocolInfo& protocol, int address, int code, int value, int speed,
                   bool stop) {
  const auto word = PelcoCommand(code, value, SpeedByte(protocol, speed), stop);
  if (!word) return {};
  return protocol.frame(address, *word);
}

}  // namespace ptz
