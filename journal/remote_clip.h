#pragma once
// The event viewer's hand-off at a central station: the record's site is
// looked up in the site profiles, the site's login, camera and time are left
// for the remote player in HKEY_LOCAL_MACHINE "SOFTWARE\CMS\REMOTECLIP" (all
// REG_SZ: IP, ID, PASS, CHAN from 0, YEAR ... SECOND without leading zeros),
// and "RemoteClip", an outside program, is started from the program folder
// when it is there. The record holds the site's password as the remote
// player needs it; the registry's hive files are readable by their owner
// only.

#include <filesystem>

#include "common/eventlog/log_record.h"
#include "common/gatekeep/user_info.h"
#include "journal/hand_off.h"
#include "journal/site_profiles.h"

namespace journal {

inline constexpr const char* kRemoteClipKey = "SOFTWARE\\CMS\\REMOTECLIP";

// False when the key cannot be created.
bool WriteRemoteClipRecord(const tagSITEINFO& site, int camera, const win::SYSTEMTIME& time);

// Nothing for a mask of 0, a user without the search right or a site not
// found; Started or Failed by the start of the program (the record is
// written in both cases).
HandOffResult HandOffToRemoteClip(const dvr::eventlog::tagLOGRECORD& record,
                                  const dvr::gatekeep::USERINFO& user,
                                  const std::filesystem::path& programs);

}  // namespace journal
