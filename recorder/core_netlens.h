#pragma once
// CCoreNetLens: the core's network cameras (cameras whose TYPE is above 0)
// through the network camera library (CNetLensLib), tried only in hybrid
// mode with such a camera, and the encoder pool their raw pictures are
// recorded through. The library's pictures and connection states go to the
// sink on the library's threads; nothing comes after Stop returns.

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>

#include "common/config/config_store.h"
#include "platform/boards/netlens_binding.h"
#include "platform/codecs/encoder_pool.h"

namespace recorder {

class CCoreNetLens {
 public:
  // The TYPE of network cameras whose serial input may be forwarded.
  static constexpr int kForwardingType = 5;
  // Where the library's callbacks go, on the library's threads (the
  // receivers post what the user-interface thread must do).
  struct Receivers {
    // picture null: only the connection state changed.
    std::function<void(int camera, const uint8_t* picture, int width, int height,
                       uint32_t length, int state)>
        picture;
    // A camera's colour values changed.
    std::function<void(int camera)> color;
    // A camera's I/O state.
    std::function<void(int camera, int value, int extra)> io;
    // The camera's PTZ type (PtzUseType), with its first picture of each
    // connection, for its Web_PT_TYPE.
    std::function<void(int camera, int ptzType)> ptzType;
  };

  explicit CCoreNetLens(std::filesystem::path libraryFolder);
  ~CCoreNetLens();

  // Binds the library when Hybrid_Use is set and a camera has a TYPE above
  // 0; otherwise, or when the binding fails, every camera becomes a board
  // camera (its TYPE 0 in the loaded configuration). True when bound.
  bool Bind(dvr::config::CConfigStore& config, Receivers receivers);
  bool bound() const { return library_.IsBound(); }
  // The pool the channels encode network pictures with (null when unbound).
  CEncoderPool* encoders() { return bound() ? &encoders_ : nullptr; }
  // Each network camera of the records with its CameraEx section is handed
  // to the library, with the window it is shown in (`viewOf`).
  void SetUpCameras(const dvr::config::tagCAMERA_CONFIG* cameras, int count,
                    const std::function<void*(int camera)>& viewOf);
  void Start();
  void Stop();
  void Close();

  // The cameras handed to the library whose KEY9 is 1: their source sends
  // four cameras in one picture (bit n for camera n).
  uint32_t quadSources() const { return quadSources_; }
  // A camera handed to the library.
  bool HasCamera(int camera) const {
    return bound() && camera >= 0 && camera < NETLENS_CAMERAS && cameras_[static_cast<size_t>(camera)];
  }
  // Colour values of a network camera (0-255; part 0 brightness, 1 contrast,
  // 2 saturation, 3 hue): 1 when done.
  int GetColor(int camera, uint8_t* brightness, uint8_t* contrast, uint8_t* saturation,
               uint8_t* hue);
  int SetColorPart(int part, int camera, int value);

  // The camera's PTZ as the library reports it: -2 none, -1 serial bytes
  // through the camera, 0 or more its own (also -2 while unbound).
  int PtzUseType(int camera);
  // Writes serial bytes to the camera's serial port `port` through the
  // library: 1 when written.
  int SendSerial(int camera, const uint8_t* bytes, int length, int port);
  // The camera's own PTZ command (VSAPI_SendPtzCommand): 1 when sent.
  int SendPtzCommand(int camera, int command, int speed, int value);
  // Its outputs and inputs, and the output value sent to it.
  int OutputCount(int camera);
  int InputCount(int camera);
  int SendOutputs(int camera, int value);
  // The size of the camera's cell on the screen.
  void SetPosition(int camera, int width, int height);

 private:
  // A network camera of TYPE 5 whose PTZ passes through it as serial bytes
  // forwards its serial input to 127.0.0.1 on its Cel_PosPort, set up with
  // its first picture, once.
  void SetUpForwarding(int camera);
  static void OnColor(void* context, int camera, int what, int value);
  static void OnIo(void* context, int camera, int value, int extra);
  static void OnImage(void* context, int camera, const uint8_t* picture, const uint8_t* extra,
                      int size, int dimensions, int format, int state, int kind);

  boards::CNetLensLib library_;
  CEncoderPool encoders_;
  Receivers receivers_;
  std::array<bool, NETLENS_CAMERAS> cameras_{};
  std::array<int, NETLENS_CAMERAS> types_{};
  uint32_t quadSources_ = 0;
  std::array<int, NETLENS_CAMERAS> posPorts_{};  // Cel_PosPort of section CAMERA<n>
  // 0 not tried yet, 1 set up, -1 not set up (the reading threads write it).
  std::array<std::atomic<int>, NETLENS_CAMERAS> forwarding_{};
  // Connected and no picture handed on yet (the reading threads).
  std::array<std::atomic<bool>, NETLENS_CAMERAS> awaitingPicture_{};
};

}  // namespace recorder
