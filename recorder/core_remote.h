#pragma once
// CCoreRemote: the core's operations behind the network server's records
// (IRemoteTarget). What has no part in this recorder yet (the PTZ binding,
// the sensor poller) is taken and left without effect.
//
// User-interface thread.

#include <span>

#include "recorder/remote_intake.h"

namespace recorder {

class CRecorderCore;

class CCoreRemote final : public IRemoteTarget {
 public:
  explicit CCoreRemote(CRecorderCore& core) : core_(core) {}

  int channelCount() const override;
  int relayCount() const override;
  void RequestColor(int camera) override;
  void SetColor(const dvr::records::tagCAMERA_COLOR& color) override;
  void RunPtz(int, int, int, int, int) override {}
  void SetRelay(int relay, bool on) override;
  void SetSpeakerOutput(int output, int value) override;
  void NoteHeartbeat() override;
  void SetManualRecord(int camera, bool on) override;
  void MuteCameraNotices(int camera, bool mute) override;
  void MuteSensorNotices(int sensor, bool mute) override;
  void ReportSensor(int, bool) override {}
  void RequestRestart(unsigned bits) override;
  void ShowOnSpot(int camera, int dwellMs) override;
  bool QueueAudio(std::span<const std::byte> packet) override;

 private:
  CRecorderCore& core_;
};

}  // namespace recorder
