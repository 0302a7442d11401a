#pragma once
// Private window messages of the recorder's main window and its core.

#include <cstdint>

namespace recorder {

inline constexpr uint32_t WM_DB_VOLUME = 0x5F5;        // wParam volumes, lParam current
inline constexpr uint32_t WM_DB_DAYCOUNT = 0x5F6;      // wParam saved days
inline constexpr uint32_t WM_CORE_ANSWER = 0x6F3;      // answered with 1
inline constexpr uint32_t WM_LOGIN_KEYPAD = 0x720;     // wParam a virtual key (13 Enter, 0 clear)
inline constexpr uint32_t WM_RECORDING_STATE = 0x7F3;  // wParam camera, lParam indicator
inline constexpr uint32_t WM_SPLIT_CHANGED = 0x7F6;    // wParam split, lParam first camera
inline constexpr uint32_t WM_CAMERA_SELECTED = 0x7F8;  // wParam camera
inline constexpr uint32_t WM_SYSTEM_SHUTDOWN = 0x7FA;  // wParam 1 power off, 0 reboot
inline constexpr uint32_t WM_LOGOFF = 0x7FB;
inline constexpr uint32_t WM_REQUEST_RESTART = 0x7FE;  // wParam bits: 1 capture, 2 user
inline constexpr uint32_t WM_LOSS_STATE = 0x800;       // wParam camera, lParam loss
inline constexpr uint32_t WM_SHOW_SPLIT = 0x805;        // wParam split, lParam camera
inline constexpr uint32_t WM_DB_FAILURE = 0x806;
inline constexpr uint32_t WM_SPEAK_STATE = 0x807;      // wParam output, lParam state
inline constexpr uint32_t WM_EXIT_PROGRAM = 0xFC0;

// Exit modes of the main window.
inline constexpr int kExitUser = 0;
inline constexpr int kExitForShutdown = 1;
inline constexpr int kExitFailedStart = 2;

}  // namespace recorder
