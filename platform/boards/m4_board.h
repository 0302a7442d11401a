#pragma once
// CM4Board: the binding of the MPEG-4 capture board library. Bind loads the
// library by name and resolves every entry point at once; each forwarder
// calls its entry, or does nothing and gives 0 when library or entry is
// missing. The library stays loaded until the binding is destroyed.

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/boards/board_library.h"
#include "platform/boards/m4board_abi.h"

namespace boards {

class CM4Board {
 public:
  static constexpr const char* kLibraryName = "M4TervikDll.dll";

  // folder: where the library lies (empty: the program folder, see LibraryPath).
  explicit CM4Board(std::filesystem::path folder = {});
  ~CM4Board();
  CM4Board(const CM4Board&) = delete;
  CM4Board& operator=(const CM4Board&) = delete;

  // 1 at once when bound; else loads the library and gives 1 when every
  // required entry resolved. On failure the library is freed again, so that
  // a later Bind tries afresh (and fails again while an entry is missing).
  int Bind();
  // The same for a given library file.
  int BindFile(const std::filesystem::path& file);
  bool IsBound() const { return bound_; }
  // Why the last bind failed (empty after success).
  const std::string& BindError() const { return bindError_; }

  int GetMaxDevice();
  int OpenDevice(int videoSort);
  int CloseDevice();
  int StartCaptureAll();
  int StartCapture(int channel);
  int StopCaptureAll();
  int StopCapture(int channel);
  int SetEncodeDataCallbackProc(M4_ENCODE_CALLBACK callback, void* context);
  int StartPreview();
  int StartPreview2();
  int StopPreview();
  int SetPreviewCallbackProc(M4_PREVIEW_CALLBACK callback, void* context);
  int SetPreviewStartCh(int channel);
  int EnableCamera(int channel, int on);
  int SetBrightness(int channel, int value);
  int SetContrast(int channel, int value);
  int SetHue(int channel, int value);
  int SetSaturation(int channel, int value);
  int GetBrightness(int channel);
  int GetContrast(int channel);
  int GetHue(int channel);
  int GetSaturation(int channel);
  int QuerrySensorInput(uint32_t* inputs);
  int SelectRelayOut(const uint16_t* relays);
  int SelectCameraOut(int channel);
  int SetUseMotionDetection(int channel, int on);
  int IsMotionDetectionUse(int channel);
  int SetMotionDetectionSensitive(int channel, int value);
  int SetEncodingOption(int option, int keyOnly, int keyInterval);
  int SetBitrateCommand(int channel, const tagM4_BITRATE_CMD* command);
  int SetAudioEnabled(int channel, int on);
  int SetCaptureImageSize(int board, int sizeCode);
  int SetupWatchdog(int use, int seconds);
  int SetIORFirmWare(int on);
  int ResetDevice(int board);
  int SetPreviewSplitAndStartCh(int split, int channel);

 private:
  void ClearEntries();

  std::filesystem::path folder_;
  SharedLibrary library_;
  bool bound_ = false;
  std::string bindError_;
#define M4_ENTRY_POINTER(name, required) decltype(&::name) p_##name = nullptr;
  M4_ENTRY_POINTS(M4_ENTRY_POINTER)
#undef M4_ENTRY_POINTER
};

}  // namespace boards
