/*
 * Takes framed requests and routes each by index to its handler, refusing most of them until the
 * client has logged in. Requests without data are copied into a ring queue and run later by
 * DrainQueue; those with data run at once. Both ways end in Dispatch, which tries the
 * recorded-data requests first and then its own switch. The handlers share the login's grant,
 * which decides the cameras a client may see.
 */
#include "remotegate/request_processor.h"

#include <algorithm>
#include <cstring>

#include "remotegate/client_sock.h"
#include "remotegate/downloader.h"
#include "remotegate/recorded_requests.h"
#include "remotegate/remote_motion_search.h"
#include "remotegate/remote_playback.h"
#include "remotegate/live_sender.h"
#include "remotegate/live_snapshot.h"
#include "remotegate/protocol_tables.h"
#include "remotegate/reply_builder.h"
#include "common/records/rgate_records.h"
#include "remotegate/server_context.h"
#include "remotegate/system_report.h"
#include "remotegate/text_search.h"

namespace rgate {
namespace {

// One deferred request in a queue slot.
struct QueuedRequest {
  uint32_t index;
  uint32_t paramCount;
  char params[CRequestProcessor::kMaxQueuedParams];
};
// 4 + 4 + 72 bytes make exactly one 80-byte slot; a change to the parameter limit must change the
// slot size too.
static_assert(sizeof(QueuedRequest) == CRequestProcessor::kQueueSlotBytes);

}  // namespace

CRequestProcessor::CRequestProcessor(CServerContext& context)
    : context_(context), queue_(kQueueSlots, kQueueSlotBytes) {}

// The live sender and the text search go first, while the queue, the grant and the other members
// still exist. The ticket is withdrawn last, so none outlives its client.
CRequestProcessor::~CRequestProcessor() {
  liveSender_.reset();
  textSearch_.reset();
  context_.liveTickets.Remove(ticketKey_);
}

// A slot has no room for data, so a request that carries some is dispatched here and now, ahead of
// any still queued. The others are copied because the queue outlasts the caller's buffer; the
// zeroed record leaves zeros after short parameters.
void CRequestProcessor::OnRequest(CClientSock& session, int index, const char* params,
                                  int paramCount, const char* data, int dataLength) {
  if (session.IsStopping()) return;
  if (dataLength > 0) {
    Dispatch(session, index, params, paramCount, data, dataLength);
    return;
  }
  QueuedRequest record{};
  record.index = static_cast<uint32_t>(index);
  record.paramCount = static_cast<uint32_t>(std::clamp(paramCount, 0, kMaxQueuedParams));
  std::memcpy(record.params, params, record.paramCount);
  (void)queue_.Push(sizeof record, &record);  // a full queue drops the request
}

// Reads one request ahead, since only a second one makes batching worthwhile. With three queued,
// the first two are popped, the batch opens, and the third is popped after the second moves into
// `record`. A stop asked for by a handler ends the loop, and a request already popped is then
// dropped.
bool CRequestProcessor::DrainQueue(CClientSock& session) {
  QueuedRequest record{}, next{};
  if (queue_.Pop(&record) == 0) return false;
  bool more = queue_.Pop(&next) > 0;
  // Several requests came together: their replies leave together.
  const CSocketBase::SendBatch batch = more ? session.BatchSends() : CSocketBase::SendBatch{};
  while (!session.IsStopping()) {
    Dispatch(session, static_cast<int>(record.index), record.params,
             static_cast<int>(record.paramCount), nullptr, 0);
    if (!more) break;
    record = next;
    more = queue_.Pop(&next) > 0;
  }
  return true;
}

void CRequestProcessor::Dispatch(CClientSock& session, int index, const char* params, int,
                                 const char* data, int dataLength) {
  // The login state is read anew for each request, so a login in the queue opens the way for the
  // requests queued behind it.
  if (!IsLoggedIn() && !IsServedBeforeLogin(index)) return;
  if (IsLoggedIn() && DispatchRecorded(session, index, params, data, dataLength)) return;
  switch (index) {
    case REQ_FA: OnLogin(session, params); break;
    case REQ_DA: OnHello(session); break;
    case REQ_DE: OnCameraNames(session, params); break;
    case REQ_GA: OnAudioMode(params); break;
    case REQ_IF: OnSystemInfo(session); break;
    case REQ_EN: OnEventRegister(session, params); break;
    case REQ_EM: OnEventAcknowledge(session); break;
    case REQ_NT: SendReply(session, RPL_ST, {}); break;
    case REQ_FV: session.SendAll("FV000000", 8); break;
    case REQ_IR: OnLiveRequest(session, params); break;
    case REQ_NC: OnChannelSelect(session, params); break;
    case REQ_DB: OnLiveSnapshot(session, params, false); break;
    case REQ_DG: OnLiveSnapshot(session, params, true); break;
    case REQ_EL: OnTextList(session, params); break;
    case REQ_ET: OnTextSearch(session, params, data, dataLength); break;
    default: break;  // served by other components, or no effect on this port
  }
}

// The range test must come first, as the number may come straight from a client and indexes the
// grant's flags.
bool CRequestProcessor::IsCameraShown(int camera) const {
  const CNetSettings& settings = context_.settings;
  return camera >= 0 && camera < kMaxCameras && settings.IsCameraInUse(camera) &&
         !settings.IsStoreOnlyNetwork(camera) && grant_.cameraFlags[camera];
}

void CRequestProcessor::OnCameraNames(CClientSock& session, const char* params) {
  // Camera 99 stands for the whole list and is passed on as -1.
  const int camera = static_cast<int>(FieldToNumber(params, 0, 2));
  const std::string list = context_.settings.BuildCameraNameList(camera == 99 ? -1 : camera);
  // Header and names go in one send: the list of 32 long names is larger
  // than the reply buffer.
  std::string reply = "DE";
  // The client's own two camera bytes are echoed, then two zero bytes and the list length: 2 + 2 +
  // 2 + 4 gives a 10-byte header for a length of up to 9999.
  reply.append(params, 2);
  reply.append(2, '\0');
  PadNumber(reply, static_cast<long long>(list.size()), 4);
  reply += list;
  session.SendAll(reply.data(), static_cast<int>(reply.size()));
}

void CRequestProcessor::OnAudioMode(const char* params) {
  const int channel = static_cast<int>(FieldToNumber(params, 0, 2));
  int mode = 0;
  switch (params[2]) {
    case 'L': mode = 6; break;
    case 'S': mode = 7; break;
    case 'D': mode = 8; break;
    case 'N': mode = 9; break;
    // An unknown letter posts nothing and does not call the change callback.
    default: return;
  }
  context_.recorder.Post(WM_CHANNEL_COMMAND, static_cast<uintptr_t>(channel), mode);
  if (context_.onAudioModeChange) context_.onAudioModeChange();
}

void CRequestProcessor::OnSystemInfo(CClientSock& session) {
  const std::string text = BuildSystemReport(ReadSystemFacts());
  std::string reply = "IF00";
  PadNumber(reply, static_cast<long long>(text.size()), 4);
  reply.append(2, '\0');
  reply += text;
  // A 2,500-byte report with its 10-byte header leaves as pieces of 1,024, 1,024 and 462 bytes.
  constexpr int kPieceBytes = 1024;
  (void)SendPieces(session, kPieceBytes, static_cast<int>(reply.size()), reply.data());
}

}  // namespace rgate
