/*
 * Loads the camera library and fills the entry table the forwarders call through.
 */
#include "platform/boards/netlens_binding.h"

#include <utility>

namespace boards {

CNetLensLib::CNetLensLib(std::filesystem::path folder) : folder_(std::move(folder)) {}

CNetLensLib::~CNetLensLib() = default;

int CNetLensLib::Bind() {
  if (bound_) return 1;
  if (!library_.Open(LibraryPath(kLibraryName, folder_))) return 0;
  bool all = true;
// Resolve stands left of && so that the remaining names are still looked up after one fails.
#define NETLENS_RESOLVE(name) all = Resolve(library_, #name, entries_.name) && all;
  NETLENS_ENTRY_POINTS(NETLENS_RESOLVE)
#undef NETLENS_RESOLVE
  if (!all) {
    entries_ = {};
    library_.Close();
    return 0;
  }
  bound_ = true;
  return 1;
}

}  // namespace boards
