/*
 * Passes a record's site, camera and time to the RemoteClip program through registry values.
 * HandOffToRemoteClip checks the record and the user, looks up the site, has WriteRemoteClipRecord
 * store the values and then starts the program.
 */
#include "journal/remote_clip.h"

#include <bit>

#include "platform/win/process.h"
#include "platform/win/registry.h"

namespace journal {

using dvr::eventlog::FieldText;

bool WriteRemoteClipRecord(const tagSITEINFO& site, int camera, const win::SYSTEMTIME& time) {
  const auto key = win::RegKey::Create(win::Hive::LocalMachine, kRemoteClipKey);
  if (!key) return false;
  // The values are stored as decimal text, so the numbers go through the same SetString as the
  // names.
  const auto number = [&](const char* name, int value) { key->SetString(name, std::to_string(value)); };
  key->SetString("IP", FieldText(site.address, sizeof site.address));
  key->SetString("ID", FieldText(site.loginName, sizeof site.loginName));
  key->SetString("PASS", FieldText(site.loginPassword, sizeof site.loginPassword));
  number("CHAN", camera);
  number("YEAR", time.wYear);
  number("MONTH", time.wMonth);
  number("DAY", time.wDay);
  number("HOUR", time.wHour);
  number("MINUTE", time.wMinute);
  number("SECOND", time.wSecond);
  return true;
}

HandOffResult HandOffToRemoteClip(const dvr::eventlog::tagLOGRECORD& record,
                                  const dvr::gatekeep::USERINFO& user,
                                  const std::filesystem::path& programs) {
  // The mask must be tested before the camera is taken from it: counting the trailing zeros of 0
  // would give 32, which is no camera.
  if (record.cameraMask == 0 || user.rights[dvr::config::POS_SEARCH] != 1) return HandOffResult::Nothing;
  tagSITEINFO site{};
  if (!CSiteProfiles::FindSite(FieldText(record.site, sizeof record.site),
                               FieldText(record.siteKey, sizeof record.siteKey), &site))
    return HandOffResult::Nothing;
  // Takes the lowest camera in the mask: binary 1100 gives 2, counted from 0. The values are
  // written before the start so that the program can find them.
  WriteRemoteClipRecord(site, std::countr_zero(record.cameraMask), record.time);
  const auto started = win::StartProcess(std::vector<std::string>{(programs / "RemoteClip").string()}, programs);
  return started ? HandOffResult::Started : HandOffResult::Failed;
}

}  // namespace journal
