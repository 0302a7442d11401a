/*
 * Answers the notice sender's requests by passing them to the core, its engine and its
 * configuration, and works out itself only whether a camera counts as a network or a board camera.
 */
#include "recorder/core_notice_jobs.h"

#include "recorder/recorder_core.h"

namespace recorder {

bool CCoreNoticeJobs::FindOrStart(const SiblingProgram& program,
                                  const std::vector<std::string>& arguments) {
  return core_.engine().siblings().FindOrStartProgram(program, 1, 0, arguments);
}

std::filesystem::path CCoreNoticeJobs::ProgramPath(const SiblingProgram& program) const {
  return core_.engine().siblings().ProgramPath(program.executable);
}

const dvr::config::tagMAIL_SETTINGS* CCoreNoticeJobs::MailAccount() const {
  return core_.config().GetMailSettings();
}

std::filesystem::path CCoreNoticeJobs::SaveSnapshot(int camera, long number) {
  return core_.SaveSnapshot(camera, number);
}

std::string CCoreNoticeJobs::Address() const { return core_.engine().localAddress(); }

std::string CCoreNoticeJobs::SkinText(int id) const { return core_.GetSkinText(id); }

// Gives -1 for a camera out of range, 0 for one with a nonzero type while hybrid cameras are in
// use, and 1 otherwise, also when its record is missing.
int CCoreNoticeJobs::CameraKind(int camera) const {
  if (camera < 0 || camera >= core_.channelCount()) return -1;
  const dvr::config::tagCAMERA_CONFIG* record = core_.config().GetCameraRecord(camera);
  return core_.config().HasHybridCameras() && record != nullptr && record->type != 0 ? 0 : 1;
}

}  // namespace recorder
