#pragma once
// CFrameRouter: the capture board's frames handed to the channels. Preview
// pictures go to the views of their cameras (a quad picture is cut into its
// four cameras first); encoded frames go to their channel's recording logic,
// audio to every channel that takes that sound, and a board's fault is kept
// for the core's timer. A refused frame raises the database warning (once
// until a frame is stored again) and, with DiskWarningPopup, asks the owner
// for the popup.
//
// The board's capture threads call OnEncoded, its preview thread OnPreview;
// the flags are set and read from any thread.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/boards/capture_board.h"
#include "recorder/channel_set.h"
#include "recorder/events/disk_warning_latch.h"
#include "recorder/frame_rate_display.h"

namespace recorder {

class CFrameRouter {
 public:
  static constexpr int kBoardNotices = 8;
  // Posts a message to the owner (from a capture thread).
  using PostToOwner = std::function<void(uint32_t message)>;
  // Takes a board's sound for a camera that records it (capture threads).
  using SoundTaker = std::function<void(int camera, const uint8_t* data, uint32_t length)>;

  CFrameRouter(const CChannelSet& channels, events::CDiskWarningLatch& diskWarning,
               PostToOwner post);
  CFrameRouter(const CFrameRouter&) = delete;
  CFrameRouter& operator=(const CFrameRouter&) = delete;

  // The board's callbacks; the context is the router.
  static void PreviewCallback(void* context, tagM4_PREVIEW_FRAME* frame);
  static void EncodeCallback(void* context, tagM4_ENCODE_FRAME* frame);

  void OnPreview(const tagM4_PREVIEW_FRAME& frame);
  void OnEncoded(const tagM4_ENCODE_FRAME& frame);
  // A network camera's picture (BGR24, bottom row first) or, without one,
  // its new connection state, on the camera's reading thread: shown, and
  // recorded through the channel's encoder. Board frames never reach a
  // network camera's channel. While the screen shows split 4 the picture of
  // a quad source (SetQuadSources) is cut: its quarters go to the camera's
  // view and the three after it that are board cameras' views, below
  // min(channels, 32).
  void OnNetworkPicture(int camera, const uint8_t* picture, int width, int height,
                        uint32_t length, int state);

  // The screen shows split 4 (the user-interface thread sets it).
  void SetQuadScreen(bool quad) { quadScreen_ = quad; }
  // The network cameras whose source sends four cameras in one picture
  // (bit n for camera n); only their pictures are cut in split 4.
  void SetQuadSources(uint32_t cameras) { quadSources_ = cameras; }
  // The disk-halt flag the channels record with.
  void SetSaveHalt(bool halt) { diskHalt_ = halt; }
  // The E Record flag: while on, every channel records all its frames.
  void SetEmergencyRecord(bool on) { eRecord_ = on; }
  bool emergencyRecord() const { return eRecord_; }
  // Before the board opens.
  void SetSoundTaker(SoundTaker taker) { soundTaker_ = std::move(taker); }
  bool saveHalted() const { return diskHalt_; }
  void SetDiskWarningPopup(bool popup) { diskWarningPopup_ = popup; }
  // FrameCount bit 0: every record handed to a channel is counted there.
  void SetFrameRates(CFrameRateDisplay* rates) { frameRates_ = rates; }
  // After the operator answered the database alert, the next refused frame
  // asks for the popup again even within the same refusal run.
  void RearmDiskWarningPopup() { popupRearmed_ = true; }
  // Pictures stored since the last reset.
  void ResetSavedFrames() { savedFrames_ = 0; }
  uint64_t savedFrames() const { return savedFrames_; }
  // Video frames of the board handed to a channel since the start, stored
  // or not.
  uint64_t deliveredFrames() const { return deliveredFrames_; }
  // Counts the preview callbacks under way, for the board's stop.
  std::atomic<int>* previewBusy() { return &previewBusy_; }
  // True once for each fault of board 0..7 since the last call.
  bool TakeBoardNotice(int board);
  // Called on the capture thread after a board's fault was noted, for the
  // core to take it soon (before the board opens).
  void SetBoardNoticeWaker(std::function<void()> wake) { wakeOnNotice_ = std::move(wake); }

 private:
  void HandFrameToChannel(CCameraChannel& target, const tagM4_ENCODE_FRAME& frame);
  // A network camera's whole picture, or its connection state without one,
  // through its view's preview path.
  void ShowNetworkPicture(CCameraChannel& target, int camera, const uint8_t* picture, int width,
                          int height, uint32_t length, int state);
  // Quarter 0..3 of a quad picture through the view's preview path, cut
  // into `quarter`; false when the picture does not cut.
  static bool ShowQuarter(CCameraChannel& target, const uint8_t* picture, uint32_t length,
                          int width, int height, int format, int quarter, bool loss,
                          std::vector<uint8_t>& cut);
  // A board camera's channel of view `index` (null for a network camera's).
  CCameraChannel* BoardChannel(int index) const;

  const CChannelSet& channels_;
  events::CDiskWarningLatch& diskWarning_;
  PostToOwner post_;
  SoundTaker soundTaker_;
  std::function<void()> wakeOnNotice_;
  std::atomic<bool> diskHalt_{false};
  std::atomic<bool> diskWarningPopup_{false};  // DiskWarningPopup
  std::atomic<bool> popupRearmed_{false};
  std::atomic<CFrameRateDisplay*> frameRates_{nullptr};
  std::atomic<bool> eRecord_{false};           // the E Record button
  std::atomic<bool> quadScreen_{false};
  std::atomic<uint32_t> quadSources_{0};
  // Written by one thread each and often (every stored frame, every preview
  // picture, every timer tick), each on a cache line of its own, so that
  // none of them takes the flags above away from the frame threads.
  alignas(64) std::atomic<uint64_t> savedFrames_{0};
  alignas(64) std::atomic<uint64_t> deliveredFrames_{0};
  alignas(64) std::atomic<int> previewBusy_{0};
  alignas(64) std::array<std::atomic<bool>, kBoardNotices> boardNotices_{};
  std::vector<uint8_t> previewPicture_;  // the board's one preview thread
  std::array<std::vector<uint8_t>, 32> networkPictures_;  // a thread per network camera: burnt texts
  std::array<std::vector<uint8_t>, 32> networkFrames_;
};

}  // namespace recorder
