/*
 * Passes on the platform layer's program folder and enters it, reporting a failed change instead
 * of throwing.
 */
#include "common/module_folder.h"

#include <system_error>

#include "platform/win/paths.h"

namespace dvr {

std::filesystem::path GetModuleFolder() { return win::ProgramFolder(); }

bool SetCurrentDirToModule() {
  std::error_code error;
  std::filesystem::current_path(GetModuleFolder(), error);
  return !error;
}

}  // namespace dvr
