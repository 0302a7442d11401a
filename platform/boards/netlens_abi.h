/* The network camera library "NetLens.dll" (here NetLens.so): one reading
 * thread per camera between VSAPI_StartCapture and VSAPI_StopCapture,
 * pictures handed to the image-data callback as 24-bit BGR rows (bottom
 * row first), colour values kept per camera, serial bytes for the camera's PTZ
 * sent through a TCP tunnel. Plain C.
 *
 * The camera's keys (tagNETLENS_CHANNEL, from its CameraEx section):
 *   KEY1  the source: rtsp://, http:// or a file path (any form libavformat
 *         opens); KEY7 and KEY8 are put into an rtsp or http URL that names
 *         no user of its own
 *   KEY2  TCP port on 127.0.0.1 of the camera's serial tunnel (0: none);
 *         with one, VSAPI_GetPtzUseType gives -1 and VSAPI_SendCommPortData
 *         writes there, else -2
 *   KEY3  the longest wait between two connection tries, ms (0: 8000); the
 *         wait starts at 250 ms and doubles
 *   KEY4  TCP port on 127.0.0.1 of the camera's control connection (0: none);
 *         with one (and no tunnel) the camera has PTZ of its own:
 *         VSAPI_GetPtzUseType gives 0, VSAPI_SendPtzCommand writes the line
 *         "PTZ <command> <speed> <value>", VSAPI_SendIoCommand "OUT <mask>",
 *         and each line "IO <kind> <bits>" the camera sends calls the I/O
 *         callback (camera, kind, bits); the library connects again every
 *         500 ms while capturing
 *   KEY5  the camera's outputs (0-2) and KEY6 its inputs (0-2), with a
 *         control connection only
 *   KEY9  1: the source sends four cameras in one picture (a quad picture):
 *         the recorder cuts it in split 4 for the camera's view and the
 *         three after it; the library itself does not read it
 *   KEY10 is not used. */
#ifndef PLATFORM_BOARDS_NETLENS_ABI_H
#define PLATFORM_BOARDS_NETLENS_ABI_H

#include <stddef.h>
#include <stdint.h>

#include "platform/boards/board_export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define NETLENS_CAMERAS 32

/* Connection states of the image-data callback. */
#define NETLENS_CONNECTING 1
#define NETLENS_CONNECTED 2
#define NETLENS_DISCONNECTED 3
#define NETLENS_FAILED 4

/* Pixel format of the pictures: 24-bit BGR, bottom row first. */
#define NETLENS_FORMAT_BGR24 0

#pragma pack(push, 1)
/* The camera's set-up, VSAPI_InitializeChannel (388 bytes). */
typedef struct tagNETLENS_CHANNEL {
  uint16_t type;       /* TYPE, above 0 */
  uint16_t camera;     /* 0-based */
  int32_t resolution;  /* Web_Resolution */
  uint8_t key9;
  uint8_t key10;
  char key1[258];
  int32_t key2, key3, key4, key5, key6;
  char key7[50];
  char key8[50];
} tagNETLENS_CHANNEL;

/* The forwarding record of VSAPI_SetCommPortEvent (36 bytes): kind 2 sends
 * the serial bytes the camera receives (what comes back on its serial tunnel
 * while capturing) to address:port over TCP. */
#define NETLENS_FORWARD_TCP 2
typedef struct tagNETLENS_FORWARD {
  uint32_t kind;
  uint8_t reserved[8];
  char address[20];
  uint32_t port;
} tagNETLENS_FORWARD;
#pragma pack(pop)

/* The image-data callback: a picture (kind 0, `picture` BGR24 rows, `size`
 * bytes, `dimensions` width << 16 | height) or only a new connection state
 * (picture null, size 0). Called on the camera's reading thread. */
typedef void (*NETLENS_IMAGE_PROC)(void* context, int camera, const uint8_t* picture,
                                   const uint8_t* extra, int size, int dimensions, int format,
                                   int state, int kind);
typedef void (*NETLENS_COLOR_PROC)(void* context, int camera, int what, int value);
typedef void (*NETLENS_IO_PROC)(void* context, int camera, int value, int extra);

/* X(name): all 41 are required by the binding. */
#define NETLENS_ENTRY_POINTS(X)                                                                \
  X(VSAPI_Initialize) X(VSAPI_InitializeChannel) X(VSAPI_Uninitialize) X(VSAPI_StartCapture)   \
  X(VSAPI_StopCapture) X(VSAPI_SetImageDataProc) X(VSAPI_SetImageColorProc) X(VSAPI_SetIoProc) \
  X(VSAPI_SetBright) X(VSAPI_SetContrast) X(VSAPI_SetSaturation) X(VSAPI_SetHue)               \
  X(VSAPI_GetBright) X(VSAPI_GetContrast) X(VSAPI_GetSaturation) X(VSAPI_GetHue)               \
  X(VSAPI_SetColorValues) X(VSAPI_SetResolution) X(VSAPI_GetResolutionRange)                   \
  X(VSAPI_GetResolutionValue) X(VSAPI_GetResolutionRangeByType)                                \
  X(VSAPI_GetResolutionValueByType) X(VSAPI_GetPtzUseType) X(VSAPI_GetIoUseType)               \
  X(VSAPI_SendPtzCommand) X(VSAPI_SendPtzData) X(VSAPI_SendPtzRepeatData)                      \
  X(VSAPI_SendIoCommand) X(VSAPI_SendIoData) X(VSAPI_IsEnableColorControl)                     \
  X(VSAPI_IsEnablePtzControl) X(VSAPI_GetDefaultColorValue) X(VSAPI_SetDefaultColorValue)      \
  X(VSAPI_SetContainer) X(VSAPI_SetPosition) X(VSAPI_SetOutputFormat) X(VSAPI_GetIoOutCount)   \
  X(VSAPI_GetIoInCount) X(VSAPI_SetCommPortEvent) X(VSAPI_SendCommPortData)                    \
  X(VSAPI_SendCommPortRepeatData)

BOARD_API int VSAPI_Initialize(void* context);
BOARD_API int VSAPI_InitializeChannel(const tagNETLENS_CHANNEL* channel);
BOARD_API int VSAPI_Uninitialize(void);
BOARD_API int VSAPI_StartCapture(void);
/* Ends every reading thread; no callback runs after it returns. */
BOARD_API int VSAPI_StopCapture(void);
BOARD_API int VSAPI_SetImageDataProc(NETLENS_IMAGE_PROC proc);
BOARD_API int VSAPI_SetImageColorProc(NETLENS_COLOR_PROC proc);
BOARD_API int VSAPI_SetIoProc(NETLENS_IO_PROC proc);
/* Colour values 0-255 (128 at first); each set calls the colour callback. */
BOARD_API int VSAPI_SetBright(int camera, int value);
BOARD_API int VSAPI_SetContrast(int camera, int value);
BOARD_API int VSAPI_SetSaturation(int camera, int value);
BOARD_API int VSAPI_SetHue(int camera, int value);
BOARD_API int VSAPI_GetBright(int camera);
BOARD_API int VSAPI_GetContrast(int camera);
BOARD_API int VSAPI_GetSaturation(int camera);
BOARD_API int VSAPI_GetHue(int camera);
BOARD_API int VSAPI_SetColorValues(int camera, int bright, int contrast, int saturation, int hue);
BOARD_API int VSAPI_SetResolution(int camera, int value);
BOARD_API int VSAPI_GetResolutionRange(int camera);
BOARD_API int VSAPI_GetResolutionValue(int camera, int index);
BOARD_API int VSAPI_GetResolutionRangeByType(int type);
BOARD_API int VSAPI_GetResolutionValueByType(int type, int index);
/* -2 no PTZ, -1 serial bytes through the camera (a tunnel is set), 0 its
 * own PTZ (a control connection is set). */
BOARD_API int VSAPI_GetPtzUseType(int camera);
BOARD_API int VSAPI_GetIoUseType(int camera);
BOARD_API int VSAPI_SendPtzCommand(int camera, int command, int speed, int reserved, int value);
BOARD_API int VSAPI_SendPtzData(int camera, const uint8_t* data, int length);
BOARD_API int VSAPI_SendPtzRepeatData(int camera, const uint8_t* data, int length, int count);
BOARD_API int VSAPI_SendIoCommand(int camera, int reserved, int value);
BOARD_API int VSAPI_SendIoData(int camera, const uint8_t* data, int length);
BOARD_API int VSAPI_IsEnableColorControl(int camera);
BOARD_API int VSAPI_IsEnablePtzControl(int camera);
BOARD_API int VSAPI_GetDefaultColorValue(int camera, int* bright, int* contrast, int* saturation,
                                         int* hue);
BOARD_API int VSAPI_SetDefaultColorValue(int camera, int bright, int contrast, int saturation,
                                         int hue);
/* The window the camera is shown in (the program draws the pictures). */
BOARD_API int VSAPI_SetContainer(int camera, void* view);
/* The cell the camera is shown in; pictures keep the source's size. */
BOARD_API int VSAPI_SetPosition(int camera, int left, int top, int right, int bottom);
BOARD_API int VSAPI_SetOutputFormat(int camera, int format);
BOARD_API int VSAPI_GetIoOutCount(int camera);
BOARD_API int VSAPI_GetIoInCount(int camera);
BOARD_API int VSAPI_SetCommPortEvent(int camera, const tagNETLENS_FORWARD* forward);
/* Writes the bytes to the camera's tunnel: 1 when written whole. */
BOARD_API int VSAPI_SendCommPortData(int camera, const uint8_t* data, int length, int port);
BOARD_API int VSAPI_SendCommPortRepeatData(int camera, const uint8_t* data, int length, int port,
                                           int count, int intervalMs);

#ifdef __cplusplus
}
static_assert(sizeof(tagNETLENS_CHANNEL) == 388);
static_assert(offsetof(tagNETLENS_CHANNEL, key1) == 10);
static_assert(offsetof(tagNETLENS_CHANNEL, key2) == 268);
static_assert(offsetof(tagNETLENS_CHANNEL, key7) == 288);
static_assert(offsetof(tagNETLENS_CHANNEL, key8) == 338);
static_assert(sizeof(tagNETLENS_FORWARD) == 36);
static_assert(offsetof(tagNETLENS_FORWARD, address) == 12);
static_assert(offsetof(tagNETLENS_FORWARD, port) == 32);
#endif

#endif /* PLATFORM_BOARDS_NETLENS_ABI_H */
