/* The older PTZ protocol library "TiltPack.dll" (here TiltPack.so) for
 * protocol 14: direct moves by code (GeneralPT), auxiliary outputs, and the
 * dome's set-up (HW_): presets, tour stops, scan limits and speeds, whose
 * tables the library keeps per camera address. Plain C. */
#ifndef PLATFORM_PTZ_TILTPACK_ABI_H
#define PLATFORM_PTZ_TILTPACK_ABI_H

#include "platform/boards/board_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Presets and tour stops the dome keeps. */
#define TILTPACK_PRESETS 20
/* Speeds of HW_SpeedControl: 0 .. TILTPACK_SPEED_MAX. */
#define TILTPACK_SPEED_MAX 15

/* HW_ExtraFunctionSetting's functions. */
#define TILTPACK_CLEAR_PRESET 0
#define TILTPACK_STORE_PRESET 1
#define TILTPACK_END_PROGRAM 2
#define TILTPACK_GOTO_PRESET 3
#define TILTPACK_TOUR 4
#define TILTPACK_CAMERA_MENU 6
#define TILTPACK_AUTOSCAN 8

#define TILTPACK_ENTRY_POINTS(X) \
  X(OpenPortAndSetting)          \
  X(CommPortClose)               \
  X(CommandAutoPan)              \
  X(GeneralPT)                   \
  X(CommandPower)                \
  X(CommandInit)                 \
  X(CommandClose)                \
  X(GeneralPTEx)                 \
  X(CommandAutoPanEx)            \
  X(CommandPowerEx)              \
  X(SetParentHwndPT)             \
  X(HW_GetPresetInfo)            \
  X(HW_ExtraFunctionSetting)     \
  X(HW_PresetPosSave)            \
  X(HW_ScanModeSetting)          \
  X(HW_ScanGetLeftRightValue)    \
  X(HW_ScanSetLeftRightValue)    \
  X(HW_ScanValueRquest)          \
  X(HW_ExtraDomeSetting)         \
  X(HW_TourDataWrite)            \
  X(HW_SpeedControl)

/* Opens serial port `port` (1 = COM1) for the dome at `address` (1-based);
 * the protocol must be 14. 1 when open, else 0. */
BOARD_API int OpenPortAndSetting(int port, int protocol, int address, int baud, char parity,
                                 int dataBits, int stopBits);
BOARD_API int CommPortClose(void);
/* Auto pan on (1) or off (0). */
BOARD_API int CommandAutoPan(int on);
/* A move (codes 0-7, 9-12) at the speeds of HW_SpeedControl; 13 stops pan
 * and tilt, 14 zoom and focus. */
BOARD_API int GeneralPT(int code);
/* Auxiliary output n (1-5) on or off. */
BOARD_API int CommandPower(int on, int n);
BOARD_API int CommandInit(void);
/* Stops everything. */
BOARD_API int CommandClose(void);
/* The same for another address on the open line. */
BOARD_API int GeneralPTEx(int address, int code);
BOARD_API int CommandAutoPanEx(int address, int on);
BOARD_API int CommandPowerEx(int address, int on, int n);
BOARD_API int SetParentHwndPT(void* window);
/* Copies the stored flags (0/1) of the tour stops and presets, at most
 * TILTPACK_PRESETS of each. */
BOARD_API int HW_GetPresetInfo(int reserved, int* tourStops, int* presets, int tourCount,
                               int presetCount, int reserved2);
/* One of the TILTPACK_ functions above with its value (a 0-based preset). */
BOARD_API int HW_ExtraFunctionSetting(int function, int value);
BOARD_API int HW_PresetPosSave(int preset);
/* 1 while the scan limits are being set, 0 after. */
BOARD_API int HW_ScanModeSetting(int mode);
BOARD_API int HW_ScanGetLeftRightValue(int* left, int* right);
BOARD_API int HW_ScanSetLeftRightValue(int mode, int left, int right, int speed);
BOARD_API int HW_ScanValueRquest(void);
/* The end of a set-up: 0 tour, 1 auto-scan, 2 presets, 3 leave set-up. */
BOARD_API int HW_ExtraDomeSetting(int kind);
BOARD_API int HW_TourDataWrite(const int* stops, int count);
/* Pan/tilt and zoom/focus speeds, 0 .. TILTPACK_SPEED_MAX each. */
BOARD_API int HW_SpeedControl(int panTilt, int zoomFocus);

#ifdef __cplusplus
}
#endif

#endif /* PLATFORM_PTZ_TILTPACK_ABI_H */
