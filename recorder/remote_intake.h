#pragma once
// CRemoteIntake: the core's intake of the network server's WM_COPYDATA
// records. It takes records only between the core's Start and Stop, checks
// each record's size and every camera, relay and sensor number it carries,
// and hands what is left to the core's operations (IRemoteTarget). Nothing
// is answered with an error: what does not fit is ignored.
//
// User-interface thread.

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/records/program_records.h"

namespace recorder {

// What the intake drives. Numbers reach it checked against the counts it gives.
class IRemoteTarget {
 public:
  virtual ~IRemoteTarget() = default;
  virtual int channelCount() const = 0;
  virtual int relayCount() const = 0;

  // The colour now in force goes back to the network server.
  virtual void RequestColor(int camera) = 0;
  virtual void SetColor(const dvr::records::tagCAMERA_COLOR& color) = 0;
  // camera negative: the current camera.
  virtual void RunPtz(int camera, int ptzClass, int command, int action, int number) = 0;
  virtual void SetRelay(int relay, bool on) = 0;
  // output 0..15.
  virtual void SetSpeakerOutput(int output, int value) = 0;
  virtual void NoteHeartbeat() = 0;
  virtual void SetManualRecord(int camera, bool on) = 0;
  // Notices of the camera (sensor 0..31) are held back while muted.
  virtual void MuteCameraNotices(int camera, bool mute) = 0;
  virtual void MuteSensorNotices(int sensor, bool mute) = 0;
  // A sensor reported active or inactive as if its input had changed.
  virtual void ReportSensor(int sensor, bool active) = 0;
  virtual void RequestRestart(unsigned bits) = 0;
  virtual void ShowOnSpot(int camera, int dwellMs) = 0;
  // Queues an audio packet (below kMaxAudioBytes); false when the audio
  // mode does not speak or nothing plays it.
  virtual bool QueueAudio(std::span<const std::byte> packet) = 0;
};

class CRemoteIntake {
 public:
  static constexpr int kSpotMinMs = 20000;
  static constexpr int kSpotMaxMs = 60000;

  explicit CRemoteIntake(IRemoteTarget& target) : target_(target) {}

  void SetRunning(bool running) { running_ = running; }
  bool running() const { return running_; }

  // 1 when the record was taken, 0 when it was ignored.
  int OnCopyData(uint32_t dwData, std::span<const std::byte> data);

 private:
  int OnOutput(std::span<const std::byte> data, uint32_t kind);
  int OnRemoteCommand(const dvr::records::tagREMOTE_COMMAND& command);
  bool IsCamera(int camera) const { return camera >= 0 && camera < target_.channelCount(); }

  IRemoteTarget& target_;
  bool running_ = false;
};

}  // namespace recorder
