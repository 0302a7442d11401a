/*
 * Loads the display library and tracks two states: bound_ for the loaded library, open_ for a
 * surface that SURF_Open accepted. Open binds on demand, and Close undoes both in reverse order.
 */
#include "platform/boards/surfacer_binding.h"

#include <utility>

namespace boards {

CSurfacerBinding::CSurfacerBinding(std::filesystem::path folder) : folder_(std::move(folder)) {}

CSurfacerBinding::~CSurfacerBinding() { Close(); }

int CSurfacerBinding::Bind() {
  if (bound_) return 1;
  if (!library_.Open(LibraryPath(kLibraryName, folder_))) return 0;
  bool all = true;
#define SURF_RESOLVE(name) all = Resolve(library_, #name, p_##name) && all;
  SURF_ENTRY_POINTS(SURF_RESOLVE)
#undef SURF_RESOLVE
  if (!all) {
    // Some pointers may already be filled here; Unbind nulls them along with freeing the library.
    Unbind();
    return 0;
  }
  bound_ = true;
  return 1;
}

void CSurfacerBinding::Unbind() {
#define SURF_CLEAR(name) p_##name = nullptr;
  SURF_ENTRY_POINTS(SURF_CLEAR)
#undef SURF_CLEAR
  library_.Close();
  bound_ = false;
}

int CSurfacerBinding::Open(const tagSURF_OPEN_PARAM& param) {
  if (!Bind()) return 0;
  // A refused open keeps the library bound, so the next Open skips the loading.
  open_ = p_SURF_Open(&param) != 0;
  return open_ ? 1 : 0;
}

void CSurfacerBinding::Close() {
  if (!bound_) return;
  // SURF_Close is called through a pointer that Unbind nulls, so it comes first.
  if (open_) p_SURF_Close();
  open_ = false;
  Unbind();
}

int CSurfacerBinding::Update(const tagSURF_RECT& screen) {
  // Only the binding is tested, here and in the forwarders below, not open_.
  return bound_ ? p_SURF_Update(&screen) : 0;
}

int CSurfacerBinding::Render(int position, int width, int height, const void* data) {
  return bound_ ? p_SURF_Render(position, width, height, data) : 0;
}

int CSurfacerBinding::LoadBitmap(const char* path) {
  return bound_ ? p_SURF_LoadBitmap(path) : 0;
}

int CSurfacerBinding::SetSplite(int split) { return bound_ ? p_SURF_SetSplite(split) : 0; }

int CSurfacerBinding::GetSurfaceParam(tagSURF_SURFACE_INFO* info) {
  return bound_ ? p_SURF_GetSurfaceParam(info) : 0;
}

}  // namespace boards
