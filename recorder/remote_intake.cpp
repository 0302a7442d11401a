/*
 * Turns copied byte records into checked calls on the core. OnCopyData picks the record type by
 * dwData, copies the bytes into a local struct, tests the numbers in it and calls the target;
 * output records and remote commands go through their own helpers. No state is kept between
 * records except the running flag, so each one stands alone. The target is called directly, before
 * the answer is returned.
 */
#include "recorder/remote_intake.h"

#include <algorithm>
#include <cstring>

namespace recorder {

namespace to_recorder = dvr::records::to_recorder;
using dvr::records::tagCAMERA_COLOR;
using dvr::records::tagOUTPUT_COMMAND;
using dvr::records::tagPTZ_COMMAND;
using dvr::records::tagPTZ_PRESET_COMMAND;
using dvr::records::tagREMOTE_COMMAND;

namespace {

constexpr int kSensors = 32;
constexpr int kSpeakerOutputs = 16;

// The record's first sizeof(Record) bytes; false when it is shorter.
template <typename Record>
bool ReadRecord(std::span<const std::byte> data, Record* record, size_t need = sizeof(Record)) {
  // A longer record is accepted and cut to the struct. With a smaller need a shorter one passes
  // too, and the fields it does not reach stay 0.
  if (data.size() < need) return false;
  *record = {};
  std::memcpy(record, data.data(), std::min(data.size(), sizeof(Record)));
  return true;
}

}  // namespace

int CRemoteIntake::OnCopyData(uint32_t dwData, std::span<const std::byte> data) {
  if (!running_) return 0;
  switch (dwData) {
    case to_recorder::CDS_CAMERA_COLOR_REQUEST: {
      tagCAMERA_COLOR request;
      // Only the camera number is used here, so the short form of the record is enough.
      if (!ReadRecord(data, &request, dvr::records::kColorRequestBytes)) return 0;
      if (!IsCamera(static_cast<int>(request.camera))) return 0;
      target_.RequestColor(static_cast<int>(request.camera));
      return 1;
    }
    case to_recorder::CDS_SET_CAMERA_COLOR: {
      tagCAMERA_COLOR color;
      if (!ReadRecord(data, &color) || !IsCamera(static_cast<int>(color.camera))) return 0;
      target_.SetColor(color);
      // Asking for the colour after setting it sends the server the values now in force.
      target_.RequestColor(static_cast<int>(color.camera));
      return 1;
    }
    case to_recorder::CDS_PTZ: {
      tagPTZ_COMMAND p;
      // Only the upper end is checked, because RunPtz takes a negative camera as the current one.
      if (!ReadRecord(data, &p) || p.camera >= target_.channelCount()) return 0;
      target_.RunPtz(p.camera, p.ptzClass, p.command, p.action, p.number);
      return 1;
    }
    case to_recorder::CDS_PTZ_PRESET: {
      tagPTZ_PRESET_COMMAND p;
      if (!ReadRecord(data, &p) || p.camera >= target_.channelCount()) return 0;
      target_.RunPtz(p.camera, static_cast<int>(p.ptzClass), static_cast<int>(p.command),
                     static_cast<int>(p.action), static_cast<int>(p.number));
      return 1;
    }
    case to_recorder::CDS_OUTPUT:
      return OnOutput(data, dvr::records::kOutputRelay);
    case to_recorder::CDS_ALARM_OUT:
      return OnOutput(data, dvr::records::kOutputSpeaker);
    case to_recorder::CDS_CLIENT_LIST:
      // The record's content is not read; its arrival alone counts as the heartbeat.
      target_.NoteHeartbeat();
      return 1;
    case to_recorder::CDS_REMOTE_COMMAND: {
      tagREMOTE_COMMAND command;
      // Unlike the records above, which may be longer, this one must match the struct's size
      // exactly.
      if (data.size() != sizeof command || !ReadRecord(data, &command)) return 0;
      return OnRemoteCommand(command);
    }
    case to_recorder::CDS_AUDIO:
      if (data.empty() || data.size() >= to_recorder::kMaxAudioBytes) return 0;
      return target_.QueueAudio(data) ? 1 : 0;
    default:
      return 0;
  }
}

int CRemoteIntake::OnOutput(std::span<const std::byte> data, uint32_t kind) {
  tagOUTPUT_COMMAND output;
  // Both messages share one record layout, so the kind inside must agree with the message that
  // carried it.
  if (!ReadRecord(data, &output) || output.kind != kind) return 0;
  if (kind == dvr::records::kOutputRelay) {
    if (output.index >= static_cast<uint32_t>(target_.relayCount())) return 0;
    target_.SetRelay(static_cast<int>(output.index), output.value != 0);
  } else {
    if (output.index >= static_cast<uint32_t>(kSpeakerOutputs)) return 0;
    target_.SetSpeakerOutput(static_cast<int>(output.index), static_cast<int>(output.value));
  }
  return 1;
}

int CRemoteIntake::OnRemoteCommand(const tagREMOTE_COMMAND& command) {
  using namespace dvr::records;
  const int target = command.target;
  switch (command.code) {
    case kRemoteRecordOn:
    case kRemoteRecordOff: {
      if (target >= target_.channelCount()) return 0;
      const bool on = command.code == kRemoteRecordOn;
      // A negative target means every camera; one at or above the channel count was refused above.
      if (target >= 0) {
        target_.SetManualRecord(target, on);
      } else {
        for (int c = 0; c < target_.channelCount(); ++c) target_.SetManualRecord(c, on);
      }
      return 1;
    }
    case kRemoteMuteCamera:
    case kRemoteUnmuteCamera:
      if (!IsCamera(target)) return 0;
      target_.MuteCameraNotices(target, command.code == kRemoteMuteCamera);
      return 1;
    case kRemoteMuteSensor:
    case kRemoteUnmuteSensor:
      // The mask brings any number into 0..31 instead of refusing it: 33 becomes sensor 1. This
      // works because kSensors is a power of two.
      target_.MuteSensorNotices(target & (kSensors - 1), command.code == kRemoteMuteSensor);
      return 1;
    case kRemoteRelayOn:
    case kRemoteRelayOff:
      if (target < 0 || target >= target_.relayCount()) return 0;
      target_.SetRelay(target, command.code == kRemoteRelayOn);
      return 1;
    case kRemoteSensorOn:
    case kRemoteSensorOff:
      if (target < 0 || target >= kSensors) return 0;
      target_.ReportSensor(target, command.code == kRemoteSensorOn);
      return 1;
    case kRemoteRestart:
      target_.RequestRestart(static_cast<uint16_t>(command.target));
      return 1;
    case kRemoteSpot: {
      if (!IsCamera(target)) return 0;
      const uint32_t ms = command.argument;
      const bool inRange = ms >= static_cast<uint32_t>(kSpotMinMs) &&
                           ms <= static_cast<uint32_t>(kSpotMaxMs);
      // A time outside the range becomes the minimum, not the nearest limit: 45000 is kept, but
      // 90000 gives 20000.
      target_.ShowOnSpot(target, inRange ? static_cast<int>(ms) : kSpotMinMs);
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace recorder
