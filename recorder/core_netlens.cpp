/*
 * Connects the recorder to the network camera library: binds it, hands it the configured cameras,
 * passes commands down and carries its callbacks up to the receivers. Bind has to succeed before
 * SetUpCameras, which sets the per-camera flags that HasCamera tests. Pictures and connection
 * states arrive in OnImage, where the first picture of a connection also sets up serial forwarding
 * and reports the PTZ type. The callbacks run on the library's threads, so the per-camera states
 * they write are atomic.
 */
#include "recorder/core_netlens.h"

#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <string>
#include <utility>

#include "common/config/config_file.h"

namespace recorder {

namespace {

// A zero-terminated text field into another, cut to fit.
template <size_t N, size_t M>
void CopyText(char (&to)[N], const char (&from)[M]) {
  // The search for the end stops at M, so a source without a terminator is not overrun, and N - 1
  // keeps room for the zero: a text of 20 characters going into 16 bytes keeps its first 15.
  const size_t length = std::min(strnlen(from, M), N - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}

}  // namespace

CCoreNetLens::CCoreNetLens(std::filesystem::path libraryFolder)
    : library_(std::move(libraryFolder)) {}

CCoreNetLens::~CCoreNetLens() { Close(); }

bool CCoreNetLens::Bind(dvr::config::CConfigStore& config, Receivers receivers) {
  // The order matters: the library is bound only when there are hybrid cameras, and the encoder
  // pool is initialised only once the library is bound.
  if (!config.HasHybridCameras() || library_.Bind() == 0 || encoders_.Init() != 1) {
    config.ClearCameraTypes();
    return false;
  }
  const dvr::config::ConfigFile file(config.FilePath());
  for (int i = 0; i < NETLENS_CAMERAS; ++i) {
    // The sections count from 1, so camera 0 reads CAMERA1; a missing Cel_PosPort gives port 0.
    posPorts_[static_cast<size_t>(i)] = file.Int("CAMERA" + std::to_string(i + 1), "Cel_PosPort", 0);
    forwarding_[static_cast<size_t>(i)] = 0;
    awaitingPicture_[static_cast<size_t>(i)] = false;
  }
  // The receivers are in place before the callbacks are registered below, so a callback that comes
  // at once finds them.
  receivers_ = std::move(receivers);
  const boards::NetLensEntries& e = *library_.entries();
  // This pointer comes back as the `context` of the static callbacks, so the object must stay at
  // its address while the library can call.
  e.VSAPI_Initialize(this);
  e.VSAPI_SetImageDataProc(&CCoreNetLens::OnImage);
  e.VSAPI_SetImageColorProc(&CCoreNetLens::OnColor);
  e.VSAPI_SetIoProc(&CCoreNetLens::OnIo);
  return true;
}

void CCoreNetLens::SetUpCameras(const dvr::config::tagCAMERA_CONFIG* cameras, int count,
                                const std::function<void*(int camera)>& viewOf) {
  quadSources_ = 0;
  if (!bound() || cameras == nullptr) return;
  const boards::NetLensEntries& e = *library_.entries();
  // A longer list is cut to NETLENS_CAMERAS, the size of the per-camera arrays.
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
    // A camera the library refuses is passed over without being marked, and the loop goes on with
    // the next one.
    if (e.VSAPI_InitializeChannel(&ch) != 1) continue;
    // The type is kept for SetUpForwarding, which runs later from a callback and has no access to
    // the camera records.
    types_[static_cast<size_t>(i)] = c.type;
    e.VSAPI_SetContainer(i, viewOf(i));
    e.VSAPI_SetOutputFormat(i, NETLENS_FORMAT_BGR24);
    // Marked last, once the container and the output format are set, because HasCamera opens the
    // camera to the other calls.
    cameras_[static_cast<size_t>(i)] = true;
    // Camera 3 sets bit 3, the value 8.
    if (x.key9 == 1) quadSources_ |= 1u << i;
  }
}

// Reads the four values first and then stores them in order. A negative one ends the call with 0,
// though outputs before it may already be written. Null outputs are skipped, and values above 255
// are stored as 255.
int CCoreNetLens::GetColor(int camera, uint8_t* brightness, uint8_t* contrast,
                           uint8_t* saturation, uint8_t* hue) {
  if (!HasCamera(camera)) return 0;
  const boards::NetLensEntries& e = *library_.entries();
  const int values[4] = {e.VSAPI_GetBright(camera), e.VSAPI_GetContrast(camera),
                         e.VSAPI_GetSaturation(camera), e.VSAPI_GetHue(camera)};
  uint8_t* out[4] = {brightness, contrast, saturation, hue};
  for (int i = 0; i < 4; ++i) {
    if (values[i] < 0) return 0;
    if (out[i] != nullptr) *out[i] = static_cast<uint8_t>(std::min(values[i], 255));
  }
  return 1;
}

int CCoreNetLens::SetColorPart(int part, int camera, int value) {
  if (!HasCamera(camera)) return 0;
  const boards::NetLensEntries& e = *library_.entries();
  switch (part) {
    case 0: return e.VSAPI_SetBright(camera, value);
    case 1: return e.VSAPI_SetContrast(camera, value);
    case 2: return e.VSAPI_SetSaturation(camera, value);
    case 3: return e.VSAPI_SetHue(camera, value);
    default: return 0;
  }
}

void CCoreNetLens::SetUpForwarding(int camera) {
  const size_t i = static_cast<size_t>(camera);
  // A state other than 0 means an earlier connection has already been through here, so a reconnect
  // does not repeat the set-up; Bind puts the states back to 0.
  if (types_[i] != kForwardingType || forwarding_[i] != 0) return;
  const boards::NetLensEntries& e = *library_.entries();
  int state = -1;
  // Only a camera that passes serial bytes through (-1) gets forwarding; with another answer the
  // state stored below is -1, which also counts as tried.
  if (e.VSAPI_GetPtzUseType(camera) == -1) {
    tagNETLENS_FORWARD forward{};
    forward.kind = NETLENS_FORWARD_TCP;
    std::strncpy(forward.address, "127.0.0.1", sizeof forward.address);
    forward.port = static_cast<uint32_t>(posPorts_[i]);
    e.VSAPI_SetCommPortEvent(camera, &forward);
    state = 1;
  }
  forwarding_[i] = state;
}

void CCoreNetLens::OnColor(void* context, int camera, int, int) {
  auto* self = static_cast<CCoreNetLens*>(context);
  if (self != nullptr && self->receivers_.color) self->receivers_.color(camera);
}

void CCoreNetLens::OnIo(void* context, int camera, int value, int extra) {
  auto* self = static_cast<CCoreNetLens*>(context);
  if (self != nullptr && self->receivers_.io) self->receivers_.io(camera, value, extra);
}

int CCoreNetLens::SendPtzCommand(int camera, int command, int speed, int value) {
  return HasCamera(camera) ? library_.entries()->VSAPI_SendPtzCommand(camera, command, speed, 0, value)
                           : 0;
}

int CCoreNetLens::OutputCount(int camera) {
  return HasCamera(camera) ? library_.entries()->VSAPI_GetIoOutCount(camera) : 0;
}

int CCoreNetLens::InputCount(int camera) {
  return HasCamera(camera) ? library_.entries()->VSAPI_GetIoInCount(camera) : 0;
}

int CCoreNetLens::SendOutputs(int camera, int value) {
  // OutputCount gives 0 for a camera not handed to the library, so this one test covers both that
  // case and a camera without outputs.
  return OutputCount(camera) > 0 ? library_.entries()->VSAPI_SendIoCommand(camera, 0, value) : 0;
}

void CCoreNetLens::SetPosition(int camera, int width, int height) {
  if (HasCamera(camera)) library_.entries()->VSAPI_SetPosition(camera, 0, 0, width, height);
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
  // The flags go first, so HasCamera turns calls away before the library is taken down; the
  // encoder pool closes after the library that supplies its pictures.
  cameras_.fill(false);
  types_.fill(0);
  quadSources_ = 0;
  library_.Uninitialize();
  encoders_.Close();
}

void CCoreNetLens::OnImage(void* context, int camera, const uint8_t* picture, const uint8_t*,
                           int size, int dimensions, int, int state, int kind) {
  auto* self = static_cast<CCoreNetLens*>(context);
  // The index is checked here because it comes from the library and selects an array element
  // below.
  if (self == nullptr || !self->receivers_.picture || kind > 0 || camera < 0 ||
      camera >= NETLENS_CAMERAS)
    return;
  std::atomic<bool>& awaiting = self->awaitingPicture_[static_cast<size_t>(camera)];
  if (picture == nullptr) {
    // A state change without a picture arms the flag only when it reports a connection; other
    // states disarm it.
    awaiting = state == NETLENS_CONNECTED;
  } else if (awaiting.exchange(false)) {
    // The first picture of a connection: what the camera now says of its PTZ.
    self->SetUpForwarding(camera);
    if (self->receivers_.ptzType)
      self->receivers_.ptzType(camera, self->library_.entries()->VSAPI_GetPtzUseType(camera));
  }
  // The size can come with a negative sign; receivers get its magnitude.
  const uint32_t length = static_cast<uint32_t>(std::abs(size));
  // The width is in the upper 16 bits and the height in the lower: 0x028001E0 gives 640 by 480.
  self->receivers_.picture(camera, picture, dimensions >> 16, dimensions & 0xFFFF,
                           picture == nullptr ? 0 : length, state);
}

}  // namespace recorder
