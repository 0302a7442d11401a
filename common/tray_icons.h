#pragma once
// The sweep that clears icons of ended programs from the notification area.
//
// Windows leaves the icon of a program that ended without removing it until
// the pointer passes over it. Linux trays (the StatusNotifier and XEmbed
// hosts) drop an icon as soon as its owner goes away, so there is nothing to
// sweep: this does nothing.

namespace dvr {

inline void RefreshTrayIcons() {}

}  // namespace dvr
