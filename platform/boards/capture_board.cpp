/*
 * Runs one capture back end and an optional speaker-out board through three states: closed, open
 * and previewing. Open picks the back end by board type, StartPreview and StopPreview move between
 * open and previewing, and Close leads back to closed from either. Many settings go through
 * Forward, which asks only that a back end exists; others also check the state. The horn states
 * live in a table here, which is what GetHornStates reads.
 */
#include "platform/boards/capture_board.h"

#include <cstdio>
#include <string>
#include <thread>
#include <utility>

namespace boards {

// horn_ is built from the member libraryFolder_ because the parameter has been moved from by then,
// so libraryFolder_ must stay declared before horn_.
CCaptureBoard::CCaptureBoard(MessageSink messages, std::filesystem::path libraryFolder,
                             CaptureSourceTypes types)
    : messages_(std::move(messages)),
      libraryFolder_(std::move(libraryFolder)),
      types_(std::move(types)),
      horn_(libraryFolder_) {
  for (int i = 0; i < kHornCount; ++i) hornTable_[i] = {static_cast<uint32_t>(i), 0, 0};
}

CCaptureBoard::~CCaptureBoard() { Close(); }

void CCaptureBoard::Fail(std::string_view text) {
  // Without a sink the text goes to stderr; the length is passed along because a string_view need
  // not end in a null character.
  if (messages_)
    messages_(text);
  else
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

void CCaptureBoard::SetStopPauses(std::chrono::milliseconds step,
                                  std::chrono::milliseconds after) {
  stopStep_ = step;
  stopAfter_ = after;
}

bool CCaptureBoard::MakeSource(int boardType) {
  const CaptureSourceType* type = FindSourceType(types_, boardType);
  if (!type) {
    Fail("Board type error! The recorder has no capture board back end.");
    return false;
  }
  // Opening the same board type again keeps the back end object. source_ is tested too, because
  // sourceType_ starts at 0 and says nothing until a back end has been made.
  if (source_ && sourceType_ == type->boardType) return true;
  source_ = type->make(libraryFolder_);
  sourceType_ = type->boardType;
  return true;
}

int CCaptureBoard::Open(int boardType, int videoFormat, int videoSort, int overlay, int speakOut,
                        int channelCount, const std::vector<CaptureCameraSettings>& cameras,
                        void* context, M4_PREVIEW_CALLBACK previewCallback,
                        M4_ENCODE_CALLBACK encodeCallback) {
  // A speaker-out board that does not bind, or that reports no boards, only sets kHornMissing; the
  // capture board is opened all the same. GetBoardCount is asked only once Bind has succeeded.
  if (speakOut) hornMode_ = horn_.Bind() && horn_.GetBoardCount() > 0 ? kHornPresent : kHornMissing;
  if (!MakeSource(boardType)) return 0;
  const CaptureOpening opening{.videoFormat = videoFormat,
                               .videoSort = videoSort,
                               .overlay = overlay,
                               .channelCount = channelCount,
                               .cameras = cameras,
                               .context = context,
                               .previewCallback = previewCallback,
                               .encodeCallback = encodeCallback};
  std::string failure;
  // The back end fills in failure, which is then shown to the user as it stands.
  if (!source_->Open(opening, failure)) {
    Fail(failure);
    return 0;
  }
  // Reached only when the back end has opened, so after a failed first open the state is still
  // kClosed and Close has nothing to undo.
  state_ = kOpen;
  if (hornMode_ == kHornPresent) horn_.OpenDevice(0);
  return 1;
}

void CCaptureBoard::Close() {
  // A second Close, such as the destructor's, ends here. Past this line an Open has succeeded, so
  // source_ is not null.
  if (state_ == kClosed) return;
  if (hornMode_ == kHornPresent) horn_.CloseDevice();
  if (state_ == kPreviewing) StopPreview(nullptr);
  source_->Close();
  state_ = kClosed;
}

int CCaptureBoard::StartPreview(int overlay) {
  // A second start while previewing gives 0 and does not reach the back end.
  if (state_ != kOpen) return 0;
  const int r = source_->StartPreview(overlay);
  state_ = kPreviewing;
  return r;
}

// Blocks the calling thread: with the default pauses at least 600 ms, plus 100 ms for each further
// look at a busy counter. The wait has no limit, so it must not be called from a callback that
// holds a BusyScope on the same counter, which would then never fall to 0.
int CCaptureBoard::StopPreview(const std::atomic<int>* busyCounter) {
  if (state_ != kPreviewing) return 0;
  std::this_thread::sleep_for(stopStep_);
  while (busyCounter && busyCounter->load() > 0) std::this_thread::sleep_for(stopStep_);
  const int r = source_->StopPreview();
  // Switches every horn output off through SetHornStates, so the table reads 0 as well; without a
  // requested speaker-out the call does nothing.
  const std::array<int, kHornCount> off{};
  SetHornStates(off.data(), kHornCount);
  std::this_thread::sleep_for(stopAfter_);
  state_ = kOpen;
  return r;
}

// Like the other calls made through Forward, this does not look at state_: Close keeps the back
// end object, so the call still reaches it and the back end gives the answer.
int CCaptureBoard::StartCapture(int channel) {
  return Forward([&](CaptureSource& s) { return s.StartCapture(channel); });
}

int CCaptureBoard::StopCapture(int channel) {
  return Forward([&](CaptureSource& s) { return s.StopCapture(channel); });
}

int CCaptureBoard::QuerySensors(int* flags, int count) {
  return Forward([&](CaptureSource& s) { return s.QuerySensors(flags, count); });
}

int CCaptureBoard::SetRelays(const int* flags, int count) {
  return Forward([&](CaptureSource& s) { return s.SetRelays(flags, count); });
}

int CCaptureBoard::GetColor(int channel, uint8_t* brightness, uint8_t* contrast,
                            uint8_t* saturation, uint8_t* hue) {
  // The back end returns a colour and not a result code, so the 0 or 1 is decided here. When
  // closed, the outputs are left untouched.
  if (state_ == kClosed) return 0;
  const CaptureColour colour = source_->GetColor(channel);
  // Each output pointer may be null when the caller does not want that value.
  const auto put = [](uint8_t* out, uint8_t value) {
    if (out) *out = value;
  };
  put(brightness, colour.brightness);
  put(contrast, colour.contrast);
  put(saturation, colour.saturation);
  put(hue, colour.hue);
  return 1;
}

int CCaptureBoard::SetBrightness(int channel, int value) {
  return Forward([&](CaptureSource& s) { return s.SetBrightness(channel, value); });
}

int CCaptureBoard::SetContrast(int channel, int value) {
  return Forward([&](CaptureSource& s) { return s.SetContrast(channel, value); });
}

int CCaptureBoard::SetSaturation(int channel, int value) {
  return Forward([&](CaptureSource& s) { return s.SetSaturation(channel, value); });
}

int CCaptureBoard::SetHue(int channel, int value) {
  return Forward([&](CaptureSource& s) { return s.SetHue(channel, value); });
}

int CCaptureBoard::SetupWatchdog(int use, int time, int bell) {
  // Stricter than Forward: after Close this gives 0 although the back end object still exists.
  if (state_ == kClosed) return 0;
  return source_->SetupWatchdog(use, time, bell);
}

int CCaptureBoard::SelectCameraOut(int channel) {
  return Forward([&](CaptureSource& s) { return s.SelectCameraOut(channel); });
}

int CCaptureBoard::SetPreviewSplitAndStartCh(int split, int firstChannel) {
  if (state_ == kClosed) return 0;
  return source_->SetPreviewSplitAndStartCh(split, firstChannel);
}

int CCaptureBoard::SetPreviewStartCh(int channel) {
  return Forward([&](CaptureSource& s) { return s.SetPreviewStartCh(channel); });
}

int CCaptureBoard::SetEncodingOption(int keyOnly, int keyInterval) {
  return Forward([&](CaptureSource& s) { return s.SetEncodingOption(keyOnly, keyInterval); });
}

int CCaptureBoard::SetUseMotionDetection(int channel, int on) {
  return Forward([&](CaptureSource& s) { return s.SetUseMotionDetection(channel, on); });
}

int CCaptureBoard::SetMotionSensitivity(int channel, int value) {
  return Forward([&](CaptureSource& s) { return s.SetMotionSensitivity(channel, value); });
}

int CCaptureBoard::SetBitrate(int channel, int mode, int quality, int bitrate, int maximum,
                              int minimum) {
  return Forward([&](CaptureSource& s) {
    return s.SetBitrate(channel, mode, quality, bitrate, maximum, minimum);
  });
}

int CCaptureBoard::SetAudioEnabled(int channel, int on) {
  return Forward([&](CaptureSource& s) { return s.SetAudioEnabled(channel, on); });
}

int CCaptureBoard::ResetDevice(int board) {
  // An open board that is not previewing is refused as well.
  if (state_ != kPreviewing) return 0;
  return source_->ResetDevice(board);
}

// Takes only a full set of kHornCount flags. The table is updated even when the board is missing,
// so GetHornStates gives back what was asked for; any nonzero flag, say 5, is stored as 1.
int CCaptureBoard::SetHornStates(const int* flags, int count) {
  if (count != kHornCount || hornMode_ == kHornNotRequested || !flags) return 0;
  for (int i = 0; i < kHornCount; ++i)
    hornTable_[i] = {static_cast<uint32_t>(i), flags[i] ? 1u : 0u, 0};
  if (hornMode_ == kHornPresent) horn_.SetupHorn(hornTable_.data(), kHornCount);
  return 1;
}

// Copies at most count states but returns kHornCount whatever count is, so a call with null states
// just asks for the number of outputs.
int CCaptureBoard::GetHornStates(int* states, int count) const {
  if (hornMode_ == kHornNotRequested) return 0;
  for (int i = 0; states && i < count && i < kHornCount; ++i)
    states[i] = static_cast<int>(hornTable_[i].state);
  return kHornCount;
}

// The same for bytes; the table holds only 0 or 1, so the narrowing loses nothing.
int CCaptureBoard::GetHornStates(uint8_t* states, int count) const {
  if (hornMode_ == kHornNotRequested) return 0;
  for (int i = 0; states && i < count && i < kHornCount; ++i)
    states[i] = static_cast<uint8_t>(hornTable_[i].state);
  return kHornCount;
}

}  // namespace boards
