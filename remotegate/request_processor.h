#pragma once
// The main port's parser: frames requests, queues those without data until
// the read step is over, and dispatches them by request index. It keeps the
// client's login, camera rights and time limit.

#include <cstdint>
#include <memory>
#include <string>

#include "common/ring_queue.h"
#include "remotegate/live_channels.h"
#include "remotegate/net_settings.h"
#include "remotegate/protocol_parser.h"
#include "remotegate/recorded_access.h"

namespace rgate {

struct CServerContext;
class CRecordedRequests;
class CRemotePlayback;
class CDownloader;
class CRemoteMotionSearch;
class CLiveSender;
class CLiveSnapshot;
class CTextSearch;
enum class TextSearchMode;

// A session without a login has the login time-out to log in, whatever it
// sends meanwhile: from its start, and from a failed login that logs it out.
void StartLoginClock(CClientSock& session, const CNetSettings& settings);

class CRequestProcessor : public CProtocolParser {
 public:
  static constexpr uint32_t kQueueSlots = 30;
  static constexpr uint32_t kQueueSlotBytes = 80;
  static constexpr int kMaxQueuedParams = 72;

  explicit CRequestProcessor(CServerContext& context);
  ~CRequestProcessor() override;

  void OnRequest(CClientSock& session, int index, const char* params, int paramCount,
                 const char* data, int dataLength) override;
  // Dispatches the queued requests in order; called after every read step.
  // The replies to several queued requests leave in one write. False when
  // the queue was empty.
  bool DrainQueue(CClientSock& session);
  void Dispatch(CClientSock& session, int index, const char* params, int paramCount,
                const char* data, int dataLength);

 private:
  void OnLogin(CClientSock& session, const char* params);
  void OnHello(CClientSock& session);
  void OnCameraNames(CClientSock& session, const char* params);
  void OnAudioMode(const char* params);
  // "IF": the system report.
  void OnSystemInfo(CClientSock& session);
  // "EN" registers the client for event notices, "EM" acknowledges one.
  void OnEventRegister(CClientSock& session, const char* params);
  void OnEventAcknowledge(CClientSock& session);
  // Refuses the login and, after enough failures, ends the session.
  void RefuseLogin(CClientSock& session, const std::string& address);
  void SendLoginReply(CClientSock& session, const char* result);
  void LogOut(CClientSock& session);
  void SendLoginNotice(const std::string& user, const std::string& address);
  bool IsCameraShown(int camera) const;
  // What this login may take of the recordings.
  RecordedAccess Access() const;
  // The recorded-data requests; false when the index is none of them.
  bool DispatchRecorded(CClientSock& session, int index, const char* params, const char* data,
                        int dataLength);
  // Live video: "IR", "NC", and the snapshots "DB" and "DG".
  void OnLiveRequest(CClientSock& session, const char* params);
  void OnChannelSelect(CClientSock& session, const char* params);
  void OnLiveSnapshot(CClientSock& session, const char* params, bool withText);
  CameraAllowance ShownCameras() const;
  // The text searches: "EL" lists what may be searched, "ET" searches.
  void OnTextList(CClientSock& session, const char* params);
  void OnTextSearch(CClientSock& session, const char* params, const char* data, int dataLength);

  CServerContext& context_;
  dvr::CRingQueue queue_;
  LoginGrant grant_;
  int failedLogins_ = 0;
  uint32_t ticketKey_ = 0;  // the key of this client's live ticket
  uint64_t loginMs_ = 0;    // steady-clock time of the granted login
  // Made on the first request that needs them; the workers of the last two
  // are stopped and joined before the session goes.
  std::unique_ptr<CRecordedRequests> recorded_;
  std::unique_ptr<CRemotePlayback> playback_;
  std::unique_ptr<CDownloader> downloader_;
  std::unique_ptr<CRemoteMotionSearch> motionSearch_;
  std::unique_ptr<CLiveSnapshot> snapshot_;  // made at the first snapshot
  std::unique_ptr<CLiveSender> liveSender_;  // made at the first "IR"; stopped first
  std::unique_ptr<CTextSearch> textSearch_;  // made at the first "ET"
  bool itemSearch_ = false;                  // "EL" chose the item search
};

}  // namespace rgate
