#pragma once
// The control port (NETPORT2): each request steers the recorder through a
// record or a message. A request is served only while a main-port session
// of the same address is logged in, and only when every logged-in main
// session of that address holds what the request needs: the control right
// for colours, pan/tilt/zoom, outputs, remote commands and live sound, the
// administrator level for reboot, power-off and the remote restart.

#include <functional>
#include <memory>
#include <string>

#include "remotegate/client_sock.h"
#include "remotegate/protocol_parser.h"

namespace rgate {

struct CServerContext;
class CSessionList;

struct ControlPortLinks {
  CServerContext& context;
  CSessionList& mainSessions;  // whose logins the address rule asks
  // Sends a push to every control client that passes the address rule.
  std::function<void(const std::string& bytes)> pushToClients;
  std::function<void()> closeServer;  // "BT" 04
};

class CControlParser : public CProtocolParser {
 public:
  explicit CControlParser(ControlPortLinks& links) : links_(links) {}
  void OnRequest(CClientSock& session, int index, const char* params, int paramCount,
                 const char* data, int dataLength) override;

 private:
  void OnShutdown(CClientSock& session, const char* params);
  void OnTime(CClientSock& session);
  void SendRecord(uint32_t kind, const std::string& bytes);

  ControlPortLinks& links_;
};

class CControlSession : public CClientSock {
 public:
  CControlSession(CSessionList& owner, ControlPortLinks& links)
      : CClientSock(&owner), links_(links) {}

 protected:
  std::unique_ptr<CProtocolParser> CreateParser() override {
    return std::make_unique<CControlParser>(links_);
  }

 private:
  ControlPortLinks& links_;
};

}  // namespace rgate
