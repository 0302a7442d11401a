/* The live-video overlay board's library, two generations: the first
 * ("DVR_QB16.dll", here DVR_QB16.so) with 28 entry points, the second
 * ("TERVIK_QB16CH.dll", or "TERVIK_QB16CH_PAL.dll" for PAL) with 20 and
 * its own spelling of the division entries. Window handles are the
 * process's QWidget pointers. Plain C. */
#ifndef PLATFORM_BOARDS_QB16BOARD_ABI_H
#define PLATFORM_BOARDS_QB16BOARD_ABI_H

#include <stdint.h>

#include "platform/boards/board_export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define QB16_KEY_COLOUR 0x100010u /* RGB(16, 0, 16) as 0x00BBGGRR */
#define QB16_CAMERAS 16
#define QB16_WINDOW_STYLE 0x50000000u /* child and visible */

typedef struct tagQB16_RECT {
  int32_t left, top, right, bottom;
} tagQB16_RECT;

typedef void* QB16_HANDLE;

/* The simulated board's state as QB16_GetBoardState reports it (an entry
 * of the simulation only, for tests; no binding needs it). */
typedef struct tagQB16_BOARD_STATE {
  int32_t windowCreated;
  int32_t videoSort;
  int32_t started;
  int32_t division, start;
  int32_t updates; /* QB16_UpdateWindow calls */
  int32_t frames;  /* test pictures drawn */
  int32_t brightness[QB16_CAMERAS], contrast[QB16_CAMERAS], hue[QB16_CAMERAS];
  int32_t saturationU[QB16_CAMERAS], saturationV[QB16_CAMERAS], sharpness[QB16_CAMERAS];
  char windowName[32];
} tagQB16_BOARD_STATE;

/* X(name, return type, parameters): entries of both generations but the
 * division pair. */
#define QB16_COMMON_ENTRIES(X)                                                                   \
  X(QB16_CreateWindow, QB16_HANDLE,                                                              \
    (const char* name, uint32_t style, const tagQB16_RECT* rect, QB16_HANDLE parent, int videoSort)) \
  X(QB16_StartVideo, int, (void))                                                                \
  X(QB16_StopVideo, int, (void))                                                                 \
  X(QB16_UpdateWindow, int, (QB16_HANDLE window))                                                \
  X(QB16_SetBrightness, int, (int camera, int value))                                            \
  X(QB16_SetContrast, int, (int camera, int value))                                              \
  X(QB16_SetHue, int, (int camera, int value))                                                   \
  X(QB16_SetSaturation_U, int, (int camera, int value))                                          \
  X(QB16_SetSaturation_V, int, (int camera, int value))                                          \
  X(QB16_SetSharpness, int, (int camera, int value))                                             \
  X(QB16_GetBrightness, int, (int camera))                                                       \
  X(QB16_GetContrast, int, (int camera))                                                         \
  X(QB16_GetHue, int, (int camera))                                                              \
  X(QB16_GetSaturation_U, int, (int camera))                                                     \
  X(QB16_GetSaturation_V, int, (int camera))                                                     \
  X(QB16_GetSharpness, int, (int camera))                                                        \
  X(QB16_GetVideoStatus, int, (int camera))                                                      \
  X(QB16_SetHWReset, int, (void))

/* The division pair of the first library, and of the second. */
#define QB16_FIRST_DIVISION_ENTRIES(X)                        \
  X(QB16_SetVideoDivision, int, (int division, int start)) \
  X(QB16_GetVideoDivision, int, (void))
#define QB16_SECOND_DIVISION_ENTRIES(X)                      \
  X(QB16_SetVieoDivision, int, (int division, int start)) \
  X(QB16_GetVieoDivision, int, (void))

/* Required from the first library only (never called). */
#define QB16_FIRST_ONLY_ENTRIES(X)                                  \
  X(QB16_InitColorCtrls, int, (void))                               \
  X(QB16_SetBorderColor, int, (uint32_t colour))                    \
  X(QB16_SetBorderType, int, (int type))                            \
  X(QB16_SetOSDColor, int, (uint32_t colour))                       \
  X(QB16_SetOSDClear, int, (void))                                  \
  X(QB16_GetBorderColor, uint32_t, (void))                          \
  X(QB16_GetBorderType, int, (void))                                \
  X(QB16_GetOSDColor, uint32_t, (void))

#define QB16_DECLARE_ENTRY(name, result, params) BOARD_API result name params;
QB16_COMMON_ENTRIES(QB16_DECLARE_ENTRY)
QB16_FIRST_DIVISION_ENTRIES(QB16_DECLARE_ENTRY)
QB16_SECOND_DIVISION_ENTRIES(QB16_DECLARE_ENTRY)
QB16_FIRST_ONLY_ENTRIES(QB16_DECLARE_ENTRY)
#undef QB16_DECLARE_ENTRY

BOARD_API int QB16_GetBoardState(tagQB16_BOARD_STATE* state);

#ifdef __cplusplus
}
static_assert(sizeof(tagQB16_RECT) == 16);
#endif

#endif /* PLATFORM_BOARDS_QB16BOARD_ABI_H */
