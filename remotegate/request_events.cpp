// The main port's event registration: "EN" and "EM".

#include "remotegate/client_sock.h"
#include "remotegate/request_processor.h"
#include "remotegate/server_context.h"

namespace rgate {

// Registration needs the byte value 1, not the digit '1', and a known peer address; "EN00" goes
// out either way. The bytes are widened as unsigned, so 200 stays 200 and is not sign-extended.
void CRequestProcessor::OnEventRegister(CClientSock& session, const char* params) {
  const std::string address = session.GetPeerAddress();
  if (params[0] == 1 && !address.empty()) {
    auto value = [params](int i) { return static_cast<uint32_t>(static_cast<uint8_t>(params[i])); };
    context_.events.Register(address, value(1), value(2), value(3));
    session.SetWantsEvents(true);
  }
  session.SendAll("EN00", 4);
}

void CRequestProcessor::OnEventAcknowledge(CClientSock& session) {
  (void)context_.events.Acknowledge(session.GetPeerAddress());
}

}  // namespace rgate
