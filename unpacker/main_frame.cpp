/*
 * Unpacks a clip package into a work folder, starts the packaged player there and cleans up once
 * that player has ended. Create runs the extraction to its end on the calling thread and sets the
 * poll timer only if a player was started. From then on OnTimer watches the process, and OnClose
 * ends the frame itself only when no player is running. Both finish in End. `player_` tells
 * whether a player is being waited for, `extracted_` whether a work folder still has to be
 * deleted.
 */
#include "unpacker/main_frame.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <cstdio>
#include <vector>

#include "common/clip/package_reader.h"
#include "common/records/program_records.h"
#include "platform/win/message_box.h"
#include "platform/win/process.h"
#include "skinctl/splash_screen_ex.h"
#include "unpacker/package_roles.h"
#include "unpacker/work_folder.h"

namespace unpacker {

namespace fs = std::filesystem;
namespace pkg = clip::package;

namespace {

void Log(const std::string& line) { std::fprintf(stderr, "Unpacker: %s\n", line.c_str()); }

}  // namespace

CMainFrame::CMainFrame(FrameOptions options)
    : CHiddenFrame(dvr::records::kUnpackerTitle), options_(std::move(options)) {
  if (!IsRegistered())
    Log(std::string("the title \"") + dvr::records::kUnpackerTitle +
        "\" is taken by another copy: this one runs without it and cannot be closed by message");
}

CMainFrame::~CMainFrame() { DeleteWorkFolder(); }

bool CMainFrame::Create(skinctl::CSplashScreenEx* splash) {
  if (splash) splash->SetText("Please Wait.");
  const bool started = ExtractAndLaunch();
  if (splash) {
    splash->SetText("Finished");
    splash->Hide();
    splash->Destroy();
  }
  if (started) SetTimer(kPlayerTimer, kPlayerPollMs);
  return started;
}

int CMainFrame::ExtractProgress(int, const void*, void*) {
  // ExtractAll blocks this thread, so pending events are run here to keep the splash painted.
  QCoreApplication::processEvents();
  return 0;
}

bool CMainFrame::ExtractAndLaunch() {
  pkg::CPackageReader reader = options_.package.empty() ? pkg::CPackageReader()
                                                        : pkg::CPackageReader(options_.package);
  const int scanned = reader.Scan(reader.GetOwnPath());
  // Ends without a message box, unlike the failures below; no work folder exists yet, so there is
  // nothing to delete either.
  if (scanned == pkg::kNoTrailer) {
    Log("no package behind " + reader.GetOwnPath().string() + ": nothing to unpack");
    return false;
  }
  if (scanned != pkg::kSuccess)
    return Refuse("the package cannot be read (code " + std::to_string(scanned) + ")");
  const std::optional<fs::path> folder = MakeWorkFolder(options_.runtimeFolder);
  if (!folder) return Refuse("no private folder can be made to unpack into");
  workFolder_ = *folder;
  // Set before ExtractAll, so that Refuse also deletes a folder that was only partly filled.
  extracted_ = true;
  const int result = reader.ExtractAll(workFolder_, ExtractProgress, nullptr);
  if (result != pkg::kSuccess)
    return Refuse("the package is damaged or holds a refused entry (code " +
                  std::to_string(result) + "): nothing was started");

  std::vector<std::string> names;
  for (int i = 0; i < reader.GetCount(); ++i) names.push_back(reader.GetEntry(i).name);
  const PackageRoles roles = FindRoles(names);
  if (roles.player.empty() || roles.video.empty())
    return Refuse("the package holds no player or no video");
  const fs::path player = workFolder_ / roles.player;
  if (::chmod(player.c_str(), 0700) != 0) return Refuse("the player cannot be made executable");
  // The video is passed by its bare name, which the player resolves against its working folder.
  player_ = win::StartProcess(std::vector<std::string>{player.string(), roles.video}, workFolder_);
  if (!player_) return Refuse("the player " + roles.player + " cannot be started");
  videoName_ = roles.video;
  Log("playing " + videoName_ + " from " + workFolder_.string());
  return true;
}

bool CMainFrame::Refuse(const std::string& why) {
  Log(why);
  // Comes before the message box, so the files are gone before the user is told. With no folder
  // made yet it does nothing.
  DeleteWorkFolder();
  win::MessageBox("The clip cannot be shown: " + why + ".", "Unpacker", win::MB_ICONSTOP);
  return false;
}

win::LRESULT CMainFrame::OnMessage(const win::Message& message) {
  if (message.message == win::WM_CLOSE || message.message == dvr::records::WM_UNPACKER_CLOSE) {
    OnClose();
    return 0;
  }
  if (message.message == win::WM_COMMAND &&
      (message.wParam & 0xFFFF) == dvr::records::kUnpackerDeleteFolderCommand) {
    DeleteWorkFolder();
    return 0;
  }
  return CHiddenFrame::OnMessage(message);
}

void CMainFrame::OnTimer(win::UINT id) {
  if (id != kPlayerTimer || !player_) return;
  // A timeout of 0 only asks whether the process has ended and doesn't hold up the thread.
  if (!win::WaitForProcess(*player_, 0)) return;
  player_.reset();
  End();
}

void CMainFrame::OnClose() {
  if (!player_) {
    End();
    return;
  }
  // Repeated close messages are logged once; the end itself comes from OnTimer.
  if (!closeAsked_) Log("closing once the player has ended");
  closeAsked_ = true;
}

void CMainFrame::DeleteWorkFolder() {
  if (!extracted_) return;
  // Cleared first, so the delete command, End and the destructor can each call this and the folder
  // is deleted at most once.
  extracted_ = false;
  if (!DeleteFolderTree(workFolder_)) Log("the folder " + workFolder_.string() + " could not be removed");
}

void CMainFrame::End() {
  KillTimer(kPlayerTimer);
  DeleteWorkFolder();
  close();
}

}  // namespace unpacker
