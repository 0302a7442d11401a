/*
 * Carries out what the text link asks for by passing it to the core, its engine or its PTZ part,
 * or to the separate playback program. Most methods forward directly; raising an event and
 * reaching the playback program take several steps. No state is kept between calls.
 */
#include "recorder/core_text_link.h"

#include <cstdint>
#include <string>
#include <system_error>

#include "common/config/user_account.h"
#include "common/records/program_records.h"
#include "platform/win/process.h"
#include "platform/win/winmsg.h"
#include "recorder/recorder_core.h"

namespace recorder {

namespace records = dvr::records;

namespace {
// A device's event goes into the log as "other" (ETC): the log has no kind
// of its own for the devices, and the sub-kind carries the event code.
constexpr int kLogOther = 7;
}  // namespace

int CCoreTextLink::channelCount() const { return core_.channelCount(); }

void CCoreTextLink::ShowCameraAlone(int camera) { core_.ShowCameraAlone(camera); }

void CCoreTextLink::RaiseTextEvent(int camera, uint32_t device, int code) {
  // The camera becomes a bit position below and the device is narrowed to int, so both are
  // range-checked first.
  if (camera < 0 || camera >= dvr::config::kMaxCameras || device > INT32_MAX) return;
  CRecorderEngine& engine = core_.engine();
  const dvr::config::tagEVENT_ACTION* action =
      engine.deviceTypes().FindAction(static_cast<int>(device), code);
  if (action == nullptr) return;
  // The action is stored in the configuration before the event that uses it is posted.
  engine.config().SetSpareAction(*action);
  events::tagALARM_EVENT event;
  event.kind = dvr::config::EK_POS;
  // One bit per camera: camera 3 gives 8.
  event.cameraMask = 1u << camera;
  event.index = code;
  event.state = 1;
  event.act = 1;
  event.time = engine.GetTimeSeconds();
  engine.dispatcher().PostEvent(event, action);
  engine.Log(kLogOther, event.cameraMask, code,
             "Device " + std::to_string(device) + " Event " + std::to_string(code));
}

void CCoreTextLink::GoToPreset(int camera, int preset) { core_.ptz().GotoPreset(preset, camera); }

void CCoreTextLink::SetRelay(int relay, bool on) { core_.engine().SetRelay(relay, on); }

// False means that no playback window was found. True says only that the text was sent, as the
// result of sending is not looked at.
bool CCoreTextLink::SendJump(std::string_view jumpText) {
  if (!win::FindWindow(records::kReplayTitle)) return false;
  win::SendOptions options;
  // Limits how long this thread can wait for the other program.
  options.timeoutMs = kJumpTimeoutMs;
  win::SendCopyData(records::kReplayTitle, records::to_replay::CDS_JUMP_TIME,
                    std::as_bytes(std::span(jumpText.data(), jumpText.size())), options);
  return true;
}

// Started from the program folder, not pinned to a processor.
void CCoreTextLink::StartReplay(const std::vector<std::string>& arguments) {
  const std::filesystem::path program = core_.engine().siblings().ProgramPath("Replay.exe");
  std::error_code ec;
  // A missing program, or an error while looking for it, ends the request without an exception.
  if (!std::filesystem::is_regular_file(program, ec)) return;
  // The program's own path goes first, ahead of the caller's arguments.
  std::vector<std::string> args{program.string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  win::StartProcess(args, program.parent_path());
}

std::optional<std::string> CCoreTextLink::SearchingUser() const {
  // No name is returned for a user without the search right.
  if (core_.config().HasRights(dvr::config::RIGHT_SEARCH, true) == 0) return std::nullopt;
  std::string name;
  core_.config().GetUserName(name);
  return name;
}

void CCoreTextLink::ShowOverlayText(int camera, uint32_t device, std::string_view text,
                                    std::span<const std::byte> data, int lines) {
  // The bytes are viewed as characters with an explicit length, so zero bytes inside do not cut
  // them short.
  core_.ShowText(camera, device, text,
                 std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), lines);
}

}  // namespace recorder
