/*
 * Opens a library by name and fills its table of entry pointers, the entry lists expanding into
 * one Resolve call per name.
 */
#include "platform/ptz/ptz_bindings.h"

namespace ptz {

namespace {

void ResolveAll(const boards::SharedLibrary& library, SwivelEntries& e) {
#define PTZ_RESOLVE(name) boards::Resolve(library, #name, e.name);
  SWIVEL_ENTRY_POINTS(PTZ_RESOLVE)
}

void ResolveAll(const boards::SharedLibrary& library, TiltPackEntries& e) {
  TILTPACK_ENTRY_POINTS(PTZ_RESOLVE)
#undef PTZ_RESOLVE
}

}  // namespace

template <typename Entries>
bool BoundLibrary<Entries>::Load(const char* windowsName, const std::filesystem::path& folder) {
  // Once open, a further call ignores its arguments and keeps the first library.
  if (library_.IsOpen()) return true;
  if (!library_.Open(boards::LibraryPath(windowsName, folder))) return false;
  ResolveAll(library_, entries_);
  return true;
}

// The member body lives here, so another entries type needs its own instantiation.
template class BoundLibrary<SwivelEntries>;
template class BoundLibrary<TiltPackEntries>;

}  // namespace ptz
