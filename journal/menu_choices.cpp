/*
 * Keeps two menu command ids in the user's registry, each as a DWORD named MNU_CHECK under its own
 * section key. Reads go through a range check, so the page-size and target arithmetic in
 * MenuChoices starts from ids it can handle.
 */
#include "journal/menu_choices.h"

#include <string>

#include "platform/win/registry.h"

namespace journal {

namespace {

constexpr const char* kProfileKey = "Software\\Local AppWizard-Generated Applications\\Journal";

int ReadChoice(const char* section, int low, int high, int fallback) {
  const auto key = win::RegKey::Open(win::Hive::CurrentUser, std::string(kProfileKey) + "\\" + section);
  const auto value = key ? key->GetDword("MNU_CHECK") : std::nullopt;
  // The comparison is unsigned, so a stored 0xFFFFFFFF counts as too high instead of turning into
  // -1.
  if (!value || *value < static_cast<uint32_t>(low) || *value > static_cast<uint32_t>(high)) return fallback;
  return static_cast<int>(*value);
}

bool WriteChoice(const char* section, int value) {
  const auto key = win::RegKey::Create(win::Hive::CurrentUser, std::string(kProfileKey) + "\\" + section);
  return key && key->SetDword("MNU_CHECK", static_cast<uint32_t>(value));
}

}  // namespace

MenuChoices ReadMenuChoices() {
  return {ReadChoice("MENU_ID", kRowsCommandFirst, kRowsCommandLast, kRowsCommandFirst),
          ReadChoice("MENU_POPUP", kTargetCommandEventPlayer, kTargetCommandReplay,
                     kTargetCommandEventPlayer)};
}

bool WriteMenuChoices(const MenuChoices& choices) {
  // The first result is held back so that a failure here doesn't skip the second write.
  const bool rows = WriteChoice("MENU_ID", choices.rowsCommand);
  return WriteChoice("MENU_POPUP", choices.targetCommand) && rows;
}

}  // namespace journal
