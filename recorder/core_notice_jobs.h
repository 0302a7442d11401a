#pragma once
// CCoreNoticeJobs: the core's side of the phone and e-mail jobs and the
// popups (INoticeJobs): the sibling programs, the mail account, snapshots,
// the address and skin texts, the cameras' kinds.
//
// User-interface thread.

#include "recorder/notice_sender.h"

namespace recorder {

class CRecorderCore;

class CCoreNoticeJobs final : public INoticeJobs {
 public:
  explicit CCoreNoticeJobs(CRecorderCore& core) : core_(core) {}

  bool FindOrStart(const SiblingProgram& program,
                   const std::vector<std::string>& arguments) override;
  std::filesystem::path ProgramPath(const SiblingProgram& program) const override;
  const dvr::config::tagMAIL_SETTINGS* MailAccount() const override;
  std::filesystem::path SaveSnapshot(int camera, long number) override;
  std::string Address() const override;
  std::string SkinText(int id) const override;
  int CameraKind(int camera) const override;

 private:
  CRecorderCore& core_;
};

}  // namespace recorder
