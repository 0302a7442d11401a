/* The MPEG-4 capture board library ("M4TervikDll.dll", here M4TervikDll.so):
 * its records, callbacks and entry points, shared by the binding (CM4Board)
 * and the simulated board. Plain C, native C calling convention.
 *
 * Boards carry four channels each, up to eight boards; channels are numbered
 * 0-based across all boards (board b holds channels 4b .. 4b+3).
 *
 * Callbacks run on the library's own threads: one preview thread and one
 * capture thread for all boards, so that every channel (and the audio of
 * every channel) is delivered by one thread only. The record and the data it
 * points at are valid for the duration of the call; the receiver copies what
 * it keeps. After M4_StopPreview, M4_StopCapture(All) or M4_CloseDevice has
 * returned, no callback of what was stopped runs, and none is still running;
 * calling a stop entry from inside a callback stops without waiting (the
 * other records of the delivery under way still arrive). Only a motion
 * record's data may be written to; video and audio data are read-only.
 * A callback must return quickly and must never wait for the thread that
 * calls the stop entries (the user-interface thread): notices from inside a
 * callback are posted, not sent.
 *
 * The busy counter that the facade's StopPreview waits on belongs to the
 * receiver: its preview callback counts itself in on entry and out on return
 * (CCaptureBoard::BusyScope); the board's own guarantee above makes it a
 * second line of defence only.
 *
 * 64-bit layouts: the records hold native pointers. Fields keep the board's
 * order; in a 32-bit build every offset is the board's own, in a 64-bit build
 * a pointer is 8 bytes and aligned to 8 (offsets below, checked at compile
 * time).
 */
#ifndef PLATFORM_BOARDS_M4BOARD_ABI_H
#define PLATFORM_BOARDS_M4BOARD_ABI_H

#include <stddef.h>
#include <stdint.h>

#include "platform/boards/board_export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define M4_CHANNELS_PER_BOARD 4
#define M4_MAX_BOARDS 8
#define M4_MAX_CHANNELS (M4_CHANNELS_PER_BOARD * M4_MAX_BOARDS)
#define M4_SENSOR_COUNT 32
#define M4_RELAY_COUNT 16

/* Preview status word: the low byte is the picture format the board
 * delivered; bit 8 is set while the picture's channel has no video signal
 * (its picture then is plain black). In split 4 each board delivers its four
 * channels as one picture of the board's size, channel 4b top left, 4b+1 top
 * right, 4b+2 bottom left, 4b+3 bottom right: bit 9 marks such a picture and
 * bits 12 to 15 the quarters without signal (bit 8 then repeats bit 12). */
#define M4_STATUS_FORMAT_MASK 0xFFu
#define M4_STATUS_VIDEO_LOSS 0x100u
#define M4_STATUS_QUAD 0x200u
#define M4_STATUS_QUARTER_LOSS(quarter) (0x1000u << (quarter))

/* Picture formats of preview pictures. */
#define M4_FORMAT_BGR24 0 /* 3 bytes a pixel, B G R, bottom row first */
#define M4_FORMAT_UYVY 1  /* packed 4:2:2, U Y V Y, top row first */

/* A preview picture: a camera's whole picture, half as wide and high on a
 * screen of more than 16 cells; on the four-camera screen one picture a board
 * with the four cameras in its quarters. 32-bit offsets: channel 0, data 4, length 8,
 * reserved 12, status 16, width 20, height 24 (28 bytes). 64-bit: channel 0,
 * data 8, length 16, reserved 20, status 24, width 28, height 32 (40). */
typedef struct tagM4_PREVIEW_FRAME {
  uint32_t channel; /* first channel of the picture */
  const uint8_t* data;
  uint32_t length;
  uint32_t reserved;
  uint32_t status; /* M4_STATUS_* */
  uint32_t width;
  uint32_t height;
} tagM4_PREVIEW_FRAME;

/* Kinds of encoded records. */
#define M4_KIND_KEY_FRAME 0   /* MPEG-4 video, key frame */
#define M4_KIND_INTER_FRAME 1 /* MPEG-4 video, inter frame */
#define M4_KIND_AUDIO 2       /* audio of the channel: one IMA ADPCM block */
#define M4_KIND_MOTION 3      /* the board's motion bitmap */
#define M4_KIND_BOARD_FAULT 4 /* the board in the channel field needs a reset */

/* An encoded record. The four further fields: width and height of the
 * picture (for audio: bits per sample and sample rate of the decoded sound,
 * 16 and 8000), the video-loss flag
 * (1 while the channel has no signal: kind 1, no data, length 0) and a frame
 * counter of the channel.
 *
 * Video: every key frame carries the MPEG-4 stream headers and decodes on
 * its own; a channel's first frame after a start, a reset or the end of a
 * video loss is a key frame.
 * Audio: IMA ADPCM, mono, 8,000 samples a second, one 508-byte block of
 * 1,009 samples a record (a 4-byte header: first sample, step index, 0;
 * then 4-bit codes, low nibble first), as platform/audio/ima_adpcm.h
 * decodes it.
 * Motion: one bit per 16 x 16-pixel cell, columns = width / 16, rows =
 * height / 16, cells row by row from the top without padding between rows,
 * most significant bit first; (columns x rows) / 8 + 1 bytes. The buffer is
 * writable: the receiver may write its masked bitmap back into it.
 *
 * 32-bit offsets: channel 0, kind 4, data 8, length 12, reserved 16,
 * width 20, height 24, loss 28, counter 32 (36 bytes). 64-bit: channel 0,
 * kind 4, data 8, length 16, reserved 20, width 24, height 28, loss 32,
 * counter 36 (40). */
typedef struct tagM4_ENCODE_FRAME {
  uint32_t channel; /* for kind 4 the board number */
  uint8_t kind;     /* M4_KIND_* */
  uint8_t flags[3]; /* 0 */
  uint8_t* data;
  uint32_t length;
  uint32_t reserved;
  uint32_t width;
  uint32_t height;
  uint32_t videoLoss;
  uint32_t counter;
} tagM4_ENCODE_FRAME;

/* Handed to M4_SetBitrateCommand: 16 bytes on every build. */
typedef struct tagM4_BITRATE_CMD {
  uint8_t mode;      /* 0 fixed quantizer, 1 constant rate, 2 variable rate */
  uint8_t quantizer; /* 0 (finest) .. 31 */
  uint16_t reserved;
  int32_t bitrate; /* kbit/s, -1 none */
  int32_t maxBitrate;
  int32_t minBitrate;
} tagM4_BITRATE_CMD;

typedef void (*M4_PREVIEW_CALLBACK)(void* context, tagM4_PREVIEW_FRAME* frame);
typedef void (*M4_ENCODE_CALLBACK)(void* context, tagM4_ENCODE_FRAME* frame);

/* Image-size codes of M4_SetCaptureImageSize (height from the video sort of
 * M4_OpenDevice: NTSC 0 / PAL 1):
 *   2, 9, 13, 14, 16               704 x 240 / 288
 *   4, 5, 8, 12, 15                704 x 480 / 576
 *   17 .. 22, 25                   176 x 112 / 144
 *   0, 1, 3, 7 and every other     352 x 240 / 288 */

/* The entry points: X(name, required). Every entry gives an int: 0 means
 * failure or "off", getters give their value. */
#define M4_ENTRY_POINTS(X)                  \
  X(M4_GetMaxDevice, 1)                     \
  X(M4_OpenDevice, 1)                       \
  X(M4_CloseDevice, 1)                      \
  X(M4_StartCaptureAll, 1)                  \
  X(M4_StartCapture, 1)                     \
  X(M4_StopCaptureAll, 1)                   \
  X(M4_StopCapture, 1)                      \
  X(M4_SetEncodeDataCallbackProc, 1)        \
  X(M4_StartPreview, 1)                     \
  X(M4_StartPreview2, 1)                    \
  X(M4_StopPreview, 1)                      \
  X(M4_SetPreviewCallbackProc, 1)           \
  X(M4_SetPreviewSplitCnt, 1)               \
  X(M4_GetPreviewSplitCnt, 1)               \
  X(M4_SetPreviewStartCh, 1)                \
  X(M4_GetPreviewStartCh, 1)                \
  X(M4_EnableCamera, 1)                     \
  X(M4_SetBrightness, 1)                    \
  X(M4_SetContrast, 1)                      \
  X(M4_SetHue, 1)                           \
  X(M4_SetSaturation, 1)                    \
  X(M4_GetBrightness, 1)                    \
  X(M4_GetContrast, 1)                      \
  X(M4_GetHue, 1)                           \
  X(M4_GetSaturation, 1)                    \
  X(M4_QuerrySensorInput, 1)                \
  X(M4_SelectRelayOut, 1)                   \
  X(M4_SelectCameraOut, 1)                  \
  X(M4_SetUseMotionDetection, 1)            \
  X(M4_IsMotionDetectionUse, 1)             \
  X(M4_SetMotionDetectionSensitive, 1)      \
  X(M4_SetMotionSensitiveValue, 1)          \
  X(M4_SetEncodingOption, 0)                \
  X(M4_SetBitrateCommand, 1)                \
  X(M4_SetAudioEnabled, 1)                  \
  X(M4_SetCaptureImageSize, 1)              \
  X(M4_SetupWatchdog, 1)                    \
  X(M4_InitColorCtrl, 1)                    \
  X(M4_Geti64Command, 1)                    \
  X(M4_Geti64Audio, 1)                      \
  X(M4_SetUseBorder, 1)                     \
  X(M4_SetBorderColor, 1)                   \
  X(M4_SetOSDClear, 1)                      \
  X(M4_SetOSDColor, 1)                      \
  X(M4_SetOSDData, 1)                       \
  X(M4_SetIORFirmWare, 1)                   \
  X(M4_ResetDevice, 1)                      \
  X(M4_SetPreviewSplitAndStartCh, 1)

BOARD_API int M4_GetMaxDevice(void);
BOARD_API int M4_OpenDevice(int videoSort);
BOARD_API int M4_CloseDevice(void);
BOARD_API int M4_StartCaptureAll(void);
BOARD_API int M4_StartCapture(int channel);
BOARD_API int M4_StopCaptureAll(void);
BOARD_API int M4_StopCapture(int channel);
BOARD_API int M4_SetEncodeDataCallbackProc(M4_ENCODE_CALLBACK callback, void* context);
BOARD_API int M4_StartPreview(void);
BOARD_API int M4_StartPreview2(void);
BOARD_API int M4_StopPreview(void);
BOARD_API int M4_SetPreviewCallbackProc(M4_PREVIEW_CALLBACK callback, void* context);
BOARD_API int M4_SetPreviewSplitCnt(int split);
BOARD_API int M4_GetPreviewSplitCnt(void);
BOARD_API int M4_SetPreviewStartCh(int channel);
BOARD_API int M4_GetPreviewStartCh(void);
BOARD_API int M4_EnableCamera(int channel, int on);
BOARD_API int M4_SetBrightness(int channel, int value);
BOARD_API int M4_SetContrast(int channel, int value);
BOARD_API int M4_SetHue(int channel, int value);
BOARD_API int M4_SetSaturation(int channel, int value);
BOARD_API int M4_GetBrightness(int channel);
BOARD_API int M4_GetContrast(int channel);
BOARD_API int M4_GetHue(int channel);
BOARD_API int M4_GetSaturation(int channel);
BOARD_API int M4_QuerrySensorInput(uint32_t* inputs); /* bit i clear: input i active */
BOARD_API int M4_SelectRelayOut(const uint16_t* relays); /* bit i set: relay i on */
BOARD_API int M4_SelectCameraOut(int channel);
BOARD_API int M4_SetUseMotionDetection(int channel, int on);
BOARD_API int M4_IsMotionDetectionUse(int channel);
BOARD_API int M4_SetMotionDetectionSensitive(int channel, int value);
BOARD_API int M4_SetMotionSensitiveValue(int channel, int value);
BOARD_API int M4_SetEncodingOption(int option, int keyOnly, int keyIntervalSeconds);
BOARD_API int M4_SetBitrateCommand(int channel, const tagM4_BITRATE_CMD* command);
BOARD_API int M4_SetAudioEnabled(int channel, int on);
BOARD_API int M4_SetCaptureImageSize(int board, int sizeCode);
BOARD_API int M4_SetupWatchdog(int use, int seconds);
BOARD_API int M4_InitColorCtrl(int channel);
BOARD_API int M4_Geti64Command(int board, uint8_t* buffer, int size);
BOARD_API int M4_Geti64Audio(int board, uint8_t* buffer, int size);
BOARD_API int M4_SetUseBorder(int channel, int on);
BOARD_API int M4_SetBorderColor(int channel, uint32_t colour);
BOARD_API int M4_SetOSDClear(int channel);
BOARD_API int M4_SetOSDColor(int channel, uint32_t colour);
BOARD_API int M4_SetOSDData(int channel, int x, int y, const char* text);
BOARD_API int M4_SetIORFirmWare(int on);
BOARD_API int M4_ResetDevice(int board);
BOARD_API int M4_SetPreviewSplitAndStartCh(int split, int channel);

#ifdef __cplusplus
}

static_assert(sizeof(tagM4_BITRATE_CMD) == 16);
static_assert(offsetof(tagM4_BITRATE_CMD, bitrate) == 4);
static_assert(offsetof(tagM4_BITRATE_CMD, minBitrate) == 12);
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(tagM4_PREVIEW_FRAME) == 28 && offsetof(tagM4_PREVIEW_FRAME, status) == 16 &&
              offsetof(tagM4_PREVIEW_FRAME, height) == 24);
static_assert(sizeof(tagM4_ENCODE_FRAME) == 36 && offsetof(tagM4_ENCODE_FRAME, data) == 8 &&
              offsetof(tagM4_ENCODE_FRAME, width) == 20 &&
              offsetof(tagM4_ENCODE_FRAME, videoLoss) == 28);
#else
static_assert(sizeof(tagM4_PREVIEW_FRAME) == 40 && offsetof(tagM4_PREVIEW_FRAME, data) == 8 &&
              offsetof(tagM4_PREVIEW_FRAME, status) == 24 &&
              offsetof(tagM4_PREVIEW_FRAME, height) == 32);
static_assert(sizeof(tagM4_ENCODE_FRAME) == 40 && offsetof(tagM4_ENCODE_FRAME, kind) == 4 &&
              offsetof(tagM4_ENCODE_FRAME, data) == 8 &&
              offsetof(tagM4_ENCODE_FRAME, length) == 16 &&
              offsetof(tagM4_ENCODE_FRAME, width) == 24 &&
              offsetof(tagM4_ENCODE_FRAME, videoLoss) == 32);
#endif
#endif

#endif /* PLATFORM_BOARDS_M4BOARD_ABI_H */
