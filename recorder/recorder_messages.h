#pragma once
// Private window messages of the recorder's main window and its core. Those
// that other programs send are common/records/program_records.h's.

#include <cstdint>

#include "common/records/program_records.h"

namespace recorder {

using dvr::records::WM_CAMERA_COLOR_REQUEST;
using dvr::records::WM_CHANNEL_COMMAND;
using dvr::records::WM_DWELL_CAMERA;
using dvr::records::WM_EXIT_PROGRAM;
using dvr::records::WM_HIGHLIGHT_CAMERA;
using dvr::records::WM_LIVE_SOUND;
using dvr::records::WM_LOGIN_PROMPT;
using dvr::records::WM_POPUP_CAMERA;
using dvr::records::WM_PTZ_RELEASE;
using dvr::records::WM_QUICK_SEARCH;
using dvr::records::WM_RELOAD_CAPTURE_SETTINGS;
using dvr::records::WM_REQUEST_RESTART;
using dvr::records::WM_SAVE_LAYOUT;
using dvr::records::WM_SEARCH_NOTICE;
using dvr::records::WM_SELECT_CAMERA;
using dvr::records::WM_SPLIT_CAMERA;
using dvr::records::WM_SYSTEM_SHUTDOWN;
using dvr::records::WM_TEXT_LINK;

inline constexpr uint32_t WM_DB_VOLUME = 0x5F5;        // wParam volumes, lParam current
inline constexpr uint32_t WM_DB_DAYCOUNT = 0x5F6;      // wParam saved days
inline constexpr uint32_t WM_CORE_ANSWER = 0x6F3;      // answered with 1
inline constexpr uint32_t WM_LOGIN_KEYPAD = 0x720;     // wParam a virtual key (13 Enter, 0 clear)
inline constexpr uint32_t WM_RECORDING_STATE = 0x7F3;  // wParam camera, lParam indicator
inline constexpr uint32_t WM_SPLIT_CHANGED = 0x7F6;    // wParam split, lParam first camera
inline constexpr uint32_t WM_RELAY_STATE = 0x7F7;      // wParam relay, lParam state
inline constexpr uint32_t WM_CAMERA_SELECTED = 0x7F8;  // wParam camera
inline constexpr uint32_t WM_PTZ_PRESET = 0x7F9;       // wParam camera, lParam preset
inline constexpr uint32_t WM_LOGOFF = 0x7FB;
inline constexpr uint32_t WM_COLOR_CHANGED = 0x7FD;    // wParam camera
inline constexpr uint32_t WM_LOSS_STATE = 0x800;       // wParam camera, lParam loss
inline constexpr uint32_t WM_SENSOR_STATE = 0x802;     // wParam sensor, lParam state
inline constexpr uint32_t WM_IO_STATE = 0x804;  // wParam camera, lParam kind | bits << 16
inline constexpr uint32_t WM_SHOW_SPLIT = 0x805;        // wParam split, lParam camera
inline constexpr uint32_t WM_DB_FAILURE = 0x806;
inline constexpr uint32_t WM_SPEAK_STATE = 0x807;      // wParam output, lParam state

// Exit modes of the main window.
inline constexpr int kExitUser = 0;
inline constexpr int kExitForShutdown = 1;
inline constexpr int kExitFailedStart = 2;

}  // namespace recorder
