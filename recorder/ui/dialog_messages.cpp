// The main window's intake of the other programs' records and private
// messages.
#include <cstdio>
#include <string>

#include "common/records/program_records.h"
#include "platform/win/paths.h"
#include "recorder/program_check.h"
#include "recorder/recorder_messages.h"
#include "recorder/skin_text.h"
#include "recorder/ui/recorder_dlg.h"

namespace recorder {

namespace records = dvr::records;
namespace to_recorder = dvr::records::to_recorder;

namespace {

// A timer id is this base plus the camera number, so camera 5's highlight runs on 2005 and
// OnHighlightTimer subtracts the base to get the camera back. The ids from 2000 up to kMaxViews
// further on must stay free of the window's other timers.
constexpr win::UINT kTimerHighlight = 2000;  // + camera

// The length comes from the record, not from a terminating zero, so a zero byte inside the data
// stays part of the text.
std::string TextOf(const win::Message& m) {
  return std::string(reinterpret_cast<const char*>(m.data.data()), m.data.size());
}

}  // namespace

bool CRecorderDlg::FromProgramFolder(const win::Message& m) {
  return RunsFromFolder(m.senderPid, m.senderProgram, win::ProgramFolder());
}

// Every record is the network server's: from anyone else it is ignored.
win::LRESULT CRecorderDlg::OnCopyData(const win::Message& m) {
  if (!win::IsFromWindow(m, records::kServerTitle)) return 0;
  if (m.dwData == to_recorder::CDS_CLIENT_LIST) {
    if (panelStates_.SetNetClients(TextOf(m))) RefreshPanel();
  } else if (m.dwData == to_recorder::CDS_REMOTE_LOGIN) {
    const std::string text = TextOf(m);
    // Only the first comma splits the text: "user1,office" is logged as "user1", skin text 71 and
    // "office", and later commas stay in the second part. Without a comma, or with nothing before
    // it, no line is logged.
    const size_t comma = text.find(',');
    if (comma != std::string::npos && comma > 0) {
      core_.Log(4, 0, 0,
                text.substr(0, comma) + " " + GetSkinText(71) + " " + text.substr(comma + 1));
    }
  }
  // The two records handled above go on to the core as well, and the core's answer is the one
  // returned.
  return core_.OnCopyData(static_cast<uint32_t>(m.dwData), m.data);
}

// An empty optional means that the message is not one of these; 0 is an answer in its own right,
// mostly for a number out of range.
std::optional<win::LRESULT> CRecorderDlg::OnProgramMessage(const win::Message& m) {
  const int camera = static_cast<int>(m.wParam);
  // Worked out once for the cases that need an existing channel. Not every message carries a
  // camera in wParam: WM_SPLIT_CAMERA reads the same number as a split.
  const bool isCamera = camera >= 0 && camera < core_.channelCount();
  switch (m.message) {
    case records::WM_SEARCH_NOTICE:
      if (m.wParam != 0) hide();
      return 1;
    case records::WM_CHANNEL_COMMAND:
      return core_.OnChannelCommand(camera, static_cast<int>(m.lParam));
    case records::WM_LIVE_SOUND:
      return isCamera ? core_.OnLiveSoundRequest(camera, m.lParam != 0) : 0;
    case records::WM_LOGIN_PROMPT:
      LogInOut(false, false);
      return 1;
    case records::WM_SPLIT_CAMERA: {
      const int split = camera;
      const int shown = static_cast<int>(m.lParam);
      if (split < 0 || split > 32) return 0;
      // Split 0 leaves the split alone and changes the page at most. checkedSplit_ follows only a
      // split that the core accepted.
      if (split > 0 && core_.SetSplit(split, -1)) checkedSplit_ = split;
      if (shown >= 0 && shown < core_.channelCount() && core_.currentSplit() > 0) {
        // The division finds the page that holds the camera: with a split of 4, camera 9 is on
        // page 9 / 4 = 2, counted from 0. The split is asked from the core again because the line
        // above may have changed it, and the test for more than 0 keeps the division valid.
        core_.SetSplit(core_.currentSplit(), shown / core_.currentSplit());
      }
      RefreshPanel();
      return 1;
    }
    case records::WM_SELECT_CAMERA:
      if (!isCamera) return 0;
      core_.ShowCameraAlone(camera);
      return 1;
    case records::WM_DWELL_CAMERA:
      if (!isCamera || m.lParam <= 0) return 0;
      // The cap of 3600 seconds is applied before the narrowing to int, so the product is at most
      // 3,600,000 ms and cannot overflow.
      core_.SetSpotCamera(camera, static_cast<int>(std::min<win::LPARAM>(m.lParam, 3600)) * 1000);
      return 1;
    case records::WM_HIGHLIGHT_CAMERA:
      if (!isCamera || m.lParam <= 0) return 0;
      HighlightCamera(camera, static_cast<int>(std::min<win::LPARAM>(m.lParam, 3600)));
      return 1;
    case records::WM_QUICK_SEARCH:
      if (core_.engine().FindOrStartProgram(kFastSeekProgram, 1, 0)) {
        win::PostMessage("FastSeek", records::WM_QUICK_SEARCH,
                         static_cast<win::WPARAM>(core_.selectedCamera()), 0);
      }
      return 1;
    case records::WM_SAVE_LAYOUT:
      // The restart that follows a settings upload shows this split again
      // (there is no live-video overlay to stop).
      core_.RememberSplit(core_.currentSplit(), core_.layout().page());
      layoutKept_ = true;
      return 1;
    case records::WM_POPUP_CAMERA:
      // lParam packs two 16-bit numbers: 0x00020005 passes 5 and then 2.
      core_.ShowPopup(camera, static_cast<int>(m.lParam & 0xFFFF),
                      static_cast<int>((m.lParam >> 16) & 0xFFFF));
      return 1;
    case records::WM_PTZ_RELEASE:
      return core_.ptz().Release();
    case records::WM_RELOAD_CAPTURE_SETTINGS:
      return core_.ReloadCaptureOverlays();
    // The recorder's messages to itself never come from outside.
    case records::WM_CAMERA_COLOR_REQUEST:
    case records::WM_TEXT_LINK:
      return 0;
    default:
      return std::nullopt;
  }
}

// A camera without a view starts no timer, so nothing is left to switch off later.
void CRecorderDlg::HighlightCamera(int camera, int seconds) {
  channel::CChannelView* view = core_.view(camera);
  if (view == nullptr) return;
  view->SetHighlight(true);
  SetTimer(kTimerHighlight + static_cast<win::UINT>(camera), static_cast<win::UINT>(seconds) * 1000);
}

// Returns false for a timer that is not a highlight's. Otherwise the timer is killed first, so the
// highlight ends once, and the view is looked up again because it may be gone by now.
bool CRecorderDlg::OnHighlightTimer(win::UINT id) {
  if (id < kTimerHighlight || id >= kTimerHighlight + CRecorderCore::kMaxViews) return false;
  KillTimer(id);
  if (channel::CChannelView* view = core_.view(static_cast<int>(id - kTimerHighlight)))
    view->SetHighlight(false);
  return true;
}

}  // namespace recorder
