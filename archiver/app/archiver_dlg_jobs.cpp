// The main window's jobs: the manual start, the scheduled and debug starts,
// the stop, the end of each, and the CD burn of what a manual job made.
#include <QMetaObject>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "archiver/app/archiver_dlg.h"
#include "archiver/app/login_panel.h"
#include "archiver/app/tree_selection.h"
#include "archiver/backup_settings.h"
#include "archiver/fast_job.h"
#include "archiver/job_texts.h"
#include "archiver/precise_job.h"
#include "archiver/schedule_check.h"
#include "archiver/scheduled_database_job.h"
#include "archiver/scheduled_volume_job.h"
#include "common/discbinding/disc_writer_library.h"
#include "common/gatekeep/dialog/gatekeep_dialog.h"
#include "common/gatekeep/gatekeep_login.h"
#include "common/records/backup_state.h"
#include "platform/facekit/facekit.h"
#include "platform/facekit/skin_access.h"
#include "platform/win/message_box.h"
#include "platform/win/systime.h"

namespace archiver {
namespace {

enum SkinText : int {
  kTextManualEnd = 6, kTextScheduledEnd = 9, kTextLimitTooSmall = 29,
  kTextStopping = 33, kTextStopped = 34, kTextNoBackupRight = 36,
};

// Handed to the jobs as a function, so each call gives the time of that moment, not of the job's
// start.
std::string Stamp() { return CBackupSettings::FormatStamp(win::GetLocalTime()); }

}  // namespace

// Runs on the window's thread, right before the caller sets worker_. The join comes first because
// assigning to a joinable std::thread terminates the program. running_ is set before the thread
// exists, so a second start or an exit already sees the job. Whoever calls this must make sure
// EndJob follows, or the controls stay disabled and the program cannot be left.
void CArchiverDlg::BeginJob(const std::string& first) {
  if (worker_.joinable()) worker_.join();
  running_ = true;
  SetState(dvr::records::kBackupWorking);
  EnableControls(false);
  AddRow(3, first, JobText(kTextBackupStarted));
}

// Undoes BeginJob. OnManualEnd has already joined the worker, while OnScheduledEnd leaves the join
// to this call; joinable covers both.
void CArchiverDlg::EndJob() {
  if (worker_.joinable()) worker_.join();
  running_ = false;
  SetState(dvr::records::kBackupIdle);
  EnableControls(true);
}

// A cancelled login leaves without a word, while a missing right gives both a message and a row.
// The record is zeroed first, so fields the login does not fill hold no chance values.
bool CArchiverDlg::LoggedInToBackUp() {
  dvr::gatekeep::USERINFO user{};
  const int result = options_.login ? options_.login(&user) : RunGatekeeper(&user);
  if (result == dvr::gatekeep::kLoginCancelled) return false;
  if (!dvr::gatekeep::MayBackUp(user)) {
    win::MessageBox(facekit::GetSkinText(kTextNoBackupRight), "Backup", win::MB_OK);
    AddRow(0, facekit::GetSkinText(kTextNoBackupRight));
    return false;
  }
  return true;
}

int CArchiverDlg::RunGatekeeper(dvr::gatekeep::USERINFO* user) {
  dvr::gatekeep::CGatekeepEx login(this);
  // The rectangles follow the window's present place, so they are worked out for each login. If
  // there are none, the gatekeeper's dialog runs without the skin's picture.
  const auto panel = LoginPanelRects(frameGeometry());
  return panel ? login.DoModal(facekit::GetLoginBitmap(), *panel, user) : login.DoModal(user);
}

void CArchiverDlg::OnStart() {
  if (running_ || !LoggedInToBackUp()) return;
  // Blanks go first, then the text is cut to 255 bytes of UTF-8, then one closing backslash is
  // dropped: "D:\Kopie\" becomes "D:\Kopie". A lone backslash ends up empty and is refused below.
  std::string target = target_.text().trimmed().toStdString().substr(0, 255);
  if (!target.empty() && target.back() == '\\') target.pop_back();
  if (target.empty()) {
    AddRow(0, "No target folder");
    return;
  }
  // OnStop raises these flags even when no job runs, and they stay up until a start clears them; a
  // new job would otherwise meet an old stop.
  manager_->stop = 0;
  manualEngine_->ClearStop();
  if (fastMode_) StartFastJob(target);
  else StartPreciseJob(target);
}

void CArchiverDlg::StartFastJob(const std::string& target) {
  FastJobInput input;
  input.target = target;
  const TickedVolumes ticked = TickedVolumeFiles(tree_->model());
  input.volumes = ticked.volumes;
  input.dayCount = ticked.dayCount;
  if (limitOption_) input.limitMB = uint64_t(std::max(0, limit_.text().toInt()));
  // Tested before BeginJob, so a refusal has no state or controls to put back.
  if (input.volumes.empty()) {
    AddRow(0, "No volume file ticked");
    return;
  }
  BeginJob(JobText(kTextManualStarted));
  const bool burn = button(kIdBurnCheck).isChecked();
  // The input and the CD tick are copied into the thread, so the job reads no widget.
  worker_ = std::thread([this, input, burn] {
    const FastJobResult r = RunFastJob(input, *manager_, Stamp);
    std::vector<std::string> folders = burn && r.result > 0 ? r.burnFolders : std::vector<std::string>{};
    // Posted and not called directly, because OnManualEnd joins this very thread.
    QMetaObject::invokeMethod(
        this,
        [this, r, folders = std::move(folders)] { OnManualEnd(r.result, r.madeFolders.size(), r.limitTooSmall, folders); },
        Qt::QueuedConnection);
  });
}

void CArchiverDlg::StartPreciseJob(const std::string& target) {
  PreciseJobInput input;
  input.target = target;
  input.minutes = TickedMinutes(tree_->model());
  // The edit's megabytes become kilobytes by a factor of 1000, so 640 gives 640000. The product is
  // formed in 64 bits and capped: 5000000 would give 5000000000 and is held at 4294967295, the
  // most the 32-bit field can take.
  if (limitOption_)
    input.limitKB = uint32_t(std::min<int64_t>(int64_t(std::max(0, limit_.text().toInt())) * 1000, UINT32_MAX));
  if (input.minutes.empty()) {
    AddRow(0, "No minute ticked");
    return;
  }
  BeginJob(JobText(kTextManualStarted));
  const bool burn = button(kIdBurnCheck).isChecked();
  worker_ = std::thread([this, input, burn] {
    const PreciseJobResult r = RunPreciseJob(input, *manualEngine_, Stamp,
                                             [this](int kind, const std::string& text) {
      // A row of kind 3 carries the started text as its second part, like the row BeginJob adds;
      // the other kinds get an empty one.
      PostRow(kind, text, kind == 3 ? JobText(kTextBackupStarted) : std::string());
    });
    // Here a result of exactly 1 is needed before folders go to the CD, while the fast job accepts
    // any result above 0.
    std::vector<std::string> folders = burn && r.result == 1 ? r.folders : std::vector<std::string>{};
    QMetaObject::invokeMethod(
        this, [this, r, folders = std::move(folders)] { OnManualEnd(r.result, r.folders.size(), false, folders); },
        Qt::QueuedConnection);
  });
}

// The order matters: the worker is joined and its last waiting progress shown before the closing
// row, so that row comes last. A limit that was too small is told in place of the rows for a full
// target or a failed copy. The burn waits until EndJob has released the controls, so the disc
// writer is not part of the job.
void CArchiverDlg::OnManualEnd(int result, size_t folders, bool limitTooSmall, std::vector<std::string> burn) {
  if (worker_.joinable()) worker_.join();
  ShowUnshownProgress();
  if (limitTooSmall) win::MessageBox(facekit::GetSkinText(kTextLimitTooSmall), "Backup", win::MB_OK);
  else if (result == kVolumesTargetFull) AddRow(0, JobText(kTextNoSpace));
  else if (result == kVolumesFailed) AddRow(0, JobText(kTextVolumeCopyError));
  std::fprintf(stderr, "Archiver: manual backup ended (%d), %zu folder(s)\n", result, folders);
  AddRow(0, facekit::GetSkinText(kTextManualEnd));
  EndJob();
  if (!burn.empty()) BurnFolders(burn);
}

void CArchiverDlg::OnScheduleCheck(const std::vector<tagBACKUP_SCHEDULE>& schedule, std::time_t now) {
  // A negative index means that nothing is due. The last start goes in by pointer and is not set
  // here; OnDebugRoutine, which skips this check, sets it itself.
  const int due = DueScheduleEntry(schedule, now, &lastScheduledStart_, running_);
  if (due < 0) return;
  const tagBACKUP_SCHEDULE& entry = schedule[size_t(due)];
  StartScheduledJob(entry, entry.method == kMethodDatabase);
}

void CArchiverDlg::OnDebugRoutine() {
  // The first entry at once, whatever its day and time; only a running job
  // keeps it back (two jobs would share the engines).
  if (running_) return;
  CBackupSettings settings;
  settings.Clear();
  settings.Load();
  if (settings.schedule().empty()) return;
  lastScheduledStart_ = std::time(nullptr);
  // The kind of job follows the precise button here, not the entry's method as in OnScheduleCheck.
  StartScheduledJob(settings.schedule().front(), button(kIdPrecise).isChecked());
}

void CArchiverDlg::StartScheduledJob(const tagBACKUP_SCHEDULE& entry, bool databaseJob) {
  BeginJob(JobText(databaseJob ? kTextScheduledStarted : kTextVolumeJobStarted));
  // Cleared before the thread starts and on the same thread as OnStop, so a later press of Stop
  // cannot be wiped out.
  scheduleEngine_->ClearStop();
  manager_->stop = 0;
  // The entry is copied because the caller's schedule is gone once its call returns; mutable lets
  // the job work on that copy. The settings are loaded anew on this thread for the same
  // independence.
  worker_ = std::thread([this, job = entry, databaseJob]() mutable {
    CBackupSettings settings;
    settings.Load();
    ScheduledJobHooks hooks;
    hooks.row = [this](int kind, const std::string& first, const std::string& second) {
      PostRow(kind, first, second);
    };
    const int result = databaseJob ? RunScheduledDatabaseJob(job, settings, *scheduleEngine_, hooks)
                                   : RunScheduledVolumeJob(job, settings, *manager_, hooks);
    QMetaObject::invokeMethod(this, [this, result] { OnScheduledEnd(result); }, Qt::QueuedConnection);
  });
}

void CArchiverDlg::OnScheduledEnd(int result) {
  std::fprintf(stderr, "Archiver: scheduled backup ended (%d)\n", result);
  ShowUnshownProgress();
  AddRow(0, facekit::GetSkinText(kTextScheduledEnd));
  EndJob();
  CBackupSettings settings;
  settings.Load();
  if (settings.AfterBackupShowUp()) shell::BringToFront(this);
}

// This only asks; the job ends in its own time and reports through its usual end. All three flags
// are raised, so it does not matter which kind of job is running.
void CArchiverDlg::OnStop() {
  if (running_) AddRow(0, facekit::GetSkinText(kTextStopping) + "." + facekit::GetSkinText(kTextStopped));
  manager_->stop = 1;
  manualEngine_->RequestStop();
  scheduleEngine_->RequestStop();
}

// Makes the callbacks one engine calls while it copies. The engine is captured by reference, which
// holds because the dialog owns it and joins the worker before its members go.
BackupNotices CArchiverDlg::NoticesOf(CBackupEngine& engine) {
  BackupNotices notices;
  notices.status = [this](int code) {
    QMetaObject::invokeMethod(this, [this, code] { OnJobStatus(code); }, Qt::QueuedConnection);
  };
  // On the copying thread: every new minute goes to the window, the frames
  // within a minute only while no update waits there; the last frame of a
  // minute that had to wait goes with the next minute or the job's end.
  auto lastPosted = std::make_shared<std::optional<SYSTEMTIME>>();
  notices.progress = [this, &engine, lastPosted](int camera, int) {
    const SYSTEMTIME saved = engine.lastSaved();
    const bool newMinute = !*lastPosted || CBackupSettings::IsOtherMinute(**lastPosted, saved);
    const std::lock_guard<std::mutex> lock(progressMutex_);
    // If the window is busy through frames at 10:00:01, 10:00:02, 10:00:59 and 10:01:00, the first
    // is posted, the next two replace each other in unshownProgress_, and the last posts 10:00:59
    // and then itself. The exchange stands first, so the flag is also set when a new minute forces
    // the post.
    if (!progressPending_.exchange(true) || newMinute) {
      // A new minute closes the row of the minute before with its last frame.
      if (newMinute && unshownProgress_) {
        const SYSTEMTIME last = unshownProgress_->first;
        const int lastCamera = unshownProgress_->second;
        QMetaObject::invokeMethod(this, [this, last, lastCamera] { OnJobProgress(last, lastCamera); },
                                  Qt::QueuedConnection);
      }
      *lastPosted = saved;
      // A frame of the same minute still waiting here is older than the one now posted, so it is
      // dropped.
      unshownProgress_.reset();
      QMetaObject::invokeMethod(this, [this, saved, camera] { OnJobProgress(saved, camera); }, Qt::QueuedConnection);
    } else {
      unshownProgress_.emplace(saved, camera);
    }
  };
  return notices;
}

void CArchiverDlg::OnJobStatus(int code) {
  // Zero means the skin has no text for the code; a code that also is not the one below passes
  // without a row.
  if (const int text = StatusCodeText(code)) AddRow(0, facekit::GetSkinText(text));
  else if (code == kStatusFrameTooLarge) AddRow(0, "A frame too large to copy was left out");
}

void CArchiverDlg::ShowUnshownProgress() {
  // The frame is taken out under the lock and shown after it is released, so the copying thread
  // never waits for the list. The swap also empties the store, so the next job does not show it
  // again.
  std::optional<std::pair<SYSTEMTIME, int>> last;
  {
    const std::lock_guard<std::mutex> lock(progressMutex_);
    last.swap(unshownProgress_);
  }
  if (last) OnJobProgress(last->first, last->second);
}

void CArchiverDlg::OnJobProgress(const SYSTEMTIME& saved, int camera) {
  // Cleared before the row is added, so the copying thread may queue its next update from here on.
  progressPending_ = false;
  const JobRow row = progress_.Next(saved, camera);
  AddRow(row.kind, row.first, row.second);
}

void CArchiverDlg::BurnFolders(const std::vector<std::string>& folders) {
  if (options_.burn) {
    options_.burn(folders);
    return;
  }
  dvr::DiscWriterLibrary writer;
  if (folders.empty() || writer.IsWindowsXP() == 0) return;
  std::vector<tag_BURN_FILE> list;
  for (const std::string& folder : folders) {
    tag_BURN_FILE entry{};
    // A path as long as the array is refused too, since the closing zero needs a byte. The other
    // folders are still burned.
    if (folder.size() >= sizeof entry.path) {
      AddRow(0, "Path too long for the CD: " + folder);
      continue;
    }
    std::memcpy(entry.path, folder.c_str(), folder.size() + 1);
    list.push_back(entry);
  }
  if (list.empty()) return;
  writer.Init(this);
  // The writer gets a plain pointer into list, which stays alive and unchanged until after Uninit.
  writer.SetBurnFileList(list.data(), int(list.size()));
  writer.Show();
  writer.Uninit();
}

}  // namespace archiver
