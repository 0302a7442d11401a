// The recorded-data requests of the main port: maps, positioning and frame
// steps, playback, download and motion search, each for the cameras the
// login may see.

#include <algorithm>
#include <memory>

#include "common/config/user_account.h"
#include "remotegate/client_sock.h"
#include "remotegate/downloader.h"
#include "remotegate/protocol_tables.h"
#include "remotegate/recorded_requests.h"
#include "remotegate/remote_motion_search.h"
#include "remotegate/remote_playback.h"
#include "remotegate/request_processor.h"
#include "remotegate/server_context.h"

namespace rgate {

// Built anew for each request, so it follows the current login and settings. The clamp keeps the
// loop inside the `shown` array whatever camera count is configured.
RecordedAccess CRequestProcessor::Access() const {
  RecordedAccess access;
  access.cameraLimit = std::clamp(context_.settings.GetCameraCount(), 0, RecordedAccess::kCameras);
  for (int camera = 0; camera < access.cameraLimit; ++camera)
    access.shown[camera] = IsCameraShown(camera);
  const size_t exportAt = dvr::config::POS_EXPORT;
  // The length is tested before the character is read: a rights text too short to hold the export
  // position, such as the empty one after a logout, gives no export right.
  access.mayExport = grant_.rights.size() > exportAt && grant_.rights[exportAt] == '1';
  return access;
}

// Dispatch calls this only for a logged-in client and goes on to its own switch when it returns
// false. Handlers are made on first use and then kept, since later requests build on their state,
// as with the playback cursor.
bool CRequestProcessor::DispatchRecorded(CClientSock& session, int index, const char* params,
                                         const char* data, int dataLength) {
  auto recorded = [&]() -> CRecordedRequests& {
    if (!recorded_) recorded_ = std::make_unique<CRecordedRequests>();
    return *recorded_;
  };
  switch (index) {
    case REQ_EF:
      recorded().OnMonthMap(session, params);
      return true;
    case REQ_EA:
      recorded().OnDayMap(session, Access(), params);
      return true;
    case REQ_EB:
      recorded().OnMinuteMap(session, Access(), params);
      return true;
    case REQ_EC:
      recorded().OnPosition(session, Access(), params);
      return true;
    case REQ_EI:
      recorded().OnNavigationMode(session, Access(), params);
      return true;
    // The three step requests share one method, which gets the index to tell them apart.
    case REQ_ED:
    case REQ_EG:
    case REQ_EH:
      recorded().OnFrameStep(session, Access(), index, params);
      return true;
    case REQ_ES:
      recorded().OnHitPicture(session, Access(), params);
      return true;
    case REQ_TS:
      recorded().OnMinuteJump(session, Access(), params);
      return true;
    case REQ_TC:
      recorded().OnTimeJump(session, Access(), params);
      return true;
    case REQ_MM:
      recorded().OnMotionHitJump(session, Access(), params);
      return true;
    case REQ_SR:
      if (!playback_) playback_ = std::make_unique<CRemotePlayback>();
      playback_->OnRequest(session, Access(), params);
      return true;
    case REQ_BH:
    case REQ_BK:
      // The list and the download share one downloader, whichever comes first. It is bound to the
      // session when made, as is the motion search, while the other handlers get the session with
      // each call.
      if (!downloader_) downloader_ = std::make_unique<CDownloader>(session);
      if (index == REQ_BH)
        downloader_->OnListRequest(Access(), params);
      else
        downloader_->OnDownloadRequest(Access(), params, data, dataLength);
      return true;
    case REQ_MS:
      if (!motionSearch_) motionSearch_ = std::make_unique<CRemoteMotionSearch>(session);
      motionSearch_->OnRequest(Access(), params);
      return true;
    default:
      return false;
  }
}

}  // namespace rgate
