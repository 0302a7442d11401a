// The live requests of the main port: the live stream "IR", its channel
// selection "NC" and the snapshots "DB" and "DG".

#include <cstring>

#include "remotegate/client_sock.h"
#include "remotegate/live_sender.h"
#include "remotegate/live_snapshot.h"
#include "remotegate/protocol_parser.h"
#include "remotegate/request_processor.h"
#include "remotegate/server_context.h"

namespace rgate {

CameraAllowance CRequestProcessor::ShownCameras() const {
  CameraAllowance shown{};
  for (int i = 0; i < kLiveChannels; ++i) shown[i] = IsCameraShown(i);
  return shown;
}

// The sender is made once, with the camera count and modem speed of that moment, and serves later
// requests too. The allowed cameras are worked out again for each request, so a changed login
// takes effect on the existing sender.
void CRequestProcessor::OnLiveRequest(CClientSock& session, const char* params) {
  tagLIVE_REQUEST request{};
  std::memcpy(&request, params, sizeof request);
  if (!liveSender_)
    liveSender_ = std::make_unique<CLiveSender>(session, context_.settings.GetCameraCount(),
                                                context_.settings.GetModemSpeed());
  liveSender_->OnLiveRequest(request, ShownCameras());
}

void CRequestProcessor::OnChannelSelect(CClientSock&, const char* params) {
  if (!liveSender_) return;  // nothing streams yet
  char text[kLiveChannels];
  std::memcpy(text, params, sizeof text);
  liveSender_->OnChannelSelect(text, ShownCameras());
}

// The first two parameter bytes are the camera number and the rest is handed on from the third. A
// number out of range is not rejected here: it reaches Answer as a camera that is not shown.
void CRequestProcessor::OnLiveSnapshot(CClientSock& session, const char* params, bool withText) {
  const int camera = static_cast<int>(FieldToNumber(params, 0, 2));
  if (!snapshot_) snapshot_ = std::make_unique<CLiveSnapshot>();
  snapshot_->Answer(session, context_.settings, params, camera, IsCameraShown(camera), params + 2,
                    withText);
}

}  // namespace rgate
