/* The serial PTZ protocol library "Swivel.dll" (here Swivel.so): every
 * protocol of its table (ptz_protocols.h) by number, one open line at a
 * time. Command codes are those of pelco_codes.h; the stop flag is 1 to end
 * a movement or switch a function off. Plain C. */
#ifndef PLATFORM_PTZ_SWIVEL_ABI_H
#define PLATFORM_PTZ_SWIVEL_ABI_H

#include "platform/boards/board_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The largest byte string one command gives (GetCommandData's buffer). */
#define SWIVEL_COMMAND_MAX 32

/* X(name): all are resolved when the library is loaded. */
#define SWIVEL_ENTRY_POINTS(X) \
  X(OpenComPort)               \
  X(OpenComPortEx)             \
  X(CloseComPort)              \
  X(SendCommand)               \
  X(GetCommandData)            \
  X(SetParentHwnd)             \
  X(GetSpeedLevel)             \
  X(GetDefaultSpeed)           \
  X(IsUsePreset)               \
  X(IsUseTour)                 \
  X(IsUseAutoscan)             \
  X(IsOptCommand_1)            \
  X(IsOptCommand_2)            \
  X(GetRepeatCommandCount)     \
  X(GetNextCommandData)

/* Opens serial port `port` (1 = COM1, see com_ports.h) for the camera at
 * `address` (1-based) speaking `protocol`; parity 'N', 'E', 'O', 'M' or 'S'
 * (either case). 1 when open, 0 when the protocol is unknown or the line does
 * not open. A line already open is closed first. */
BOARD_API int OpenComPort(int port, int protocol, int address, int baud, char parity,
                          int dataBits, int stopBits);
/* The same without a line (port -1): commands are only built, for a caller
 * that carries the bytes itself (GetCommandData). */
BOARD_API int OpenComPortEx(int port, int protocol, int address);
BOARD_API int CloseComPort(void);
/* Builds the command and writes it to the open line: 1 when written whole
 * (a code that needs no bytes counts as written), 0 otherwise. */
BOARD_API int SendCommand(int code, int value, int speed, int stop);
/* Builds the command into buffer (SWIVEL_COMMAND_MAX bytes) without sending
 * it: the byte count, 0 when the code gives none or nothing is open. */
BOARD_API int GetCommandData(int code, int value, int speed, int stop, unsigned char* buffer);
BOARD_API int SetParentHwnd(void* window);
/* The open protocol's speed levels (speed 1 .. levels; 0 takes the
 * default) and its default level; 0 when nothing is open. */
BOARD_API int GetSpeedLevel(int value, int reserved);
BOARD_API int GetDefaultSpeed(int value, int reserved);
/* What the open protocol offers: 1 yes, 0 no. */
BOARD_API int IsUsePreset(int reserved);
BOARD_API int IsUseTour(int reserved);
BOARD_API int IsUseAutoscan(int reserved);
BOARD_API int IsOptCommand_1(int reserved);
BOARD_API int IsOptCommand_2(int reserved);
/* How many further byte strings the command needs repeated while it runs
 * (none for the protocols here), and the next of them. */
BOARD_API int GetRepeatCommandCount(int code, int stop);
BOARD_API int GetNextCommandData(int code, int value, int speed, int stop, unsigned char* buffer,
                                 int* extra);

#ifdef __cplusplus
}
#endif

#endif /* PLATFORM_PTZ_SWIVEL_ABI_H */
