// The SURF_ entry points of the simulated display library: an overlay
// surface of the opened size in memory, split into cells, into which the
// pictures are scaled. Nothing is shown on a real screen; the surface and
// its state are read back with SURF_GetSurfaceParam.

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/boards/surfacer_abi.h"
#include "platform/boards/surfsim/bmp_file.h"
#include "platform/boards/surfsim/surface_cells.h"
#include "platform/win/paths.h"

namespace {

constexpr uint32_t kMaxSide = 4096;

// The single surface of the process. Entry points that touch it hold the mutex for their whole
// run. While open is true, pixels holds width * height * 3 bytes; a close empties it, so drawing
// must check open first.
struct Surface {
  std::mutex mutex;
  bool open = false;
  tagSURF_OPEN_PARAM param{};
  uint32_t width = 0, height = 0;
  int split = 1;
  // Stored and reported back only; the cell a picture lands in does not depend on it.
  int firstCamera = 0;
  uint32_t renders = 0;
  tagSURF_RECT screen{};
  std::vector<uint8_t> pixels;  // B, G, R, top row first
  surfsim::Bitmap bitmap;
  bool bitmapLoaded = false;
  std::array<std::string, SURF_MAX_CELLS> texts;
};

Surface& State() {
  static Surface surface;
  return surface;
}

uint8_t Clamp(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// Integer conversion with factors scaled by 256; adding 128 before the shift rounds to nearest.
// Brightness runs from 16 to 235: y = 235 with u = v = 128 gives (298 * 219 + 128) >> 8 = 255, y =
// 16 gives 0. Values outside that range are caught by Clamp.
void PutYuv(uint8_t* bgr, int y, int u, int v) {
  const int c = y - 16, d = u - 128, e = v - 128;
  bgr[0] = Clamp((298 * c + 516 * d + 128) >> 8);
  bgr[1] = Clamp((298 * c - 100 * d - 208 * e + 128) >> 8);
  bgr[2] = Clamp((298 * c + 409 * e + 128) >> 8);
}

// Scales a U Y V Y picture into a cell, nearest neighbour; `field` 0 or 1
// takes only the even or odd source rows (stretched over the cell), -1 all.
void ScaleInto(Surface& s, const tagSURF_RECT& cell, int width, int height, const uint8_t* data,
               int field) {
  const int cw = cell.right - cell.left, ch = cell.bottom - cell.top;
  // A field's share of the rows, right for odd heights too: of 5 rows, field 0 has three (0, 2, 4)
  // and field 1 has two (1, 3).
  const int rows = field < 0 ? height : (height - field + 1) / 2;
  if (cw <= 0 || ch <= 0 || rows <= 0) return;
  for (int dy = 0; dy < ch; ++dy) {
    int sy = dy * rows / ch;
    // Turns the row number within the field into one of the full picture: row 2 of field 1 is
    // source row 5.
    if (field >= 0) sy = sy * 2 + field;
    const uint8_t* row = data + size_t(sy) * width * 2;
    uint8_t* out = &s.pixels[(size_t(cell.top + dy) * s.width + cell.left) * 3];
    for (int dx = 0; dx < cw; ++dx, out += 3) {
      const int sx = dx * width / cw;
      // Two neighbouring pixels share four bytes and one U and V. Column 5 lies in the pair at
      // byte 8, and being odd takes its brightness from byte 3 of that pair.
      const uint8_t* pair = row + size_t(sx / 2) * 4;
      PutYuv(out, pair[sx % 2 ? 3 : 1], pair[0], pair[2]);
    }
  }
}

// The colour has red in its lowest byte and blue in its third, the reverse of the order in pixels:
// 0xFF0000 fills with blue. The right and bottom edges are not filled.
void Fill(Surface& s, const tagSURF_RECT& cell, uint32_t colour) {
  for (int y = cell.top; y < cell.bottom; ++y)
    for (int x = cell.left; x < cell.right; ++x) {
      uint8_t* p = &s.pixels[(size_t(y) * s.width + x) * 3];
      p[0] = static_cast<uint8_t>(colour >> 16);
      p[1] = static_cast<uint8_t>(colour >> 8);
      p[2] = static_cast<uint8_t>(colour);
    }
}

bool ValidPicture(int width, int height, const void* data) {
  // The sign tests come before the casts, so a negative size cannot pass as a large unsigned one.
  // The width must be at least 2, as pixels come in pairs.
  return data && width > 1 && height > 0 && uint32_t(width) <= kMaxSide &&
         uint32_t(height) <= kMaxSide;
}

}  // namespace

extern "C" {

int SURF_Open(const tagSURF_OPEN_PARAM* param) {
  Surface& s = State();
  std::lock_guard lock(s.mutex);
  if (!param || param->width == 0 || param->height == 0 || param->width > kMaxSide ||
      param->height > kMaxSide)
    return 0;
  // Reached only with valid sizes, so a refused open leaves an open surface as it was. Opening
  // again resets split, counter and pixels but keeps the loaded bitmap and the texts, which
  // SURF_Close clears. The size must be set before Fill, which uses it to find the rows.
  s.param = *param;
  s.width = param->width;
  s.height = param->height;
  s.pixels.assign(size_t(s.width) * s.height * 3, 0);
  s.split = 1;
  s.firstCamera = 0;
  s.renders = 0;
  s.screen = {};
  s.open = true;
  Fill(s, {0, 0, int(s.width), int(s.height)}, param->keyColour);
  return 1;
}

int SURF_Close(void) {
  Surface& s = State();
  std::lock_guard lock(s.mutex);
  const bool was = s.open;
  s.open = false;
  s.pixels.clear();
  s.pixels.shrink_to_fit();
  s.bitmap = {};
  s.bitmapLoaded = false;
  for (auto& t : s.texts) t.clear();
  return was ? 1 : 0;
}

int SURF_SetSpliteEx(int split, int firstCamera) {
  Surface& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.open || !surfsim::IsSplit(split)) return 0;
  s.split = split;
  s.firstCamera = firstCamera;
  return 1;
}

// Takes no lock of its own: the mutex is not recursive, and the called function locks it.
int SURF_SetSplite(int split) { return SURF_SetSpliteEx(split, 0); }

int SURF_Update(const tagSURF_RECT* screen) {
  Surface& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.open || !screen) return 0;
  s.screen = *screen;
  return 1;
}

int SURF_FieldRender(int position, int width, int height, const void* data, int field) {
  Surface& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.open || !ValidPicture(width, height, data) || field < -1 || field > 1) return 0;
  const tagSURF_RECT cell = surfsim::CellOf(s.split, position, int(s.width), int(s.height));
  // CellOf gives an empty rectangle for a position outside the split; a surface with fewer pixels
  // than grid columns can also yield an empty cell.
  if (cell.right <= cell.left) return 0;
  ScaleInto(s, cell, width, height, static_cast<const uint8_t*>(data), field);
  // Counts pictures drawn through here, SURF_Render's included; colour fills and bitmap draws do
  // not count.
  ++s.renders;
  return 1;
}

int SURF_Render(int position, int width, int height, const void* data) {
  return SURF_FieldRender(position, width, height, data, -1);
}

int SURF_ColorRender(int position, uint32_t colour) {
  Surface& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.open) return 0;
  const tagSURF_RECT cell = surfsim::CellOf(s.split, position, int(s.width), int(s.height));
  if (cell.right <= cell.left) return 0;
  Fill(s, cell, colour);
  return 1;
}

int SURF_BitmapRender(int position) {
  Surface& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.open || !s.bitmapLoaded) return 0;
  const tagSURF_RECT cell = surfsim::CellOf(s.split, position, int(s.width), int(s.height));
  const int cw = cell.right - cell.left, ch = cell.bottom - cell.top;
  if (cw <= 0 || ch <= 0) return 0;
  for (int dy = 0; dy < ch; ++dy)
    for (int dx = 0; dx < cw; ++dx) {
      const int sx = dx * s.bitmap.width / cw, sy = dy * s.bitmap.height / ch;
      std::memcpy(&s.pixels[(size_t(cell.top + dy) * s.width + cell.left + dx) * 3],
                  &s.bitmap.pixels[(size_t(sy) * s.bitmap.width + sx) * 3], 3);
    }
  return 1;
}

int SURF_LoadBitmap(const char* path) {
  Surface& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.open || !path) return 0;
  // Read into a local first, so that a failed load keeps the bitmap loaded before.
  surfsim::Bitmap bitmap;
  if (!surfsim::ReadBmp24(win::ToNativePath(path), &bitmap)) return 0;
  s.bitmap = std::move(bitmap);
  s.bitmapLoaded = true;
  return 1;
}

int SURF_UnloadBitmap(void) {
  Surface& s = State();
  std::lock_guard lock(s.mutex);
  const bool was = s.bitmapLoaded;
  s.bitmap = {};
  s.bitmapLoaded = false;
  return was ? 1 : 0;
}

int SURF_SetText(int position, const char* text, uint32_t) {
  Surface& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.open || position < 0 || position >= SURF_MAX_CELLS || !text) return 0;
  // Keeps at most 63 bytes, and looks no further than that for the terminator. The text is stored,
  // not drawn into the pixels.
  s.texts[position].assign(text, strnlen(text, 63));
  return 1;
}

int SURF_ClearText(int position) {
  Surface& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.open || position < 0 || position >= SURF_MAX_CELLS) return 0;
  s.texts[position].clear();
  return 1;
}

int SURF_GetSurfaceParam(tagSURF_SURFACE_INFO* info) {
  Surface& s = State();
  std::lock_guard lock(s.mutex);
  if (!info) return 0;
  *info = tagSURF_SURFACE_INFO{};
  info->open = s.open;
  // For a closed surface the caller still gets a cleared structure, along with the result 0.
  if (!s.open) return 0;
  info->width = s.width;
  info->height = s.height;
  info->split = static_cast<uint32_t>(s.split);
  info->firstCamera = static_cast<uint32_t>(s.firstCamera);
  info->renders = s.renders;
  info->bitmapLoaded = s.bitmapLoaded;
  info->screen = s.screen;
  info->param = s.param;
  // Points into the live surface, not at a copy. The lock ends with this call, and a later
  // SURF_Open or SURF_Close may free or move the memory.
  info->pixels = s.pixels.data();
  return 1;
}

#ifndef SURFSIM_WITHOUT_DEFLATE
int SURF_DeflateSrcRect(tagSURF_RECT* rect, int pixels) {
  if (!rect || pixels < 0) return 0;
  rect->left += pixels;
  rect->top += pixels;
  // Uses the left edge already moved, so a rectangle too small to shrink becomes empty instead of
  // inverted: 0 to 10 shrunk by 6 gives left 6 and right max(6, 4) = 6.
  rect->right = std::max(rect->left, rect->right - pixels);
  rect->bottom = std::max(rect->top, rect->bottom - pixels);
  return 1;
}
#endif

}  // extern "C"
