#pragma once
// CSurfacerBinding: the binding of the display library. All fifteen entries
// must resolve; the library is closed and freed when the binding goes.

#include <filesystem>

#include "platform/boards/board_library.h"
#include "platform/boards/surfacer_abi.h"

namespace boards {

class CSurfacerBinding {
 public:
  static constexpr const char* kLibraryName = "Surfacer.dll";

  explicit CSurfacerBinding(std::filesystem::path folder = {});
  ~CSurfacerBinding();
  CSurfacerBinding(const CSurfacerBinding&) = delete;
  CSurfacerBinding& operator=(const CSurfacerBinding&) = delete;

  // 1 when bound (at once when already bound), 0 when the library or an
  // entry point is missing; a failed bind frees the library again.
  int Bind();
  bool IsBound() const { return bound_; }

  // Binds and opens the surface; 0 when either fails.
  int Open(const tagSURF_OPEN_PARAM& param);
  // SURF_Close, then the library is freed.
  void Close();

  // 0 when unbound.
  int Update(const tagSURF_RECT& screen);
  int Render(int position, int width, int height, const void* data);
  int LoadBitmap(const char* path);
  int SetSplite(int split);
  int GetSurfaceParam(tagSURF_SURFACE_INFO* info);

 private:
  void Unbind();

  std::filesystem::path folder_;
  SharedLibrary library_;
  bool bound_ = false;
  bool open_ = false;
#define SURF_ENTRY_POINTER(name) decltype(&::name) p_##name = nullptr;
  SURF_ENTRY_POINTS(SURF_ENTRY_POINTER)
#undef SURF_ENTRY_POINTER
};

}  // namespace boards
