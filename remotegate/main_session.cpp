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
  if (answered_) lookAgain_.Observe(WaitAfterAnswerUs());
  // A client that steps through recordings asks again as soon as an answer
  // arrives: the session looks for that request a while (as long as such
  // requests have lately taken) rather than sleeping at once.
  answered_ = result != 0 && static_cast<CRequestProcessor*>(Parser())->DrainQueue(*this);
  if (answered_) LookAgainBeforeSleeping(lookAgain_.Us());
  return result;
}

}  // namespace rgate
