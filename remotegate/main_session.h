#pragma once
// A connection to the main port, served by its own CRequestProcessor. Until
// a login is granted, the session is closed after the login time-out
// without a request.

#include <memory>

#include "remotegate/client_sock.h"

namespace rgate {

struct CServerContext;

class CMainSession : public CClientSock {
 public:
  CMainSession(CSessionList& owner, CServerContext& context);

  // How long the session looks for the next request after it answered,
  // before its thread sleeps.
  static constexpr int kLookAgainAfterAnswerUs = 100;

  // A read step, then the requests it queued.
  int Process() override;

 protected:
  std::unique_ptr<CProtocolParser> CreateParser() override;

 private:
  CServerContext& context_;
};

}  // namespace rgate
