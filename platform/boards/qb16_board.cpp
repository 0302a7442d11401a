/*
 * Loads one of two library generations and forwards calls to it through member pointers. Create is
 * the only way to a binding: it drops the old window, binds afresh and makes the new one. The
 * forwarders test their own pointer, not bound_, so Unbind has to null them before the library
 * goes.
 */
#include "platform/boards/qb16_board.h"

#include <utility>

namespace boards {

CQB16Board::CQB16Board(std::filesystem::path folder, WindowCloser closer)
    : folder_(std::move(folder)), closer_(closer) {}

CQB16Board::~CQB16Board() {
  // The closer has to run while the library is still loaded, so this precedes Unbind.
  DestroyWindow();
  Unbind();
}

bool CQB16Board::Bind(int videoSort) {
  // Clears first_ and the pointers, so nothing of an earlier generation survives a rebind.
  Unbind();
  std::filesystem::path file = LibraryPath(kFirstLibrary, folder_);
  first_ = library_.Open(file);
  if (!first_) {
    // The second generation is tried only when the first file does not open; a first library that
    // opens but lacks an entry fails the bind. Sort 1 picks the PAL name, any other value, such as
    // 0, the plain one.
    file = LibraryPath(videoSort == 1 ? kSecondLibraryPal : kSecondLibrary, folder_);
    if (!library_.Open(file)) return false;
  }
  if (!ResolveAll()) {
    Unbind();
    return false;
  }
  file_ = std::move(file);
  bound_ = true;
  return true;
}

bool CQB16Board::ResolveAll() {
  bool all = true;
#define QB16_RESOLVE(name, result, params) all = Resolve(library_, #name, p_##name) && all;
  QB16_COMMON_ENTRIES(QB16_RESOLVE)
  if (first_) {
    QB16_FIRST_ONLY_ENTRIES(QB16_RESOLVE)
  }
#undef QB16_RESOLVE
  // The second generation exports these under its own spelling, and the lookup needs the exact
  // name. Both spellings end in the same two pointers.
  const char* set = first_ ? "QB16_SetVideoDivision" : "QB16_SetVieoDivision";
  const char* get = first_ ? "QB16_GetVideoDivision" : "QB16_GetVieoDivision";
  all = Resolve(library_, set, p_SetDivision) && all;
  all = Resolve(library_, get, p_GetDivision) && all;
  return all;
}

void CQB16Board::Unbind() {
#define QB16_CLEAR(name, result, params) p_##name = nullptr;
  QB16_COMMON_ENTRIES(QB16_CLEAR)
  QB16_FIRST_ONLY_ENTRIES(QB16_CLEAR)
#undef QB16_CLEAR
  p_SetDivision = nullptr;
  p_GetDivision = nullptr;
  library_.Close();
  file_.clear();
  bound_ = false;
  first_ = false;
}

QB16_HANDLE CQB16Board::Create(const char* windowName, uint32_t style, const tagQB16_RECT& rect,
                               QB16_HANDLE parent, int videoSort) {
  // The window belongs to the library about to be freed.
  DestroyWindow();
  if (!Bind(videoSort)) return nullptr;
  // A refusal leaves the library bound with window_ null, so the other forwarders still reach it.
  window_ = p_QB16_CreateWindow(windowName, style, &rect, parent, videoSort);
  return window_;
}

void CQB16Board::DestroyWindow() {
  if (!window_) return;
  // Without a closer the handle is merely forgotten.
  if (closer_) closer_(window_);
  window_ = nullptr;
}

int CQB16Board::StartVideo() { return p_QB16_StartVideo ? p_QB16_StartVideo() : 0; }
int CQB16Board::StopVideo() { return p_QB16_StopVideo ? p_QB16_StopVideo() : 0; }

void CQB16Board::UpdateWindow() {
  if (p_QB16_UpdateWindow) p_QB16_UpdateWindow(window_);
}

void CQB16Board::SetVideoDivision(int division, int start) {
  if (p_SetDivision) p_SetDivision(division, start);
}

void CQB16Board::SetBrightness(int camera, int value) {
  if (p_QB16_SetBrightness) p_QB16_SetBrightness(camera, value);
}
void CQB16Board::SetContrast(int camera, int value) {
  if (p_QB16_SetContrast) p_QB16_SetContrast(camera, value);
}
void CQB16Board::SetHue(int camera, int value) {
  if (p_QB16_SetHue) p_QB16_SetHue(camera, value);
}
void CQB16Board::SetSaturationU(int camera, int value) {
  if (p_QB16_SetSaturation_U) p_QB16_SetSaturation_U(camera, value);
}
void CQB16Board::SetSaturationV(int camera, int value) {
  if (p_QB16_SetSaturation_V) p_QB16_SetSaturation_V(camera, value);
}

int CQB16Board::GetBrightness(int camera) const {
  return p_QB16_GetBrightness ? p_QB16_GetBrightness(camera) : -1;
}
int CQB16Board::GetContrast(int camera) const {
  return p_QB16_GetContrast ? p_QB16_GetContrast(camera) : -1;
}
int CQB16Board::GetHue(int camera) const { return p_QB16_GetHue ? p_QB16_GetHue(camera) : -1; }
int CQB16Board::GetSaturationU(int camera) const {
  return p_QB16_GetSaturation_U ? p_QB16_GetSaturation_U(camera) : -1;
}

}  // namespace boards
