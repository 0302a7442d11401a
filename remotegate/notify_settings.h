#pragma once
// The settings of the address notification: where event notices go as UDP
// datagrams, and how the target is found.

#include <string>

namespace dvr::config {
class ConfigFile;
}

namespace rgate {

enum NotifyMethod : int { kNotifyDialUp = 2, kNotifyRelayQuery = 3 };  // others: as configured

struct NotifySettings {
  static constexpr int kFurtherAddresses = 9;  // NotifyIP2..NotifyIP10

  bool enabled = false;   // NotifyUse, and for the relay query ServerUse
  int method = 0;         // NotifyMethod
  std::string address;    // NotifyIP: an address, a number to dial or a relay code
  std::string mainCode;   // MainCode
  int port = 3005;        // NETPORT4
  int secondPort = 0;     // NETPORT8; 0 for none
  std::string further[kFurtherAddresses];
  // The relay server: registration and the address query.
  bool serverUse = false;    // ServerUse
  std::string serverAddress;  // ServerIP
  int relayPort = 4000;      // NETPORT6
  std::string siteName = "DVR";  // DVR_NAME
  // Dial-up (method 2): RasIP1..RasIP4, RasUser and the clear RasPwd, read
  // from its protected form only; the device: "simulated" (RasSimulatedAnswer
  // 1 connects) or NetworkManager.
  std::string dialAddresses[4];
  std::string dialUser;
  std::string dialPassword;
  std::string dialDevice;
  bool dialAnswer = false;
};

// Section System of halvane.dat; the ports are the ones already read.
NotifySettings ReadNotifySettings(const dvr::config::ConfigFile& file, bool serverUse, int port,
                                  int secondPort);

}  // namespace rgate
