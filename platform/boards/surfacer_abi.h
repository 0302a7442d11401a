/* The display library ("Surfacer.dll", here Surfacer.so): an overlay surface
 * split into cells, into which the live pictures are rendered; the screen
 * areas painted with the key colour show it. Plain C. */
#ifndef PLATFORM_BOARDS_SURFACER_ABI_H
#define PLATFORM_BOARDS_SURFACER_ABI_H

#include <stdint.h>

#include "platform/boards/board_export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SURF_KEY_COLOUR 0x100010u /* RGB(16, 0, 16) as 0x00BBGGRR */
#define SURF_MAX_CELLS 33

/* What SURF_Open is given (64 bytes). The window is the handle of the
 * window the surface shows in (an X11 window id fits 32 bits). */
typedef struct tagSURF_OPEN_PARAM {
  uint32_t reserved0;
  uint32_t surfaceMode; /* 3, or 0 for display mode 3 */
  uint32_t window;
  uint32_t reserved12;
  uint32_t one;        /* 1 */
  uint32_t keyColour;  /* SURF_KEY_COLOUR */
  uint32_t width;      /* 720 */
  uint32_t height;     /* 576 PAL, 480 NTSC */
  uint32_t reserved32;
  uint32_t splitCount; /* 33 in a 32-channel system, else 16 */
  uint32_t colour;     /* 0xFF0000 */
  uint32_t interUpdate; /* OVR_INTER_UPDATE */
  uint32_t reserved48[4];
} tagSURF_OPEN_PARAM;

typedef struct tagSURF_RECT {
  int32_t left, top, right, bottom;
} tagSURF_RECT;

/* The surface as SURF_GetSurfaceParam reports it. The pixels are 24-bit
 * (B, G, R), top row first, `width` x `height`; valid until SURF_Close. */
typedef struct tagSURF_SURFACE_INFO {
  uint32_t open;
  uint32_t width, height;
  uint32_t split;
  uint32_t firstCamera;
  uint32_t renders;      /* pictures rendered since SURF_Open */
  uint32_t bitmapLoaded; /* a bitmap was loaded by SURF_LoadBitmap */
  tagSURF_RECT screen;   /* the last SURF_Update */
  tagSURF_OPEN_PARAM param; /* as SURF_Open was given it */
  const uint8_t* pixels;
} tagSURF_SURFACE_INFO;

/* X(name): every entry point must resolve for the binding to succeed. */
#define SURF_ENTRY_POINTS(X) \
  X(SURF_Open)               \
  X(SURF_Close)              \
  X(SURF_SetSplite)          \
  X(SURF_SetSpliteEx)        \
  X(SURF_Update)             \
  X(SURF_Render)             \
  X(SURF_FieldRender)        \
  X(SURF_ColorRender)        \
  X(SURF_BitmapRender)       \
  X(SURF_LoadBitmap)         \
  X(SURF_UnloadBitmap)       \
  X(SURF_SetText)            \
  X(SURF_ClearText)          \
  X(SURF_GetSurfaceParam)    \
  X(SURF_DeflateSrcRect)

/* Non-zero is success. */
BOARD_API int SURF_Open(const tagSURF_OPEN_PARAM* param);
BOARD_API int SURF_Close(void);
/* The split: 1, 4, 6, 9, 10, 16 or 33 cells laid as even grids. */
BOARD_API int SURF_SetSplite(int split);
BOARD_API int SURF_SetSpliteEx(int split, int firstCamera);
/* Where the surface shows on the screen. */
BOARD_API int SURF_Update(const tagSURF_RECT* screen);
/* A picture of 2 bytes a pixel (U Y V Y, top row first) scaled into the
 * cell of a layout position. */
BOARD_API int SURF_Render(int position, int width, int height, const void* data);
/* One field (0 even rows, 1 odd rows) of such a picture. */
BOARD_API int SURF_FieldRender(int position, int width, int height, const void* data, int field);
/* Fills a cell with a colour (0x00BBGGRR). */
BOARD_API int SURF_ColorRender(int position, uint32_t colour);
/* Draws the loaded bitmap into a cell. */
BOARD_API int SURF_BitmapRender(int position);
/* Loads a 24-bit BMP file; 0 when it cannot be read. */
BOARD_API int SURF_LoadBitmap(const char* path);
BOARD_API int SURF_UnloadBitmap(void);
/* A text line kept for a cell (at most 63 bytes). */
BOARD_API int SURF_SetText(int position, const char* text, uint32_t colour);
BOARD_API int SURF_ClearText(int position);
BOARD_API int SURF_GetSurfaceParam(tagSURF_SURFACE_INFO* info);
/* Shrinks a rectangle by `pixels` on every side (not below empty). */
BOARD_API int SURF_DeflateSrcRect(tagSURF_RECT* rect, int pixels);

#ifdef __cplusplus
}
static_assert(sizeof(tagSURF_OPEN_PARAM) == 64);
static_assert(sizeof(tagSURF_RECT) == 16);
#endif

#endif /* PLATFORM_BOARDS_SURFACER_ABI_H */
