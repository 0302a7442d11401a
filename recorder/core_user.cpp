// The core's current user: the account, the camera rights on screen and the
// desktop lock.
#include "common/config/user_account.h"
#include "common/config/user_store.h"
#include "recorder/recorder_core.h"

namespace recorder {

// A logout, or a login with an empty record, installs the default user, so the store is given a
// user record either way.
void CRecorderCore::SetUser(bool logIn, std::string_view record, bool apply) {
  dvr::config::CConfigStore& store = config();
  const std::string given =
      logIn && !record.empty()
          ? std::string(record)
          : dvr::config::UserStore::ForRecorder(store.GetAllUser()).DefaultUserRecord();
  store.SetUserRecord(true, given, channelCount());
  if (apply) {
    ApplyCameraRights();
    // Set anew for each applied user: the keys are locked exactly when the desktop right is
    // missing.
    LockSystemKeys(store.HasRights(dvr::config::RIGHT_DESKTOP, true) == 0);
    update();
  }
  if (!logIn) engine_.ForgetUserActivity();
}

void CRecorderCore::ApplyCameraRights() {
  const uint32_t mask = config().GetCameraMask();
  for (int camera = 0; camera < channels_.channelCount(); ++camera) {
    // Bit n stands for camera n: mask 5 leaves cameras 0 and 2 visible and marks camera 1 as
    // having no right.
    if (channel::CChannelView* v = view(camera)) v->SetNoRight(((mask >> camera) & 1u) == 0);
  }
}

void CRecorderCore::LockSystemKeys(bool on) { systemKeys_.SetOn(on); }

}  // namespace recorder
