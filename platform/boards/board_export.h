/* BOARD_API marks the entry points of the board libraries: exported from
 * the libraries (which hide everything else), plain declarations for their
 * callers. Plain C. */
#ifndef PLATFORM_BOARDS_BOARD_EXPORT_H
#define PLATFORM_BOARDS_BOARD_EXPORT_H

#ifndef BOARD_API
#define BOARD_API __attribute__((visibility("default")))
#endif

#endif /* PLATFORM_BOARDS_BOARD_EXPORT_H */
