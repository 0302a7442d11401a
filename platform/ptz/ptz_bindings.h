#pragma once
// The bindings of the two PTZ protocol libraries (library dvr_ptz_binding),
// each loaded by name once and kept until destroyed. Every entry is resolved
// at loading; an entry a library lacks stays null and its user skips it.

#include <filesystem>

#include "platform/boards/board_library.h"
#include "platform/ptz/swivel_abi.h"
#include "platform/ptz/tiltpack_abi.h"

namespace ptz {

struct SwivelEntries {
#define PTZ_ENTRY_POINTER(name) decltype(&::name) name = nullptr;
  SWIVEL_ENTRY_POINTS(PTZ_ENTRY_POINTER)
};

struct TiltPackEntries {
  TILTPACK_ENTRY_POINTS(PTZ_ENTRY_POINTER)
#undef PTZ_ENTRY_POINTER
};

// One library and its entries; Load gives true once the file is loaded.
template <typename Entries>
class BoundLibrary {
 public:
  bool Load(const char* windowsName, const std::filesystem::path& folder);
  bool IsLoaded() const { return library_.IsOpen(); }
  const Entries& entries() const { return entries_; }

 private:
  boards::SharedLibrary library_;
  Entries entries_;
};

using SwivelLibrary = BoundLibrary<SwivelEntries>;
using TiltPackLibrary = BoundLibrary<TiltPackEntries>;

}  // namespace ptz
