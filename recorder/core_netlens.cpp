#include "recorder/core_netlens.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <utility>

namespace recorder {

namespace {

// A zero-terminated text field into another, cut to fit.
template <size_t N, size_t M>
void CopyText(char (&to)[N], const char (&from)[M]) {
  const size_t length = std::min(strnlen(from, M), N - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}

}  // namespace

CCoreNetLens::CCoreNetLens(std::filesystem::path libraryFolder)
    : library_(std::move(libraryFolder)) {}

CCoreNetLens::~CCoreNetLens() { Close(); }

bool CCoreNetLens::Bind(dvr::config::CConfigStore& config, Sink sink) {
  if (!config.HasHybridCameras() || library_.Bind() == 0 || encoders_.Init() != 1) {
    config.ClearCameraTypes();
    return false;
  }
  sink_ = std::move(sink);
  const boards::NetLensEntries& e = *library_.entries();
  e.VSAPI_Initialize(this);
  e.VSAPI_SetImageDataProc(&CCoreNetLens::OnImage);
  return true;
}

void CCoreNetLens::SetUpCameras(const dvr::config::tagCAMERA_CONFIG* cameras, int count) {
  if (!bound() || cameras == nullptr) return;
  const boards::NetLensEntries& e = *library_.entries();
  for (int i = 0; i < std::min(count, NETLENS_CAMERAS); ++i) {
    const dvr::config::tagCAMERA_CONFIG& c = cameras[i];
    if (c.type <= 0 || !c.ext) continue;
    const dvr::config::tagCAMERA_EXT& x = *c.ext;
    tagNETLENS_CHANNEL ch{};
    ch.type = static_cast<uint16_t>(c.type);
    ch.camera = static_cast<uint16_t>(i);
    ch.resolution = c.webResolution;
    ch.key9 = x.key9;
    ch.key10 = x.key10;
    CopyText(ch.key1, x.key1);
    ch.key2 = x.key2;
    ch.key3 = x.key3;
    ch.key4 = x.key4;
    ch.key5 = x.key5;
    ch.key6 = x.key6;
    CopyText(ch.key7, x.key7);
    CopyText(ch.key8, x.key8);
    if (e.VSAPI_InitializeChannel(&ch) == 1) e.VSAPI_SetOutputFormat(i, NETLENS_FORMAT_BGR24);
  }
}

int CCoreNetLens::PtzUseType(int camera) {
  return bound() ? library_.entries()->VSAPI_GetPtzUseType(camera) : -2;
}

int CCoreNetLens::SendSerial(int camera, const uint8_t* bytes, int length, int port) {
  if (!bound() || length <= 0) return 0;
  return library_.entries()->VSAPI_SendCommPortData(camera, bytes, length, port);
}

void CCoreNetLens::Start() { library_.StartCapture(); }
void CCoreNetLens::Stop() { library_.StopCapture(); }

void CCoreNetLens::Close() {
  if (!bound()) return;
  library_.Uninitialize();
  encoders_.Close();
}

void CCoreNetLens::OnImage(void* context, int camera, const uint8_t* picture, const uint8_t*,
                           int size, int dimensions, int, int state, int kind) {
  auto* self = static_cast<CCoreNetLens*>(context);
  if (self == nullptr || !self->sink_ || kind > 0 || camera < 0 || camera >= NETLENS_CAMERAS)
    return;
  const uint32_t length = static_cast<uint32_t>(std::abs(size));
  self->sink_(camera, picture, dimensions >> 16, dimensions & 0xFFFF,
              picture == nullptr ? 0 : length, state);
}

}  // namespace recorder
