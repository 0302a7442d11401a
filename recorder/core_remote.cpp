/*
 * Carries remote requests to the part of the core that handles them: engine, PTZ, notices,
 * channels or spot output. It also holds two functions of the core itself, one that sends a
 * camera's colour values to the server and one that queues a channel's audio command. Audio
 * packets and channel commands share the engine's command queue and differ in their channel and
 * code.
 */
#include "recorder/core_remote.h"

#include <algorithm>
#include <cstring>

#include "recorder/recorder_core.h"
#include "recorder/recorder_messages.h"

namespace recorder {

int CCoreRemote::channelCount() const { return core_.channelCount(); }

int CCoreRemote::relayCount() const {
  // Without a system record there are no relays; a configured count of 20 is reported as 16 and a
  // negative one as 0.
  return core_.system() == nullptr ? 0 : std::clamp(core_.system()->relayCount, 0, 16);
}

// The reply leaves after the sender's call has returned.
void CCoreRemote::RequestColor(int camera) { core_.PostColorRequest(camera); }

// The values are not stored in the configuration; the intake asks for the
// reply itself. The main window hears that the camera's colour changed.
void CCoreRemote::SetColor(const dvr::records::tagCAMERA_COLOR& color) {
  core_.SetColor(static_cast<int>(color.camera), color.brightness, color.contrast,
                 color.saturation, color.hue, false);
  core_.engine().NotifyOwner(WM_COLOR_CHANGED, color.camera, 0);
}

void CCoreRemote::RunPtz(int camera, int ptzClass, int command, int action, int number) {
  core_.ptz().RunRemote(camera, ptzClass, command, action, number);
}

void CCoreRemote::SetRelay(int relay, bool on) { core_.engine().SetRelay(relay, on); }

void CCoreRemote::SetSpeakerOutput(int output, int value) {
  core_.SetHornOutput(output, value, true);
}

void CCoreRemote::NoteHeartbeat() { core_.engine().NoteHeartbeat(); }

void CCoreRemote::SetManualRecord(int camera, bool on) {
  // A camera for which the core has no channel is ignored.
  if (CCameraChannel* channel = core_.channelAt(camera)) channel->recorder().SetManualRecord(on);
}

void CCoreRemote::MuteCameraNotices(int camera, bool mute) {
  core_.notices().MuteCamera(camera, mute);
}

void CCoreRemote::ReportSensor(int sensor, bool active) {
  core_.engine().ReportSensor(sensor, active);
}

void CCoreRemote::MuteSensorNotices(int sensor, bool mute) {
  core_.notices().MuteSensor(sensor, mute);
}

void CCoreRemote::RequestRestart(unsigned bits) {
  core_.engine().PostToOwner(WM_REQUEST_RESTART, bits, 0);
}

void CCoreRemote::ShowOnSpot(int camera, int dwellMs) { core_.SetSpotCamera(camera, dwellMs); }

bool CCoreRemote::QueueAudio(std::span<const std::byte> packet) {
  // Only while the network audio mode talks (2 or 3) and something plays.
  if ((core_.engine().audioMode() & 2) == 0 || core_.engine().audio() == nullptr) return false;
  dvr::records::tagCORE_COMMAND command;
  // Channel -1 with code -1 sets a network audio packet apart from the commands of
  // OnChannelCommand, whose channel is 0 or more.
  command.channel = -1;
  command.code = -1;
  // The length is limited to the command's data field, so the copy below cannot run past it; bytes
  // beyond that are not queued.
  command.length = static_cast<uint32_t>(std::min(packet.size(), sizeof command.data));
  std::memcpy(command.data, packet.data(), command.length);
  return core_.engine().QueueCommand(command);
}

// The core's own colour replies and channel commands.
int CRecorderCore::OnCameraColorRequest(int camera) {
  if (camera < 0 || camera >= channelCount()) return 0;
  dvr::records::tagCAMERA_COLOR color;
  color.camera = static_cast<uint32_t>(camera);
  GetColor(camera, &color.brightness, &color.contrast, &color.saturation, &color.hue);
  notices().SendToServer(dvr::records::to_server::CDS_CAMERA_COLOR, win::RecordBytes(color));
  return 1;
}

int CRecorderCore::OnChannelCommand(int channel, int code) {
  if (!intake_.running() || channel < 0 || channel >= channelCount()) return 0;
  const dvr::config::tagCAMERA_CONFIG* cameras = config().GetCameraRecords();
  // A camera that is not in use, or whose audio channel is below 0, gets no command.
  if (cameras == nullptr || cameras[channel].use == 0 || cameras[channel].audioChannel < 0) return 0;
  dvr::records::tagCORE_COMMAND command;
  command.channel = channel;
  command.code = code;
  // The engine's audio channel changes only after the queue has taken the command, so a refused
  // command leaves the current channel as it was.
  if (!engine_.QueueCommand(command)) return 0;
  engine_.SetAudioChannel(channel);
  return 1;
}

}  // namespace recorder
