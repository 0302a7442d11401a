/*
 * Hands requests that arrive through the IRemoteTarget interface to the recorder core, so the
 * calling side needs to know the interface alone. The object holds no state besides its reference
 * to the core.
 */
#pragma once
// CCoreRemote: the core's operations behind the network server's records
// (IRemoteTarget).
//
// User-interface thread.

#include <span>

#include "recorder/remote_intake.h"

namespace recorder {

// A forward declaration is enough for a reference member, which keeps the core's own header out of
// this one.
class CRecorderCore;

class CCoreRemote final : public IRemoteTarget {
 public:
  explicit CCoreRemote(CRecorderCore& core) : core_(core) {}

  int channelCount() const override;
  int relayCount() const override;
  void RequestColor(int camera) override;
  void SetColor(const dvr::records::tagCAMERA_COLOR& color) override;
  void RunPtz(int camera, int ptzClass, int command, int action, int number) override;
  void SetRelay(int relay, bool on) override;
  void SetSpeakerOutput(int output, int value) override;
  void NoteHeartbeat() override;
  void SetManualRecord(int camera, bool on) override;
  void MuteCameraNotices(int camera, bool mute) override;
  void MuteSensorNotices(int sensor, bool mute) override;
  void ReportSensor(int sensor, bool active) override;
  void RequestRestart(unsigned bits) override;
  void ShowOnSpot(int camera, int dwellMs) override;
  bool QueueAudio(std::span<const std::byte> packet) override;

 private:
  // Not owned: the core must outlive this object.
  CRecorderCore& core_;
};

}  // namespace recorder
