/*
 * Loads each protocol library into a struct that has one typed function pointer per entry point.
 * The entry-point list macro is expanded twice, first to declare the pointers and then to resolve
 * them by name, so both follow the same list.
 */
#pragma once
// The two protocol libraries as the tests load them: by name from the
// program folder, every entry resolved.

#include <gtest/gtest.h>

#include "platform/boards/board_library.h"
#include "platform/ptz/swivel_abi.h"
#include "platform/ptz/tiltpack_abi.h"

namespace ptz::testing {

struct SwivelLibrary {
  boards::SharedLibrary library;
#define PTZ_POINTER(name) decltype(&::name) name = nullptr;
  SWIVEL_ENTRY_POINTS(PTZ_POINTER)
#undef PTZ_POINTER
  bool Load() {
    if (!library.Open(boards::LibraryPath("Swivel.dll"))) return false;
    bool all = true;
// The call stands before && so that a missing entry does not keep the later ones from being
// resolved.
#define PTZ_RESOLVE(name) all = boards::Resolve(library, #name, name) && all;
    SWIVEL_ENTRY_POINTS(PTZ_RESOLVE)
#undef PTZ_RESOLVE
    return all;
  }
};

struct TiltPackLibrary {
  boards::SharedLibrary library;
#define PTZ_POINTER(name) decltype(&::name) name = nullptr;
  TILTPACK_ENTRY_POINTS(PTZ_POINTER)
#undef PTZ_POINTER
  bool Load() {
    if (!library.Open(boards::LibraryPath("TiltPack.dll"))) return false;
    bool all = true;
#define PTZ_RESOLVE(name) all = boards::Resolve(library, #name, name) && all;
    TILTPACK_ENTRY_POINTS(PTZ_RESOLVE)
#undef PTZ_RESOLVE
    return all;
  }
};

}  // namespace ptz::testing
