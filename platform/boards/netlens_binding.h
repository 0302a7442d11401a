#pragma once
// CNetLensLib: the binding of the network camera library. All 41 VSAPI_
// entries must resolve, else the library is freed again and the binding
// fails; the library is freed when the binding is destroyed. A forwarder
// does nothing and gives 0 while the library is not bound.

#include <filesystem>

#include "platform/boards/board_library.h"
#include "platform/boards/netlens_abi.h"

namespace boards {

struct NetLensEntries {
#define NETLENS_ENTRY_POINTER(name) decltype(&::name) name = nullptr;
  NETLENS_ENTRY_POINTS(NETLENS_ENTRY_POINTER)
#undef NETLENS_ENTRY_POINTER
};

class CNetLensLib {
 public:
  static constexpr const char* kLibraryName = "NetLens.dll";

  explicit CNetLensLib(std::filesystem::path folder = {});
  ~CNetLensLib();
  CNetLensLib(const CNetLensLib&) = delete;
  CNetLensLib& operator=(const CNetLensLib&) = delete;

  // 1 when bound (at once when already bound), 0 when the library or an
  // entry is missing.
  int Bind();
  bool IsBound() const { return bound_; }
  // The entries while bound, else null.
  const NetLensEntries* entries() const { return bound_ ? &entries_ : nullptr; }

  int Initialize(void* context) { return bound_ ? entries_.VSAPI_Initialize(context) : 0; }
  int InitializeChannel(const tagNETLENS_CHANNEL& channel) {
    return bound_ ? entries_.VSAPI_InitializeChannel(&channel) : 0;
  }
  int StartCapture() { return bound_ ? entries_.VSAPI_StartCapture() : 0; }
  int StopCapture() { return bound_ ? entries_.VSAPI_StopCapture() : 0; }
  int Uninitialize() { return bound_ ? entries_.VSAPI_Uninitialize() : 0; }
  int GetPtzUseType(int camera) { return bound_ ? entries_.VSAPI_GetPtzUseType(camera) : 0; }

 private:
  std::filesystem::path folder_;
  SharedLibrary library_;
  NetLensEntries entries_;
  bool bound_ = false;
};

}  // namespace boards
