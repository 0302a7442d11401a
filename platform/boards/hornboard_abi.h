/* The speaker-out board library ("DVR_Horn.dll", here DVR_Horn.so): 16
 * speaker outputs switched on and off as a whole table. Plain C. */
#ifndef PLATFORM_BOARDS_HORNBOARD_ABI_H
#define PLATFORM_BOARDS_HORNBOARD_ABI_H

#include <stdint.h>

#include "platform/boards/board_export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define HORN_OUTPUT_COUNT 16

/* One output of the table handed to HORN_SetupHorn (12 bytes). */
typedef struct tagHORN_OUTPUT {
  uint32_t index; /* 0 .. 15 */
  uint32_t state; /* 0 off, 1 on */
  uint32_t reserved;
} tagHORN_OUTPUT;

/* X(name, required): all four are required. */
#define HORN_ENTRY_POINTS(X) \
  X(HORN_GetBoardCount, 1)   \
  X(HORN_OpenDevice, 1)      \
  X(HORN_CloseDevice, 1)     \
  X(HORN_SetupHorn, 1)

BOARD_API int HORN_GetBoardCount(void);
BOARD_API int HORN_OpenDevice(int board);
BOARD_API int HORN_CloseDevice(void);
/* Sets the outputs of the table; entries with an index of 16 or more are
 * ignored. 1 when the device is open, else 0. */
BOARD_API int HORN_SetupHorn(const tagHORN_OUTPUT* table, int count);

#ifdef __cplusplus
}
static_assert(sizeof(tagHORN_OUTPUT) == 12);
#endif

#endif /* PLATFORM_BOARDS_HORNBOARD_ABI_H */
