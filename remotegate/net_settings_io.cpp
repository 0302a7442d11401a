// The settings' reads of the recorder's input and output states.

#include <cstring>

#include "platform/sharedfeed/sharedfeed.h"
#include "remotegate/net_settings.h"

namespace rgate {

// On a failed read both masks are left untouched, so the caller must look at the result first.
// Only 16 relays exist, so the upper half of *relays stays 0.
bool CNetSettings::ReadIOMasks(uint32_t* sensors, uint32_t* relays) const {
  tagIO_STATE state{};
  if (!SHF_ReadIOState(&state)) return false;
  *sensors = 0;
  *relays = 0;
  for (int i = 0; i < 32; ++i)
    if (state.sensors[i]) *sensors |= 1u << i;
  for (int i = 0; i < 16; ++i)
    if (state.relays[i]) *relays |= 1u << i;
  return true;
}

void CNetSettings::ReadSpeakerStates(uint8_t (&states)[16]) const {
  std::memset(states, 0, sizeof states);
  tagSPEAKOUT_STATE state{};
  if (!SHF_ReadSpeakOutState(&state)) return;
  // Any non-zero state becomes exactly 1.
  for (int i = 0; i < 16; ++i) states[i] = state.states[i] ? 1 : 0;
}

}  // namespace rgate
