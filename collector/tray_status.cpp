/*
 * Turns the start's status word into the tray icon and tip, and reads the central-station switch
 * from the profile file.
 */
#include "collector/tray_status.h"

#include <cstdlib>

#include "collector/capture.h"
#include "platform/win/paths.h"
#include "platform/win/profile.h"

namespace collector {

TrayState TrayStateOf(uint32_t status) {
  if (!(status & kStatusAllOpened)) return {kIconNormal, "Serial port is not opened"};
  if (!(status & kStatusLinked)) return {kIconNormal, "Fail to connect to DVR"};
  // This bit reports a failure when set, while the two above report one when clear, hence no
  // negation here.
  if (status & kStatusNoLibrary) return {kIconNormal, "Fail to open library"};
  return {kIconCapturing, "Capturing data ... "};
}

// atoi skips leading blanks and stops at the first non-digit, so " 1x" is on; an empty or missing
// entry gives 0, off.
bool UseCmsFromText(const std::string& text) { return std::atoi(text.c_str()) == 1; }

bool ReadUseCms() {
  return UseCmsFromText(win::GetPrivateProfileString("CMS", "USECMS", "",
                                                     win::WindowsDirectory() / "halvane.dat"));
}

}  // namespace collector
