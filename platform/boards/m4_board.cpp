/*
 * Binds the capture board library at run time and forwards calls to it. Bind works out the
 * library's path and BindFile loads it, filling one pointer per name in the M4_ENTRY_POINTS list.
 * The forwarders then go through Call, which tests the pointer alone, so they may be called before
 * a bind or after a failed one. A failed bind must therefore leave no pointer set.
 */
#include "platform/boards/m4_board.h"

#include <utility>

namespace boards {

namespace {

// Calls an entry when it was resolved; 0 otherwise.
template <typename F, typename... A>
int Call(F entry, A... args) {
  // A caller cannot tell a missing entry from one that itself returned 0; both read as failure, or
  // as a value of 0.
  return entry ? entry(args...) : 0;
}

}  // namespace

// Only stores the folder; nothing is loaded until Bind.
CM4Board::CM4Board(std::filesystem::path folder) : folder_(std::move(folder)) {}

CM4Board::~CM4Board() = default;

int CM4Board::Bind() {
  if (bound_) return 1;
  return BindFile(LibraryPath(kLibraryName, folder_));
}

int CM4Board::BindFile(const std::filesystem::path& file) {
  // Once bound, a different file is ignored and the call still gives 1.
  if (bound_) return 1;
  if (!library_.Open(file)) {
    bindError_ = library_.error();
    return 0;
  }
  // Gathers the names of all missing required entries, so that one failed bind reports them
  // together: A and B missing gives "A, B".
  std::string missing;
// Resolve runs before required is tested, so optional entries are looked up too; a missing one
// stays out of the message and does not fail the bind.
#define M4_RESOLVE(name, required)                                      \
  if (!Resolve(library_, #name, p_##name) && (required))                \
    missing += missing.empty() ? #name : ", " #name;
  M4_ENTRY_POINTS(M4_RESOLVE)
#undef M4_RESOLVE
  if (!missing.empty()) {
    bindError_ = file.filename().string() + " lacks " + missing;
    // Entries that did resolve point into the library about to be freed. Left set, they would pass
    // the null test in Call and jump into unloaded code.
    ClearEntries();
    library_.Close();
    return 0;
  }
  bindError_.clear();
  bound_ = true;
  return 1;
}

void CM4Board::ClearEntries() {
// Expands the same list as the resolving step, so an entry added to the list is cleared here as
// well.
#define M4_CLEAR(name, required) p_##name = nullptr;
  M4_ENTRY_POINTS(M4_CLEAR)
#undef M4_CLEAR
}

// Gives 0 boards while unbound.
int CM4Board::GetMaxDevice() { return Call(p_M4_GetMaxDevice); }
int CM4Board::OpenDevice(int videoSort) { return Call(p_M4_OpenDevice, videoSort); }
int CM4Board::CloseDevice() { return Call(p_M4_CloseDevice); }
int CM4Board::StartCaptureAll() { return Call(p_M4_StartCaptureAll); }
int CM4Board::StartCapture(int channel) { return Call(p_M4_StartCapture, channel); }
int CM4Board::StopCaptureAll() { return Call(p_M4_StopCaptureAll); }
int CM4Board::StopCapture(int channel) { return Call(p_M4_StopCapture, channel); }
int CM4Board::SetEncodeDataCallbackProc(M4_ENCODE_CALLBACK callback, void* context) {
  return Call(p_M4_SetEncodeDataCallbackProc, callback, context);
}
int CM4Board::StartPreview() { return Call(p_M4_StartPreview); }
int CM4Board::StartPreview2() { return Call(p_M4_StartPreview2); }
int CM4Board::StopPreview() { return Call(p_M4_StopPreview); }
int CM4Board::SetPreviewCallbackProc(M4_PREVIEW_CALLBACK callback, void* context) {
  return Call(p_M4_SetPreviewCallbackProc, callback, context);
}
int CM4Board::SetPreviewStartCh(int channel) { return Call(p_M4_SetPreviewStartCh, channel); }
int CM4Board::EnableCamera(int channel, int on) { return Call(p_M4_EnableCamera, channel, on); }
int CM4Board::SetBrightness(int channel, int value) {
  return Call(p_M4_SetBrightness, channel, value);
}
int CM4Board::SetContrast(int channel, int value) { return Call(p_M4_SetContrast, channel, value); }
int CM4Board::SetHue(int channel, int value) { return Call(p_M4_SetHue, channel, value); }
int CM4Board::SetSaturation(int channel, int value) {
  return Call(p_M4_SetSaturation, channel, value);
}
// For the four colour getters a missing entry reads as the value 0.
int CM4Board::GetBrightness(int channel) { return Call(p_M4_GetBrightness, channel); }
int CM4Board::GetContrast(int channel) { return Call(p_M4_GetContrast, channel); }
int CM4Board::GetHue(int channel) { return Call(p_M4_GetHue, channel); }
int CM4Board::GetSaturation(int channel) { return Call(p_M4_GetSaturation, channel); }
// Without the entry the word is left untouched, so the caller sets it beforehand and checks the
// result.
int CM4Board::QuerrySensorInput(uint32_t* inputs) { return Call(p_M4_QuerrySensorInput, inputs); }
int CM4Board::SelectRelayOut(const uint16_t* relays) { return Call(p_M4_SelectRelayOut, relays); }
int CM4Board::SelectCameraOut(int channel) { return Call(p_M4_SelectCameraOut, channel); }
int CM4Board::SetUseMotionDetection(int channel, int on) {
  return Call(p_M4_SetUseMotionDetection, channel, on);
}
int CM4Board::IsMotionDetectionUse(int channel) { return Call(p_M4_IsMotionDetectionUse, channel); }
int CM4Board::SetMotionDetectionSensitive(int channel, int value) {
  return Call(p_M4_SetMotionDetectionSensitive, channel, value);
}
int CM4Board::SetEncodingOption(int option, int keyOnly, int keyInterval) {
  return Call(p_M4_SetEncodingOption, option, keyOnly, keyInterval);
}
int CM4Board::SetBitrateCommand(int channel, const tagM4_BITRATE_CMD* command) {
  return Call(p_M4_SetBitrateCommand, channel, command);
}
int CM4Board::SetAudioEnabled(int channel, int on) {
  return Call(p_M4_SetAudioEnabled, channel, on);
}
int CM4Board::SetCaptureImageSize(int board, int sizeCode) {
  return Call(p_M4_SetCaptureImageSize, board, sizeCode);
}
int CM4Board::SetupWatchdog(int use, int seconds) { return Call(p_M4_SetupWatchdog, use, seconds); }
int CM4Board::SetIORFirmWare(int on) { return Call(p_M4_SetIORFirmWare, on); }
int CM4Board::ResetDevice(int board) { return Call(p_M4_ResetDevice, board); }
int CM4Board::SetPreviewSplitAndStartCh(int split, int channel) {
  return Call(p_M4_SetPreviewSplitAndStartCh, split, channel);
}

}  // namespace boards
