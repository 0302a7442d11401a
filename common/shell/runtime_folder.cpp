#include "common/shell/runtime_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/win/paths.h"

namespace shell {

void ChooseRuntimeFolderWhenUnset() {
  if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value != nullptr && *value != '\0') return;
  const std::filesystem::path folder = win::RunDirectory() / "xdg-runtime";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Qt takes the folder only when nobody but its owner may enter it.
  if (ec || ::chmod(folder.c_str(), 0700) != 0) return;
  ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

}  // namespace shell
