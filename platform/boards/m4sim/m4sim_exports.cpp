// The M4_ entry points of the simulated capture board library. A variant of
// the library can be built without one entry (M4SIM_WITHOUT_OSD_DATA,
// M4SIM_WITHOUT_ENCODING_OPTION) to check that binding notices.

#include "platform/boards/m4board_abi.h"
#include "platform/boards/m4sim/sim_device.h"

using m4sim::Colour;
using m4sim::SimDevice;

namespace {
// The entries keep no state themselves: whatever they set or read lives in this one device,
// whichever thread calls.
SimDevice& Device() { return SimDevice::Instance(); }
}  // namespace

extern "C" {

int M4_GetMaxDevice(void) { return Device().MaxDevice(); }
int M4_OpenDevice(int videoSort) { return Device().Open(videoSort); }
int M4_CloseDevice(void) { return Device().Close(); }
// Channel -1 stands for all channels in the device's StartCapture and StopCapture.
int M4_StartCaptureAll(void) { return Device().StartCapture(-1); }
// A negative channel is turned away here; passed on, -1 would start every channel instead of
// failing.
int M4_StartCapture(int channel) { return channel < 0 ? 0 : Device().StartCapture(channel); }
int M4_StopCaptureAll(void) { return Device().StopCapture(-1); }
// The same guard as for starting: -1 from a caller must not stop all the recordings.
int M4_StopCapture(int channel) { return channel < 0 ? 0 : Device().StopCapture(channel); }
int M4_SetEncodeDataCallbackProc(M4_ENCODE_CALLBACK callback, void* context) {
  return Device().SetEncodeCallback(callback, context);
}
int M4_StartPreview(void) { return Device().StartPreview(); }
// Both preview entries start the same preview; the simulation makes no difference between them.
int M4_StartPreview2(void) { return Device().StartPreview(); }
int M4_StopPreview(void) { return Device().StopPreview(); }
int M4_SetPreviewCallbackProc(M4_PREVIEW_CALLBACK callback, void* context) {
  return Device().SetPreviewCallback(callback, context);
}
int M4_SetPreviewSplitCnt(int split) { return Device().SetSplit(split); }
int M4_GetPreviewSplitCnt(void) { return Device().Split(); }
int M4_SetPreviewStartCh(int channel) { return Device().SetStartChannel(channel); }
int M4_GetPreviewStartCh(void) { return Device().StartChannel(); }
int M4_EnableCamera(int channel, int on) { return Device().EnableCamera(channel, on); }
// The four colour controls share one setter and one getter in the device, told apart by the Colour
// value.
int M4_SetBrightness(int channel, int value) {
  return Device().SetColour(channel, Colour::Brightness, value);
}
int M4_SetContrast(int channel, int value) {
  return Device().SetColour(channel, Colour::Contrast, value);
}
int M4_SetHue(int channel, int value) { return Device().SetColour(channel, Colour::Hue, value); }
int M4_SetSaturation(int channel, int value) {
  return Device().SetColour(channel, Colour::Saturation, value);
}
int M4_GetBrightness(int channel) { return Device().GetColour(channel, Colour::Brightness); }
int M4_GetContrast(int channel) { return Device().GetColour(channel, Colour::Contrast); }
int M4_GetHue(int channel) { return Device().GetColour(channel, Colour::Hue); }
int M4_GetSaturation(int channel) { return Device().GetColour(channel, Colour::Saturation); }
int M4_QuerrySensorInput(uint32_t* inputs) { return Device().QuerySensors(inputs); }
int M4_SelectRelayOut(const uint16_t* relays) { return Device().SelectRelays(relays); }
int M4_SelectCameraOut(int channel) { return Device().SelectCameraOut(channel); }
int M4_SetUseMotionDetection(int channel, int on) {
  return Device().SetMotionDetection(channel, on);
}
int M4_IsMotionDetectionUse(int channel) { return Device().MotionDetection(channel); }
// This entry and M4_SetMotionSensitiveValue reach the same device setter with the same arguments,
// so callers may use either one.
int M4_SetMotionDetectionSensitive(int channel, int value) {
  return Device().SetMotionSensitivity(channel, value);
}
int M4_SetMotionSensitiveValue(int channel, int value) {
  return Device().SetMotionSensitivity(channel, value);
}
#ifndef M4SIM_WITHOUT_ENCODING_OPTION
// Leaving this out removes the symbol from the library. The entry table marks it as not required,
// unlike M4_SetOSDData, so the two build variants exercise both cases of binding.
int M4_SetEncodingOption(int option, int keyOnly, int keyIntervalSeconds) {
  return Device().SetEncodingOption(option, keyOnly, keyIntervalSeconds);
}
#endif
// The pointer goes on unread; nothing is checked at this level.
int M4_SetBitrateCommand(int channel, const tagM4_BITRATE_CMD* command) {
  return Device().SetBitrate(channel, command);
}
int M4_SetAudioEnabled(int channel, int on) { return Device().SetAudio(channel, on); }
// Takes a board number, not a channel: one size code serves the board's four channels.
// M4_ResetDevice counts in boards too.
int M4_SetCaptureImageSize(int board, int sizeCode) {
  return Device().SetImageSize(board, sizeCode);
}
int M4_SetupWatchdog(int use, int seconds) { return Device().SetupWatchdog(use, seconds); }
int M4_InitColorCtrl(int channel) { return Device().InitColours(channel); }
// The simulated boards keep no command or audio side channel: nothing to read.
int M4_Geti64Command(int, uint8_t*, int) { return 0; }
// The buffer stays untouched, so a caller must go by the result of 0 and not read it.
int M4_Geti64Audio(int, uint8_t*, int) { return 0; }
// Borders are not simulated: the on value is dropped, and the result only tells whether the
// channel is valid. The border and OSD colours are treated the same way.
int M4_SetUseBorder(int channel, int) { return Device().ValidChannel(channel) ? 1 : 0; }
int M4_SetBorderColor(int channel, uint32_t) { return Device().ValidChannel(channel) ? 1 : 0; }
// Null is the device's sign for removing the text.
int M4_SetOSDClear(int channel) { return Device().SetOsdText(channel, nullptr); }
int M4_SetOSDColor(int channel, uint32_t) { return Device().ValidChannel(channel) ? 1 : 0; }
#ifndef M4SIM_WITHOUT_OSD_DATA
// A null text is replaced so that it cannot be taken for the clearing call above. The position is
// ignored.
int M4_SetOSDData(int channel, int, int, const char* text) {
  return Device().SetOsdText(channel, text ? text : "");
}
#endif
int M4_SetIORFirmWare(int on) { return Device().SetFirmware(on); }
int M4_ResetDevice(int board) { return Device().ResetBoard(board); }
// Passes both values in one device call, so the caller need not go through a split and a start
// channel that do not belong together.
int M4_SetPreviewSplitAndStartCh(int split, int channel) {
  return Device().SetSplitAndStart(split, channel);
}

}  // extern "C"
