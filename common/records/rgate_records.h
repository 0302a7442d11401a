#pragma once
// The window messages and WM_COPYDATA record kinds between the network
// server and the other programs. Record kinds are numbered per receiver:
// the same number means different records in the two directions. Senders
// to the network server (the recorder, the point-of-sale collector) take
// their kinds from here.

#include <cstdint>

namespace rgate {

inline constexpr const char* kServerTitle = "RemoteGate";
inline constexpr const char* kRecorderTitle = "Dvr";

// Records the network server takes (dwData of WM_COPYDATA to "RemoteGate").
enum ServerRecord : uint32_t {
  CDS_AUDIO_IN = 0,       // an audio packet for the audio-port clients
  CDS_CAMERA_COLOR = 1,   // the recorder's answer to a colour request
  CDS_IO_STATE = 5,       // a tagEVENT_NOTICE of kind 2
  CDS_EVENT_NOTICE = 10,  // a tagEVENT_NOTICE
  CDS_POS_RECORD = 15,    // a tagPOS_CMS_RECORD from the collector
};
inline constexpr uint32_t kPosRecordBytes = 1316;

// Records the network server sends to the recorder (dwData to "Dvr").
enum RecorderRecord : uint32_t {
  CDS_CLIENT_LIST = 11,   // the main-port client addresses, ", "-joined
  CDS_REMOTE_LOGIN = 12,  // "user,address" after a granted login
};

// Private messages posted to the recorder.
inline constexpr uint32_t WM_CHANNEL_COMMAND = 0x7FF;  // wParam channel, lParam 6..9

}  // namespace rgate
