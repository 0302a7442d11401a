// CConfigStore: the current user account.
#include <algorithm>
#include <cstring>

#include "common/config/config_store.h"
#include "common/config/user_store.h"

namespace dvr::config {

// SetUserRecord falls back on this record when it is given none to use.
std::string CConfigStore::GetDefaultUserRecord() const {
  return UserStore::ForAllUser(GetAllUser()).DefaultUserRecord();
}

void CConfigStore::SetUserRecord(bool useGiven, std::string_view record, int cameraCount) {
  // The account is created once and then overwritten in place. It is reset before anything is
  // parsed, so nothing of the previous user remains; an empty record leaves an account that holds
  // only its defaults.
  if (!account_) account_ = std::make_unique<tagUSERACCOUNT>();
  tagUSERACCOUNT& a = *account_;
  a = tagUSERACCOUNT{};
  std::string text = useGiven ? std::string(record) : GetDefaultUserRecord();
  if (text.empty()) return;

  // For "ann,x,00010002FFFFFFFF" the commas are at 3 and 5, so the name is "ann" and the rights
  // field starts at 6. Without a comma the whole text is the name and the rights field stays
  // empty.
  size_t firstComma = text.find(',');
  CopyField(a.name, std::string_view(text).substr(0, firstComma));
  size_t secondComma = firstComma == text.npos ? text.npos : text.find(',', firstComma + 1);
  std::string_view field;
  if (secondComma != text.npos) field = std::string_view(text).substr(secondComma + 1);
  UserRights rights = ParseRights(field);
  for (int i = 0; i < kRightCount; ++i) a.rights[i] = rights.rights[i] ? 1 : 0;
  a.level = rights.level;
  // An administrator gets every camera, whatever the record's mask or cameraCount says.
  if (a.level == LEVEL_ADMIN) {
    std::fill(std::begin(a.cameraFlags), std::end(a.cameraFlags), 1);
    a.cameraMask = 0xFFFFFFFFu;
  } else if (rights.cameraMask) {
    // cameraCount limits the flags but not the mask: mask 5 with two cameras sets the flags 1 and
    // 0, and cameraMask stays 5.
    int n = std::clamp(cameraCount, 0, kMaxCameras);
    for (int i = 0; i < n; ++i) a.cameraFlags[i] = (*rights.cameraMask >> i) & 1u;
    a.cameraMask = *rights.cameraMask;
  }
}

int CConfigStore::HasRights(int bits, bool all) const {
  if (!account_) return 0;
  static constexpr struct {
    int bit;
    int position;
  } kBits[] = {{RIGHT_EXIT, POS_EXIT},       {RIGHT_SEARCH, POS_SEARCH},
               {RIGHT_SETUP, POS_SETUP},     {RIGHT_CONTROL, POS_CONTROL},
               {RIGHT_DESKTOP, POS_DESKTOP}, {RIGHT_EXPORT, POS_EXPORT}};
  // Collects the requested rights that the account holds. With all set, a requested bit outside
  // the table can never be held, so the answer is 0; with bits at 0 the answer is 1 for all and 0
  // otherwise.
  int held = 0;
  for (const auto& b : kBits)
    if ((bits & b.bit) && account_->rights[b.position]) held |= b.bit;
  return all ? held == bits : held != 0;
}

// Without an account the caller's string is left untouched.
int CConfigStore::GetUserName(std::string& name) const {
  if (!account_) return 0;
  name = account_->name;
  return static_cast<int>(name.size());
}

void CConfigStore::GetCameraFlags(int32_t* flags, int n) const {
  if (!account_ || !flags) return;
  // At most kMaxCameras entries are written; whatever the caller's array has beyond them stays as
  // it was.
  std::copy_n(account_->cameraFlags, std::clamp(n, 0, kMaxCameras), flags);
}

uint32_t CConfigStore::GetCameraMask() const { return account_ ? account_->cameraMask : 0; }

}  // namespace dvr::config
