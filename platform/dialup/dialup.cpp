/*
 * Chooses the dial-up back-end by device name: the simulated one for exactly "simulated",
 * otherwise NetworkManager, which ignores the answer and the log.
 */
#include "platform/dialup/dialup.h"

#include "platform/dialup/nm_dialup.h"
#include "platform/dialup/simulated_dialup.h"

namespace dialup {

std::unique_ptr<IDialUp> MakeDialUp(const std::string& device, bool simulatedAnswer, DialLog log) {
  // The wrapper lets callers pass a null log function.
  if (device == "simulated")
    return std::make_unique<CSimulatedDialUp>(simulatedAnswer, [log](const std::string& line) {
      if (log) log(line);
    });
  return std::make_unique<CNetworkManagerDialUp>();
}

}  // namespace dialup
