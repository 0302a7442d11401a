// The text searches of the main port: "EL" lists the device's event types
// or search items, "ET" starts a search of one camera's stored lines.

#include <cstdio>
#include <memory>

#include "common/config/capture_settings.h"
#include "remotegate/client_sock.h"
#include "remotegate/recorded_requests.h"
#include "remotegate/pos_text_filter.h"
#include "remotegate/request_processor.h"
#include "remotegate/server_context.h"
#include "remotegate/text_search.h"

namespace rgate {
namespace {

constexpr size_t kListBytes = 4096;

int CameraDeviceType(int camera) { return dvr::config::CCaptureSettings().CameraDeviceType(camera); }

}  // namespace

void CRequestProcessor::OnTextList(CClientSock& session, const char* params) {
  itemSearch_ = static_cast<uint8_t>(params[0]) == 1;
  std::string list;
  int count = 0;
  if (itemSearch_) {
    SearchItemList items = ListSearchItems(context_.deviceFolder,
                                           CameraDeviceType(static_cast<uint8_t>(params[1])), kListBytes);
    list = std::move(items.list);
    count = items.count;
  } else {
    EventTypeList names = ReadEventTypeNames(context_.deviceFolder, kListBytes);
    list = std::move(names.list);
    count = names.count;
  }
  char length[8];
  std::snprintf(length, sizeof length, "%04u", static_cast<unsigned>(list.size()));
  std::string reply = "EL";
  reply += static_cast<char>(std::min(count, 255));
  reply.append(length, 4);
  reply += list;
  session.SendAll(reply.data(), static_cast<int>(reply.size()));
}

void CRequestProcessor::OnTextSearch(CClientSock& session, const char* params, const char* data,
                                     int dataLength) {
  const TextSearchRequest request = ParseTextSearch(params, data, dataLength);
  if (!textSearch_)
    textSearch_ = std::make_unique<CTextSearch>(session, context_.deviceFolder, CameraDeviceType);
  if (!Access().IsShown(request.camera)) {
    // A camera this login may not see: the running search stops, and the
    // list closes without a hit.
    textSearch_->Stop();
    const std::string end = TextListEnd(request.camera);
    session.SendAll(end.data(), static_cast<int>(end.size()));
    return;
  }
  textSearch_->Start(itemSearch_ ? TextSearchMode::Item : TextSearchMode::DeviceEvent, request);
  if (recorded_ && request.from.year != 0) recorded_->RestartAtKeyFrame(request.camera);
}

}  // namespace rgate
