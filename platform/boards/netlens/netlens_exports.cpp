// The VSAPI_ entries of NetLens.so: the cameras' set-up, their reading
// threads (StreamReader), colour values, the serial tunnel (while capturing
// a LoopbackLink whose incoming bytes go to the forwarding record's address)
// and the control connection (the camera's own PTZ, outputs and I/O states). A variant
// without VSAPI_SendCommPortRepeatData (NETLENS_WITHOUT_COMM_REPEAT) checks
// that the binding notices.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/boards/netlens/loopback_link.h"
#include "platform/boards/netlens/source_url.h"
#include "platform/boards/netlens/stream_reader.h"
#include "platform/boards/netlens_abi.h"

namespace {

constexpr int kDefaultColor = 128;

// What one camera owns until VSAPI_Uninitialize. The reader, the links and the control lines live
// only while capturing; the channel, the colours and the forwarder outlast a stop and serve the
// next start.
struct Camera {
  std::optional<tagNETLENS_CHANNEL> channel;
  std::array<int, 4> color{kDefaultColor, kDefaultColor, kDefaultColor, kDefaultColor};
  std::unique_ptr<netlens::StreamReader> reader;
  std::unique_ptr<netlens::ControlLines> lines;
  std::unique_ptr<netlens::LoopbackLink> control;
  std::unique_ptr<netlens::LoopbackLink> tunnelLink;  // while capturing
  // Made with the camera so that the address can be set before or during a capture; the tunnel
  // link's callback keeps a plain pointer to it.
  std::unique_ptr<netlens::Forwarder> forwarder = std::make_unique<netlens::Forwarder>();
  int tunnel = -1;  // socket to the serial tunnel while not capturing
};

// The one state the entries share. The mutex guards the cameras and `capturing`; the callbacks are
// atomic so that a reading thread can load them without waiting for an entry that holds the lock.
struct Library {
  std::mutex mutex;
  void* context = nullptr;
  std::atomic<NETLENS_IMAGE_PROC> image{nullptr};
  std::atomic<NETLENS_COLOR_PROC> color{nullptr};
  std::atomic<NETLENS_IO_PROC> io{nullptr};
  std::array<Camera, NETLENS_CAMERAS> cameras;
  bool capturing = false;
};

Library& Lib() {
  static Library library;
  return library;
}

// Takes no lock itself: the caller must hold the mutex and use the pointer only under it. Null for
// an index outside 0-31 and for a camera whose channel was not set up.
Camera* CameraOf(int camera) {
  if (camera < 0 || camera >= NETLENS_CAMERAS) return nullptr;
  Camera& c = Lib().cameras[static_cast<size_t>(camera)];
  return c.channel ? &c : nullptr;
}

// A field that is filled to its end has no closing zero, so the length stops at the field's size:
// a 50-character KEY7 is read whole and no further.
std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

int SetColor(int camera, int part, int value) {
  Library& l = Lib();
  {
    std::lock_guard lock(l.mutex);
    Camera* c = CameraOf(camera);
    if (c == nullptr) return 0;
    c->color[static_cast<size_t>(part)] = std::clamp(value, 0, 255);
  }
  // Called after the lock is released: the mutex is not recursive, so a callback that asks for a
  // colour value would otherwise block for good.
  if (NETLENS_COLOR_PROC proc = l.color.load()) proc(l.context, camera, part, value);
  return 1;
}

int GetColor(int camera, int part) {
  std::lock_guard lock(Lib().mutex);
  const Camera* c = CameraOf(camera);
  return c != nullptr ? c->color[static_cast<size_t>(part)] : -1;
}

void CloseTunnel(Camera& c) {
  if (c.tunnel >= 0) ::close(c.tunnel);
  c.tunnel = -1;
}

// Needs the mutex held. While capturing, the bytes go through the tunnel link; otherwise the first
// write connects a socket of its own, which stays open for later writes until one fails, a capture
// starts or the library is uninitialized.
bool WriteTunnel(Camera& c, const uint8_t* data, int length) {
  const int port = c.channel->key2;
  if (port <= 0 || port > 65535 || data == nullptr || length <= 0) return false;
  if (c.tunnelLink)
    return c.tunnelLink->Send(std::string_view(reinterpret_cast<const char*>(data),
                                               static_cast<size_t>(length)));
  if (c.tunnel < 0) {
    c.tunnel = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (c.tunnel < 0 || ::connect(c.tunnel, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      CloseTunnel(c);
      return false;
    }
  }
  int done = 0;
  while (done < length) {
    // send may take fewer bytes than asked: with 10 to write and 6 taken, the next round sends 4
    // from offset 6. MSG_NOSIGNAL turns a closed peer into an error here instead of a SIGPIPE,
    // which by default ends the process.
    const ssize_t n = ::send(c.tunnel, data + done, static_cast<size_t>(length - done), MSG_NOSIGNAL);
    if (n <= 0) {
      CloseTunnel(c);
      return false;
    }
    done += static_cast<int>(n);
  }
  return true;
}

// A line on the camera's control connection: 1 when written.
int SendControl(int camera, const std::string& line) {
  std::lock_guard lock(Lib().mutex);
  Camera* c = CameraOf(camera);
  // The control link exists only between start and stop and with a KEY4 above 0, so a command at
  // other times gives 0 and is not kept for later.
  return c != nullptr && c->control && c->control->Send(line + "\n") ? 1 : 0;
}

// Outputs (KEY5) or inputs (KEY6) of a camera with a control connection, 0-2.
int IoCount(int camera, int32_t tagNETLENS_CHANNEL::*key) {
  std::lock_guard lock(Lib().mutex);
  const Camera* c = CameraOf(camera);
  return c != nullptr && c->channel->key4 > 0 ? std::clamp(*c->channel.*key, 0, 2) : 0;
}

}  // namespace

extern "C" {

int VSAPI_Initialize(void* context) {
  std::lock_guard lock(Lib().mutex);
  Lib().context = context;
  return 1;
}

int VSAPI_InitializeChannel(const tagNETLENS_CHANNEL* channel) {
  if (channel == nullptr || channel->type == 0 || channel->camera >= NETLENS_CAMERAS) return 0;
  std::lock_guard lock(Lib().mutex);
  Camera& c = Lib().cameras[channel->camera];
  // Kept as a copy. Readers and links already running keep the settings they were made with; a
  // camera added during a capture gets its reader at the next start after a stop.
  c.channel = *channel;
  return 1;
}

int VSAPI_StartCapture(void) {
  Library& l = Lib();
  std::lock_guard lock(l.mutex);
  // A second start must leave the running objects alone: replacing a reader joins its thread, and
  // that thread could be waiting in a callback for the lock held here.
  if (l.capturing) return 1;
  l.capturing = true;
  for (int i = 0; i < NETLENS_CAMERAS; ++i) {
    Camera& c = l.cameras[static_cast<size_t>(i)];
    if (!c.channel) continue;
    const tagNETLENS_CHANNEL& ch = *c.channel;
    const std::string url = netlens::SourceUrl(Text(ch.key1, sizeof ch.key1),
                                               Text(ch.key7, sizeof ch.key7),
                                               Text(ch.key8, sizeof ch.key8));
    c.reader = std::make_unique<netlens::StreamReader>(
        url, ch.key3, [i](const uint8_t* picture, int size, int width, int height, int state) {
          Library& lib = Lib();
          // Loaded for each call, so a callback set or cleared during a capture counts from the
          // next picture. Width and height share one int: 1920 x 1080 becomes 0x07800438.
          if (NETLENS_IMAGE_PROC proc = lib.image.load())
            proc(lib.context, i, picture, nullptr, size, (width << 16) | (height & 0xFFFF),
                 NETLENS_FORMAT_BGR24, state, 0);
        });
    c.reader->Start();
    if (ch.key4 > 0) {
      c.lines = std::make_unique<netlens::ControlLines>([i](int kind, int bits) {
        Library& lib = Lib();
        if (NETLENS_IO_PROC proc = lib.io.load()) proc(lib.context, i, kind, bits);
      });
      c.control = std::make_unique<netlens::LoopbackLink>(
          ch.key4, [lines = c.lines.get()](const char* bytes, size_t n) { lines->Take(bytes, n); });
      c.control->Start();
    }
    if (ch.key2 > 0) {
      CloseTunnel(c);
      c.tunnelLink = std::make_unique<netlens::LoopbackLink>(
          ch.key2, [to = c.forwarder.get()](const char* bytes, size_t n) { to->Write(bytes, n); });
      c.tunnelLink->Start();
    }
  }
  return 1;
}

int VSAPI_StopCapture(void) {
  // The threads are ended outside the lock: a callback under way may call
  // the library.
  std::vector<std::unique_ptr<netlens::StreamReader>> readers;
  std::vector<std::unique_ptr<netlens::LoopbackLink>> links;
  // These stay alive past the links' Stop calls, since the control links' callbacks point into
  // them.
  std::vector<std::unique_ptr<netlens::ControlLines>> lines;
  Library& l = Lib();
  {
    std::lock_guard lock(l.mutex);
    // Moving them out under the lock leaves null pointers behind, so calls from other threads
    // meanwhile find no control link, and WriteTunnel returns to its own socket.
    for (Camera& c : l.cameras) {
      readers.push_back(std::move(c.reader));
      links.push_back(std::move(c.control));
      links.push_back(std::move(c.tunnelLink));
      lines.push_back(std::move(c.lines));
    }
    l.capturing = false;
  }
  // Stop joins the reading thread, so this entry must not be called from the image callback, which
  // runs on that thread.
  for (auto& reader : readers)
    if (reader) reader->Stop();
  for (auto& link : links)
    if (link) link->Stop();
  return 1;
}

int VSAPI_Uninitialize(void) {
  VSAPI_StopCapture();
  Library& l = Lib();
  std::lock_guard lock(l.mutex);
  for (Camera& c : l.cameras) {
    // The descriptor is a plain int that the assignment below would overwrite without closing.
    CloseTunnel(c);
    c = Camera{};
  }
  l.context = nullptr;
  return 1;
}

int VSAPI_SetImageDataProc(NETLENS_IMAGE_PROC proc) {
  Lib().image = proc;
  return 1;
}
int VSAPI_SetImageColorProc(NETLENS_COLOR_PROC proc) {
  Lib().color = proc;
  return 1;
}
int VSAPI_SetIoProc(NETLENS_IO_PROC proc) {
  Lib().io = proc;
  return 1;
}

int VSAPI_SetBright(int camera, int value) { return SetColor(camera, 0, value); }
int VSAPI_SetContrast(int camera, int value) { return SetColor(camera, 1, value); }
int VSAPI_SetSaturation(int camera, int value) { return SetColor(camera, 2, value); }
int VSAPI_SetHue(int camera, int value) { return SetColor(camera, 3, value); }
int VSAPI_GetBright(int camera) { return GetColor(camera, 0); }
int VSAPI_GetContrast(int camera) { return GetColor(camera, 1); }
int VSAPI_GetSaturation(int camera) { return GetColor(camera, 2); }
int VSAPI_GetHue(int camera) { return GetColor(camera, 3); }
int VSAPI_SetColorValues(int camera, int bright, int contrast, int saturation, int hue) {
  // Stops at the first part that fails. Each part takes the lock by itself, so another thread may
  // read a mix of old and new values, and the colour callback, if set, runs once per part.
  return SetColor(camera, 0, bright) && SetColor(camera, 1, contrast) &&
                 SetColor(camera, 2, saturation) && SetColor(camera, 3, hue)
             ? 1
             : 0;
}

// The source gives its own size: there is nothing to choose.
int VSAPI_SetResolution(int, int) { return 0; }
int VSAPI_GetResolutionRange(int) { return 0; }
int VSAPI_GetResolutionValue(int, int) { return 0; }
int VSAPI_GetResolutionRangeByType(int) { return 0; }
int VSAPI_GetResolutionValueByType(int, int) { return 0; }

int VSAPI_GetPtzUseType(int camera) {
  std::lock_guard lock(Lib().mutex);
  const Camera* c = CameraOf(camera);
  if (c == nullptr) return -2;
  if (c->channel->key2 > 0) return -1;
  return c->channel->key4 > 0 ? 0 : -2;
}

int VSAPI_GetIoUseType(int) { return 0; }

int VSAPI_SendPtzCommand(int camera, int command, int speed, int, int value) {
  return SendControl(camera, "PTZ " + std::to_string(command) + " " + std::to_string(speed) + " " +
                                 std::to_string(value));
}
int VSAPI_SendPtzData(int, const uint8_t*, int) { return 0; }
int VSAPI_SendPtzRepeatData(int, const uint8_t*, int, int) { return 0; }
int VSAPI_SendIoCommand(int camera, int, int value) {
  return SendControl(camera, "OUT " + std::to_string(value));
}
int VSAPI_SendIoData(int, const uint8_t*, int) { return 0; }
int VSAPI_GetIoOutCount(int camera) { return IoCount(camera, &tagNETLENS_CHANNEL::key5); }
int VSAPI_GetIoInCount(int camera) { return IoCount(camera, &tagNETLENS_CHANNEL::key6); }

int VSAPI_IsEnableColorControl(int camera) {
  std::lock_guard lock(Lib().mutex);
  return CameraOf(camera) != nullptr ? 1 : 0;
}

int VSAPI_IsEnablePtzControl(int camera) { return VSAPI_GetPtzUseType(camera) != -2 ? 1 : 0; }

int VSAPI_GetDefaultColorValue(int camera, int* bright, int* contrast, int* saturation, int* hue) {
  // Filled in before the camera is looked up, so the defaults arrive even when the result is 0; a
  // null pointer skips that value.
  for (int* value : {bright, contrast, saturation, hue})
    if (value != nullptr) *value = kDefaultColor;
  std::lock_guard lock(Lib().mutex);
  return CameraOf(camera) != nullptr ? 1 : 0;
}

int VSAPI_SetDefaultColorValue(int, int, int, int, int) { return 0; }
int VSAPI_SetContainer(int camera, void*) {
  std::lock_guard lock(Lib().mutex);
  return CameraOf(camera) != nullptr ? 1 : 0;
}
int VSAPI_SetPosition(int, int, int, int, int) { return 1; }
int VSAPI_SetOutputFormat(int, int format) { return format == NETLENS_FORMAT_BGR24 ? 1 : 0; }

int VSAPI_SetCommPortEvent(int camera, const tagNETLENS_FORWARD* forward) {
  std::lock_guard lock(Lib().mutex);
  Camera* c = CameraOf(camera);
  if (c == nullptr || forward == nullptr || forward->kind != NETLENS_FORWARD_TCP) return 0;
  c->forwarder->Set(Text(forward->address, sizeof forward->address), static_cast<int>(forward->port));
  return 1;
}

int VSAPI_SendCommPortData(int camera, const uint8_t* data, int length, int) {
  std::lock_guard lock(Lib().mutex);
  Camera* c = CameraOf(camera);
  return c != nullptr && WriteTunnel(*c, data, length) ? 1 : 0;
}

#ifndef NETLENS_WITHOUT_COMM_REPEAT
int VSAPI_SendCommPortRepeatData(int camera, const uint8_t* data, int length, int port, int count,
                                 int intervalMs) {
  // A failed send does not end the loop: the rest still go out, and the result is 0. A count of 0
  // gives 1, as nothing was missed; a negative count gives 0.
  int sent = 0;
  for (int i = 0; i < count; ++i) {
    // Waits only between sends, without the lock: 3 sends at 100 ms wait 200 ms in all.
    if (i > 0 && intervalMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs));
    sent += VSAPI_SendCommPortData(camera, data, length, port);
  }
  return sent == count ? 1 : 0;
}
#endif

}  // extern "C"
