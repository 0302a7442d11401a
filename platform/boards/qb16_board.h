#pragma once
// CQB16Board: the binding of the live-video overlay board's library. The
// first generation is taken when present, else the second (its PAL name for
// video sort 1); every entry of the chosen generation must resolve. The
// forwarders do nothing while unbound: a setter then does nothing, a getter
// gives -1, start and stop give 0.

#include <filesystem>

#include "platform/boards/board_library.h"
#include "platform/boards/qb16board_abi.h"

namespace boards {

class CQB16Board {
 public:
  static constexpr const char* kFirstLibrary = "DVR_QB16.dll";
  static constexpr const char* kSecondLibrary = "TERVIK_QB16CH.dll";
  static constexpr const char* kSecondLibraryPal = "TERVIK_QB16CH_PAL.dll";

  // Destroys a window the library made (the owner knows the window system).
  using WindowCloser = void (*)(QB16_HANDLE window);

  explicit CQB16Board(std::filesystem::path folder = {}, WindowCloser closer = nullptr);
  ~CQB16Board();
  CQB16Board(const CQB16Board&) = delete;
  CQB16Board& operator=(const CQB16Board&) = delete;

  // Binds afresh and creates the board window; its handle, or 0 when no
  // library binds or the library refuses.
  QB16_HANDLE Create(const char* windowName, uint32_t style, const tagQB16_RECT& rect,
                     QB16_HANDLE parent, int videoSort);
  void DestroyWindow();
  QB16_HANDLE window() const { return window_; }
  bool IsBound() const { return bound_; }
  int IsFirstLibrary() const { return first_ ? 1 : 0; }
  // The file the binding loaded (empty while unbound).
  const std::filesystem::path& libraryFile() const { return file_; }

  int StartVideo();
  int StopVideo();
  void UpdateWindow();
  void SetVideoDivision(int division, int start);
  void SetBrightness(int camera, int value);
  void SetContrast(int camera, int value);
  void SetHue(int camera, int value);
  void SetSaturationU(int camera, int value);
  void SetSaturationV(int camera, int value);
  int GetBrightness(int camera) const;
  int GetContrast(int camera) const;
  int GetHue(int camera) const;
  int GetSaturationU(int camera) const;

 private:
  bool Bind(int videoSort);
  bool ResolveAll();
  void Unbind();

  std::filesystem::path folder_;
  WindowCloser closer_;
  SharedLibrary library_;
  std::filesystem::path file_;
  QB16_HANDLE window_ = nullptr;
  bool bound_ = false;
  bool first_ = false;
#define QB16_ENTRY_POINTER(name, result, params) decltype(&::name) p_##name = nullptr;
  QB16_COMMON_ENTRIES(QB16_ENTRY_POINTER)
  QB16_FIRST_ONLY_ENTRIES(QB16_ENTRY_POINTER)
#undef QB16_ENTRY_POINTER
  // The division pair under either generation's name.
  decltype(&::QB16_SetVideoDivision) p_SetDivision = nullptr;
  decltype(&::QB16_GetVideoDivision) p_GetDivision = nullptr;
};

}  // namespace boards
