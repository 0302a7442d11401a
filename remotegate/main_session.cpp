#include "remotegate/main_session.h"

#include "remotegate/request_processor.h"
#include "remotegate/server_context.h"

namespace rgate {

CMainSession::CMainSession(CSessionList& owner, CServerContext& context)
    : CClientSock(&owner), context_(context) {
  StartLoginClock(*this, context.settings);
}

std::unique_ptr<CProtocolParser> CMainSession::CreateParser() {
  return std::make_unique<CRequestProcessor>(context_);
}

int CMainSession::Process() {
  const int result = CClientSock::Process();
  // A client that steps through recordings asks again as soon as an answer
  // arrives: the session keeps looking for that request a little while
  // rather than sleeping at once.
  if (result != 0 && static_cast<CRequestProcessor*>(Parser())->DrainQueue(*this))
    LookAgainBeforeSleeping(kLookAgainAfterAnswerUs);
  return result;
}

}  // namespace rgate
