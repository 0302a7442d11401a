/*
 * Simulates capture boards in software: a capture thread hands encoded video, motion, sound and
 * fault records to one callback, and a preview thread hands drawn pictures to another. Both
 * threads, the entry points and the control socket's commands share the device state under mutex_,
 * which is released while loops are rendered, pictures drawn, callbacks run and threads joined, so
 * state must be checked again after each such gap. Video comes from loops rendered beforehand; a
 * loop whose parameters no longer match the channel's settings is rendered again before use. Open
 * starts capture, while preview has its own start and stop.
 */
#include "platform/boards/m4sim/sim_device.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sstream>

#include "platform/boards/m4sim/sim_commands.h"
#include "platform/boards/m4sim_client.h"
#include "platform/win/paths.h"
#include "platform/win/systime.h"

namespace m4sim {
namespace {

// Differs from -1 (idle) and from every channel number, so a wait for one channel ignores fault
// delivery while a wait for all channels includes it.
constexpr int kFaultBusy = -2;
constexpr int kAudioRate = 8000;
constexpr int kValidSplits[] = {1, 4, 6, 9, 10, 16, 33};

codecs::PixelLayout PreviewLayout(int format) {
  return format == M4_FORMAT_BGR24 ? codecs::PixelLayout::Bgr24BottomUp
                                   : codecs::PixelLayout::Uyvy;
}

std::string WallClock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

}  // namespace

// The device is created on first use and destroyed at program exit, where the destructor closes
// it.
SimDevice& SimDevice::Instance() {
  static SimDevice device;
  return device;
}

// Destroying a std::thread that is still joinable ends the program, so the threads are stopped
// first; Close does nothing on a device that is not open.
SimDevice::~SimDevice() { Close(); }

// A positive rate in the settings overrides the video standard. Like the other private helpers
// that take no lock, this expects mutex_ to be held.
int SimDevice::FrameRate() const {
  if (settings_.frameRate > 0) return settings_.frameRate;
  return videoSort_ == 1 ? 25 : 30;
}

// Codes not listed, including the 0 that Open sets, give 352 wide. Every size here is a multiple
// of 16 both ways, so the 16-pixel motion cells cover the picture exactly.
void SimDevice::FrameSize(int board, int& width, int& height) const {
  const bool pal = videoSort_ == 1;
  switch (sizeCode_[board]) {
    case 2: case 9: case 13: case 14: case 16:
      width = 704;
      height = pal ? 288 : 240;
      break;
    case 4: case 5: case 8: case 12: case 15:
      width = 704;
      height = pal ? 576 : 480;
      break;
    case 17: case 18: case 19: case 20: case 21: case 22: case 25:
      width = 176;
      height = pal ? 144 : 112;
      break;
    default:
      width = 352;
      height = pal ? 288 : 240;
  }
}

// Gathers what a rendered loop depends on; comparing the result with a loop's own params tells
// whether that loop is stale. A new setting that changes the encoded pictures must enter here, or
// the old loop stays in use. With 25 frames a second and a key interval of 2 seconds keyInterval
// is 50; with key frames only it is 1.
LoopParams SimDevice::LoopParamsOf(int channel) const {
  LoopParams p;
  p.camera = channel;
  FrameSize(channel / M4_CHANNELS_PER_BOARD, p.width, p.height);
  p.frameRate = FrameRate();
  p.keyInterval = keyOnly_ ? 1 : std::max(1, keySeconds_) * p.frameRate;
  p.frames = LoopFrames(p.frameRate, settings_.loopSeconds, p.keyInterval);
  p.quantizer = channels_[channel].bitrate.quantizer;
  p.motion = channels_[channel].motion;
  return p;
}

// Renders the loops of the channels whose loop is missing or stale, one
// thread a channel, without holding the lock.
void SimDevice::RenderLoops(std::unique_lock<std::mutex>& lock, const std::vector<int>& list) {
  // The parameters are copied under the lock, so the workers need nothing from the device while it
  // is released.
  std::vector<LoopParams> wanted;
  for (int c : list)
    if (!channels_[c].loop || !(channels_[c].loop->params == LoopParamsOf(c)))
      wanted.push_back(LoopParamsOf(c));
  if (wanted.empty()) return;
  lock.unlock();
  std::vector<std::shared_ptr<const EncodedLoop>> done(wanted.size());
  // hardware_concurrency may return 0, hence the lower bound. With 16 stale loops and 4
  // processors, four threads share the work.
  const size_t workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  for (size_t i = 0; i < std::min(workers, wanted.size()); ++i)
    pool.emplace_back([&] {
      // Each fetch of next yields a different index, so no two workers write the same element of
      // done and no lock is needed.
      for (size_t j; (j = next++) < wanted.size();) done[j] = RenderLoop(wanted[j]);
    });
  // The workers hold references to locals of this method, so all must end before it goes on.
  for (auto& t : pool) t.join();
  lock.lock();
  for (size_t i = 0; i < wanted.size(); ++i) {
    Channel& ch = channels_[wanted[i].camera];
    // Settings may have changed during the rendering. A loop that no longer fits, or that failed,
    // is dropped and the channel keeps what it had; DeliverChannel tries again at the next frame.
    if (done[i] && LoopParamsOf(wanted[i].camera) == wanted[i]) {
      ch.loop = done[i];
      // The new loop may be shorter, so the old position could lie past its end.
      ch.position = 0;
      ch.needKey = true;
    }
  }
}

// The caller must clear the thread's run flag under the lock first, or the thread goes back to
// waiting and the join never returns. The lock is given up during the join, so other calls may
// change the state meanwhile.
void SimDevice::StopThread(std::thread& thread, std::unique_lock<std::mutex>& lock) {
  wake_.notify_all();
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();  // stopped from its own callback: it ends after returning
    return;
  }
  // The thread needs mutex_ to see the cleared flag and leave its loop; joining with the lock held
  // would deadlock.
  lock.unlock();
  thread.join();
  lock.lock();
}

// Waits until the callback for the channel has returned, or any capture callback if channel is
// negative. A call from within such a callback returns at once, since it would otherwise wait for
// itself.
void SimDevice::WaitIdle(std::unique_lock<std::mutex>& lock, int channel) {
  if (captureThread_.get_id() == std::this_thread::get_id()) return;
  idle_.wait(lock, [&] {
    return channel < 0 ? busyChannel_ == -1 : busyChannel_ != channel;
  });
}

// The settings are read again only while closed; the board count, and with it the range of valid
// channels, stays fixed while the threads run.
int SimDevice::MaxDevice() {
  std::lock_guard lock(mutex_);
  if (!open_) settings_ = ReadSettings();
  return settings_.boards;
}

// Opening an open device succeeds and changes nothing. Otherwise the board and channel state goes
// back to its defaults, while callbacks set earlier stay in place. Fails if the settings give no
// board.
int SimDevice::Open(int videoSort) {
  std::unique_lock lock(mutex_);
  if (open_) return 1;
  win::ResetPathCache();  // the system folder may have changed since the last open
  settings_ = ReadSettings();
  if (settings_.boards < 1) return 0;
  videoSort_ = videoSort == 1 ? 1 : 0;
  split_ = 1;
  startChannel_ = 0;
  // A set bit means an inactive input, so all inputs start inactive.
  sensors_ = 0xFFFFFFFFu;
  relays_ = 0;
  spot_ = 0;
  keyOnly_ = false;
  keySeconds_ = 1;
  watchdogDeadline_.reset();
  watchdogExpired_ = false;
  sizeCode_.fill(0);
  resets_.fill(0);
  pendingFaults_ = 0;
  channels_.fill(Channel{});
  open_ = true;
  captureRun_ = true;
  // The generation is raised here, before the thread exists, so the run number it carries is
  // settled. The new thread first waits for mutex_, which this method still holds.
  captureThread_ = std::thread([this, run = ++captureGeneration_] { CaptureLoop(run); });
  lock.unlock();
  // Started after the unlock because the commands call methods that take mutex_. If the socket
  // cannot be had, Open still succeeds and the boards run without steering.
  control_ = ControlServer::Start(boards::SimControlSocketPath(),
                                  [this](std::string_view line) { return RunCommand(*this, line); });
  if (!control_)
    std::fprintf(stderr, "m4sim: control socket %s unavailable\n",
                 boards::SimControlSocketPath().c_str());
  return 1;
}

// Returns 0 if already closed. Both threads are stopped before open_ is cleared, and a call from a
// callback leaves that callback's thread to end by itself.
int SimDevice::Close() {
  std::unique_lock lock(mutex_);
  if (!open_) return 0;
  previewRun_ = false;
  StopThread(previewThread_, lock);
  captureRun_ = false;
  StopThread(captureThread_, lock);
  for (Channel& ch : channels_) ch.capturing = false;
  open_ = false;
  // Taken out under the lock but destroyed after it is released, so a command waiting for mutex_
  // can still finish.
  auto control = std::move(control_);
  lock.unlock();
  control.reset();
  return 1;
}

int SimDevice::StartCapture(int channel) {
  std::unique_lock lock(mutex_);
  if (!open_ || (channel != -1 && !Valid(channel))) return 0;
  std::vector<int> list;
  for (int c = 0; c < ChannelCount(); ++c)
    if (channel == -1 || c == channel) list.push_back(c);
  // Rendering before capturing is set spares the capture thread that work at the first frame.
  RenderLoops(lock, list);
  for (int c : list) {
    // Only a channel that was stopped restarts at a key frame; one already capturing goes on
    // undisturbed.
    if (!channels_[c].capturing) channels_[c].needKey = true;
    channels_[c].capturing = true;
  }
  return 1;
}

int SimDevice::StopCapture(int channel) {
  std::unique_lock lock(mutex_);
  if (channel != -1 && !Valid(channel)) return 0;
  for (int c = 0; c < ChannelCount(); ++c)
    if (channel == -1 || c == channel) channels_[c].capturing = false;
  // DeliverChannel tests capturing under the lock before it marks itself busy, so after this wait
  // no record of the stopped channel follows until capture is started again.
  WaitIdle(lock, channel);
  return 1;
}

// A delivery already under way finishes with the callback and context it copied; the new pair
// applies from the next one.
int SimDevice::SetEncodeCallback(M4_ENCODE_CALLBACK callback, void* context) {
  std::lock_guard lock(mutex_);
  encodeCallback_ = callback;
  encodeContext_ = context;
  return 1;
}

int SimDevice::StartPreview() {
  std::unique_lock lock(mutex_);
  if (!open_) return 0;
  if (previewRun_) return 1;
  // Assigning to a std::thread that is still joinable ends the program, so an earlier run is
  // finished first.
  if (previewThread_.joinable()) StopThread(previewThread_, lock);
  previewRun_ = true;
  previewThread_ = std::thread([this, run = ++previewGeneration_] { PreviewLoop(run); });
  return 1;
}

// Called from another thread, this returns once the preview thread has ended, so no picture
// follows. Called from the preview callback, it lets the run end after that callback returns.
int SimDevice::StopPreview() {
  std::unique_lock lock(mutex_);
  if (!previewRun_) return 0;
  previewRun_ = false;
  StopThread(previewThread_, lock);
  return 1;
}

int SimDevice::SetPreviewCallback(M4_PREVIEW_CALLBACK callback, void* context) {
  std::lock_guard lock(mutex_);
  previewCallback_ = callback;
  previewContext_ = context;
  return 1;
}

int SimDevice::SetSplit(int split) {
  std::lock_guard lock(mutex_);
  if (refuseLayout_ || std::find(std::begin(kValidSplits), std::end(kValidSplits), split) ==
                           std::end(kValidSplits))
    return 0;
  split_ = split;
  return 1;
}

int SimDevice::Split() {
  std::lock_guard lock(mutex_);
  return split_;
}

int SimDevice::SetStartChannel(int channel) {
  std::lock_guard lock(mutex_);
  if (refuseLayout_ || !Valid(channel)) return 0;
  startChannel_ = channel;
  return 1;
}

int SimDevice::StartChannel() {
  std::lock_guard lock(mutex_);
  return startChannel_;
}

// Everything is checked before either value is written, so a refused change leaves split and start
// channel as they were.
int SimDevice::SetSplitAndStart(int split, int channel) {
  std::lock_guard lock(mutex_);
  if (refuseLayout_ || !Valid(channel) ||
      std::find(std::begin(kValidSplits), std::end(kValidSplits), split) ==
          std::end(kValidSplits))
    return 0;
  split_ = split;
  startChannel_ = channel;
  return 1;
}

// Locks for callers outside the class. Methods that already hold mutex_ use Valid, because
// std::mutex cannot be locked twice by one thread.
bool SimDevice::ValidChannel(int channel) {
  std::lock_guard lock(mutex_);
  return Valid(channel);
}

int SimDevice::EnableCamera(int channel, int on) {
  std::lock_guard lock(mutex_);
  if (!Valid(channel)) return 0;
  channels_[channel].enabled = on != 0;
  return 1;
}

int SimDevice::SetColour(int channel, Colour which, int value) {
  std::lock_guard lock(mutex_);
  if (!Valid(channel)) return 0;
  // Keeps the low 8 bits rather than clamping: 256 is stored as 0 and -1 as 255.
  channels_[channel].colour[static_cast<int>(which)] = value & 0xFF;
  return 1;
}

int SimDevice::GetColour(int channel, Colour which) {
  std::lock_guard lock(mutex_);
  return Valid(channel) ? channels_[channel].colour[static_cast<int>(which)] : 0;
}

int SimDevice::InitColours(int channel) {
  std::lock_guard lock(mutex_);
  if (!Valid(channel)) return 0;
  channels_[channel].colour = {128, 128, 128, 128};
  return 1;
}

int SimDevice::QuerySensors(uint32_t* inputs) {
  std::lock_guard lock(mutex_);
  if (!open_ || !inputs) return 0;
  *inputs = sensors_;
  return 1;
}

int SimDevice::SelectRelays(const uint16_t* relays) {
  std::lock_guard lock(mutex_);
  if (!open_ || !relays) return 0;
  relays_ = *relays;
  return 1;
}

int SimDevice::SelectCameraOut(int channel) {
  std::lock_guard lock(mutex_);
  if (!Valid(channel)) return 0;
  spot_ = channel;
  return 1;
}

int SimDevice::SetMotionDetection(int channel, int on) {
  std::lock_guard lock(mutex_);
  if (!Valid(channel)) return 0;
  channels_[channel].motionDetection = on != 0;
  return 1;
}

int SimDevice::MotionDetection(int channel) {
  std::lock_guard lock(mutex_);
  return Valid(channel) && channels_[channel].motionDetection ? 1 : 0;
}

int SimDevice::SetMotionSensitivity(int channel, int value) {
  std::lock_guard lock(mutex_);
  if (!Valid(channel)) return 0;
  channels_[channel].sensitivity = value;
  return 1;
}

// Accepts option 3 alone and applies to all channels. An interval outside 1 to 60 seconds is
// clamped. A changed key interval makes the existing loops stale, and DeliverChannel renders them
// again as each channel's turn comes.
int SimDevice::SetEncodingOption(int option, int keyOnly, int keyIntervalSeconds) {
  std::lock_guard lock(mutex_);
  if (option != 3) return 0;
  keyOnly_ = keyOnly != 0;
  keySeconds_ = std::clamp(keyIntervalSeconds, 1, 60);
  return 1;
}

int SimDevice::SetBitrate(int channel, const tagM4_BITRATE_CMD* command) {
  std::lock_guard lock(mutex_);
  if (!Valid(channel) || !command) return 0;
  // The whole command is stored, but only its quantizer enters the loop parameters, so other
  // changes do not cause a new rendering.
  channels_[channel].bitrate = *command;
  return 1;
}

int SimDevice::SetAudio(int channel, int on) {
  std::lock_guard lock(mutex_);
  if (!Valid(channel)) return 0;
  channels_[channel].audio = on != 0;
  return 1;
}

int SimDevice::SetImageSize(int board, int sizeCode) {
  std::lock_guard lock(mutex_);
  if (board < 0 || board >= settings_.boards) return 0;
  sizeCode_[board] = sizeCode;
  return 1;
}

// Each call with use set restarts the countdown from now, with at least one second, and clears an
// earlier expiry. The capture thread checks the deadline.
int SimDevice::SetupWatchdog(int use, int seconds) {
  std::lock_guard lock(mutex_);
  watchdogSeconds_ = std::max(1, seconds);
  watchdogExpired_ = false;
  if (use)
    watchdogDeadline_ = std::chrono::steady_clock::now() + std::chrono::seconds(watchdogSeconds_);
  else
    watchdogDeadline_.reset();
  return 1;
}

int SimDevice::SetFirmware(int on) {
  std::lock_guard lock(mutex_);
  firmware_ = on;
  return 1;
}

int SimDevice::ResetBoard(int board) {
  std::lock_guard lock(mutex_);
  if (!open_ || board < 0 || board >= settings_.boards) return 0;
  ++resets_[board];
  // The channels of a board are consecutive: with 4 a board, board 1 has channels 4 to 7.
  for (int c = board * M4_CHANNELS_PER_BOARD; c < (board + 1) * M4_CHANNELS_PER_BOARD; ++c)
    channels_[c].needKey = true;
  return 1;
}

int SimDevice::SetOsdText(int channel, const char* text) {
  std::lock_guard lock(mutex_);
  if (!Valid(channel)) return 0;
  // Stores its own copy, cut to 64 bytes, so the caller's buffer need not outlive the call.
  channels_[channel].osd = text ? std::string(text).substr(0, 64) : std::string();
  return 1;
}

// Active inputs have their bit clear: raising input 3 on an idle word turns 0xFFFFFFFF into
// 0xFFFFFFF7.
bool SimDevice::SetSensorActive(int input, bool active) {
  std::lock_guard lock(mutex_);
  if (input < 0 || input >= M4_SENSOR_COUNT) return false;
  if (active)
    sensors_ &= ~(1u << input);
  else
    sensors_ |= 1u << input;
  return true;
}

void SimDevice::SetSensorWord(uint32_t word) {
  std::lock_guard lock(mutex_);
  sensors_ = word;
}

bool SimDevice::SetVideoLoss(int channel, bool lost) {
  std::lock_guard lock(mutex_);
  if (!Valid(channel)) return false;
  Channel& ch = channels_[channel];
  // Video that returns after a loss starts at a key frame, since the frames before it were not
  // delivered.
  if (ch.lost && !lost) ch.needKey = true;
  ch.lost = lost;
  return true;
}

// Gets a loop for the new region, from the spare or by rendering, and swaps it in together with
// the region. If the rendering fails, the old region and loop stay. A channel that has no loop yet
// just stores the region; its loop is rendered when capture needs it.
bool SimDevice::SetMotionRegion(int channel, std::optional<Region> region) {
  std::unique_lock lock(mutex_);
  if (!Valid(channel)) return false;
  Channel& ch = channels_[channel];
  if (ch.motion == region) return true;
  const std::optional<Region> before = ch.motion;
  // Set only long enough to work out the parameters. Left in place while the lock is released
  // below, it would make the current loop look stale and the capture thread would render it too.
  ch.motion = region;
  const LoopParams wanted = LoopParamsOf(channel);
  ch.motion = before;
  std::shared_ptr<const EncodedLoop> loop;
  // Switching motion on and off again finds the earlier loop here, so no rendering is needed.
  if (ch.spare && ch.spare->params == wanted) {
    loop = ch.spare;
  } else if (ch.loop) {
    lock.unlock();
    loop = RenderLoop(wanted);
    lock.lock();
    if (!loop) return false;
  }
  // Another change may have come meanwhile; the newest one holds.
  ch.motion = region;
  // If another setting changed during the rendering the loop does not fit and is dropped; the
  // region still holds and DeliverChannel renders a matching loop.
  if (loop && LoopParamsOf(channel) == loop->params) {
    ch.spare = std::move(ch.loop);
    ch.loop = std::move(loop);
    // Also brings the position back to 0 at the next delivered picture, which the new loop needs.
    ch.needKey = true;
  }
  return true;
}

bool SimDevice::RaiseBoardFault(int board) {
  std::lock_guard lock(mutex_);
  if (!open_ || board < 0 || board >= settings_.boards) return false;
  // One bit a board, so a fault raised twice before delivery is reported once.
  pendingFaults_ |= 1u << board;
  return true;
}

void SimDevice::SetRefuseLayout(bool refuse) {
  std::lock_guard lock(mutex_);
  refuseLayout_ = refuse;
}

uint16_t SimDevice::RelayWord() {
  std::lock_guard lock(mutex_);
  return relays_;
}

std::string SimDevice::StatusText() {
  std::lock_guard lock(mutex_);
  std::ostringstream out;
  char hex[32];
  out << "open=" << open_ << " boards=" << settings_.boards << " channels=" << ChannelCount()
      << " videosort=" << videoSort_ << " rate=" << FrameRate() << " firmware=" << firmware_
      << "\n";
  // The wall clock of the program the board runs in (the clock its
  // pictures show), so that people and tests can tell a faked one.
  const win::SYSTEMTIME now = win::GetLocalTime();
  char clock[64];
  std::snprintf(clock, sizeof clock, "clock=%04d-%02d-%02d %02d:%02d:%02d.%03d\n", now.wYear,
                now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  out << clock;
  out << "preview=" << previewRun_ << " split=" << split_ << " start=" << startChannel_
      << " refuse=" << refuseLayout_ << " spot=" << spot_ << "\n";
  out << "skipped=" << skippedFrames_ << "\n";
  std::snprintf(hex, sizeof hex, "0x%08X", sensors_);
  out << "sensors=" << hex;
  std::snprintf(hex, sizeof hex, "0x%04X", relays_);
  out << " relays=" << hex << "\n";
  out << "keyonly=" << keyOnly_ << " keyinterval=" << keySeconds_ << "\n";
  out << "watchdog=" << (watchdogExpired_ ? "expired" : watchdogDeadline_ ? "armed" : "off")
      << " time=" << watchdogSeconds_ << "\n";
  for (int b = 0; b < settings_.boards; ++b) {
    int w = 0, h = 0;
    FrameSize(b, w, h);
    out << "board " << b << " size=" << w << "x" << h << " code=" << sizeCode_[b]
        << " resets=" << resets_[b] << "\n";
  }
  for (int c = 0; c < ChannelCount(); ++c) {
    // Channels count from 0 but are printed from 1: "camera 1" is channel 0.
    const Channel& ch = channels_[c];
    out << "camera " << c + 1 << " enabled=" << ch.enabled << " capture=" << ch.capturing
        << " loss=" << ch.lost << " md=" << ch.motionDetection << " sensitivity="
        << ch.sensitivity << " audio=" << ch.audio << " mode=" << int(ch.bitrate.mode)
        << " quantizer=" << int(ch.bitrate.quantizer) << " bitrate=" << ch.bitrate.bitrate
        << " max=" << ch.bitrate.maxBitrate << " min=" << ch.bitrate.minBitrate
        << " brightness=" << ch.colour[static_cast<int>(Colour::Brightness)]
        << " contrast=" << ch.colour[static_cast<int>(Colour::Contrast)]
        << " saturation=" << ch.colour[static_cast<int>(Colour::Saturation)]
        << " hue=" << ch.colour[static_cast<int>(Colour::Hue)];
    if (ch.motion)
      out << " motion=" << ch.motion->x << "," << ch.motion->y << "," << ch.motion->w << ","
          << ch.motion->h;
    out << "\n";
  }
  return out.str();
}

// ---- capture thread -------------------------------------------------------

void SimDevice::CaptureLoop(uint64_t run) {
  std::unique_lock lock(mutex_);
  auto next = std::chrono::steady_clock::now();
  CaptureScratch scratch;
  // The flag alone is not enough: a run detached from its own callback could find it set again by
  // a later Open. The generation tells that run it has been replaced.
  const auto running = [&] { return captureRun_ && captureGeneration_ == run; };
  while (running()) {
    const auto interval = std::chrono::microseconds(1000000 / FrameRate());
    // Steps from the previous due time, not from now, so small delays do not add up.
    next += interval;
    const auto now = std::chrono::steady_clock::now();
    if (next < now) {  // fell behind: the frames of the time passed are lost
      // At 25 frames a second the interval is 40 ms; being 130 ms late counts 3 skipped frames.
      // Setting next to now then avoids a burst of overdue ones.
      skippedFrames_ += static_cast<uint64_t>((now - next) / interval);
      next = now;
    }
    wake_.wait_until(lock, next, [&] { return !running(); });
    if (!running()) break;
    if (watchdogDeadline_ && now > *watchdogDeadline_ && !watchdogExpired_) {
      watchdogExpired_ = true;
      std::fprintf(stderr, "m4sim: watchdog expired\n");
    }
    DeliverFaults(lock);
    // A callback may stop the device, so the run is checked before each channel.
    for (int c = 0; c < ChannelCount() && running(); ++c) DeliverChannel(lock, c, scratch);
  }
}

void SimDevice::DeliverFaults(std::unique_lock<std::mutex>& lock) {
  // Without a callback the faults stay pending until one is set.
  while (pendingFaults_ && encodeCallback_) {
    // Picks the lowest board first: with bits 0110 pending, board 1 is reported and 0100 remains
    // for board 2. The loop condition keeps zero away from __builtin_ctz, whose result is
    // undefined for it.
    const int board = __builtin_ctz(pendingFaults_);
    // Cleared before the lock is released, so a fault raised again during the callback is kept and
    // delivered as a new one.
    pendingFaults_ &= pendingFaults_ - 1;
    tagM4_ENCODE_FRAME rec{};
    rec.channel = static_cast<uint32_t>(board);
    rec.kind = M4_KIND_BOARD_FAULT;
    const auto callback = encodeCallback_;
    void* context = encodeContext_;
    busyChannel_ = kFaultBusy;
    lock.unlock();
    callback(context, &rec);
    lock.lock();
    busyChannel_ = -1;
    idle_.notify_all();
  }
}

void SimDevice::DeliverChannel(std::unique_lock<std::mutex>& lock, int c,
                               CaptureScratch& scratch) {
  Channel& ch = channels_[c];
  if (!ch.capturing || !ch.enabled || !encodeCallback_) return;
  if (!ch.loop || !(ch.loop->params == LoopParamsOf(c))) {
    RenderLoops(lock, {c});
    // RenderLoops gave up the lock, so capture may have been stopped. If no fitting loop was
    // installed, the old one serves for this frame.
    if (!ch.capturing || !ch.loop) return;
  }
  // Refers into the loop, which other calls may replace, so it is good only until the lock is
  // released below.
  const LoopParams& p = ch.loop->params;
  std::vector<tagM4_ENCODE_FRAME> records;
  tagM4_ENCODE_FRAME video{};
  video.channel = static_cast<uint32_t>(c);
  video.width = static_cast<uint32_t>(p.width);
  video.height = static_cast<uint32_t>(p.height);
  video.counter = ch.counter++;
  if (ch.lost) {
    // A lost channel still sends a record each frame, with the loss mark, no data and a running
    // counter; its place in the loop does not move.
    video.kind = M4_KIND_INTER_FRAME;
    video.videoLoss = 1;
  } else {
    if (ch.needKey) ch.position = 0;
    ch.needKey = false;
    const codecs::EncodedFrame& f = ch.loop->frames[ch.position];
    ch.position = (ch.position + 1) % ch.loop->frames.size();
    // The callback runs without the lock, when the loop may be replaced, so the record points to
    // this run's own copy.
    scratch.video.assign(f.data.begin(), f.data.end());
    video.kind = f.key ? M4_KIND_KEY_FRAME : M4_KIND_INTER_FRAME;
    video.data = scratch.video.data();
    video.length = static_cast<uint32_t>(scratch.video.size());
  }
  records.push_back(video);

  if (ch.motionDetection && !ch.lost) {
    const int cols = p.width / 16, rows = p.height / 16;
    // One bit for each 16 x 16 cell: 352 x 288 gives 22 x 18 = 396 cells and 50 bytes.
    scratch.motion.assign(static_cast<size_t>(cols * rows / 8 + 1), 0);
    if (ch.motion) {
      const Region& r = *ch.motion;
      // A cell touched even partly counts. Region x 20, y 40, w 30, h 10 marks columns 1 to 3 in
      // rows 2 and 3; row 2, column 1 is cell 45, bit 0x04 of byte 5. The bounds clip a region
      // that reaches outside the picture.
      for (int row = std::max(0, r.y / 16); row < rows && row * 16 < r.y + r.h; ++row)
        for (int col = std::max(0, r.x / 16); col < cols && col * 16 < r.x + r.w; ++col) {
          const int cell = row * cols + col;
          scratch.motion[cell / 8] |= static_cast<uint8_t>(0x80 >> (cell % 8));
        }
    }
    tagM4_ENCODE_FRAME motion = video;
    motion.kind = M4_KIND_MOTION;
    motion.videoLoss = 0;
    motion.data = scratch.motion.data();
    motion.length = static_cast<uint32_t>(scratch.motion.size());
    records.push_back(motion);
  }

  if (ch.audio) {
    // The sound of the frames so far, in whole IMA ADPCM blocks as the
    // boards deliver it: a tone of 300 + 50 x channel Hz.
    const uint64_t due = static_cast<uint64_t>(ch.counter) * kAudioRate / FrameRate();
    const uint64_t first = ch.audioBlocks;
    // Only whole blocks are sent, so a frame may carry no sound. The max keeps the unsigned
    // difference from wrapping when fewer blocks are due than were already delivered.
    const uint64_t blocks = std::max(due / audio::kImaSamplesPerBlock, first) - first;
    // Sized once for all blocks, because the records hold pointers into this buffer and a later
    // growth would move it.
    scratch.audio.resize(blocks * audio::kImaBlockAlign);
    std::array<int16_t, audio::kImaSamplesPerBlock> samples;
    const double hz = 300.0 + 50.0 * c;
    for (uint64_t b = 0; b < blocks; ++b) {
      // Counted from the channel's first sample, so the tone runs on without a jump between
      // blocks.
      const uint64_t start = (first + b) * audio::kImaSamplesPerBlock;
      for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(start + i) / kAudioRate;
        samples[i] = static_cast<int16_t>(8000.0 * std::sin(2 * M_PI * hz * t));
      }
      uint8_t* block = scratch.audio.data() + b * audio::kImaBlockAlign;
      ch.audioEncoder.EncodeBlock(
          samples, std::span<uint8_t, audio::kImaBlockAlign>(block, audio::kImaBlockAlign));
      tagM4_ENCODE_FRAME sound{};
      sound.channel = static_cast<uint32_t>(c);
      sound.kind = M4_KIND_AUDIO;
      sound.data = block;
      sound.length = static_cast<uint32_t>(audio::kImaBlockAlign);
      sound.width = 16;
      // For sound records this field carries the sample rate, not a picture height.
      sound.height = kAudioRate;
      sound.counter = video.counter;
      records.push_back(sound);
    }
    ch.audioBlocks = first + blocks;
  }

  const auto callback = encodeCallback_;
  void* context = encodeContext_;
  // Marked before the unlock, so that StopCapture and others wait for these callbacks.
  busyChannel_ = c;
  lock.unlock();
  // The data lies in scratch buffers that the next channel reuses, so a receiver must copy what it
  // wants to keep.
  for (tagM4_ENCODE_FRAME& rec : records) callback(context, &rec);
  lock.lock();
  busyChannel_ = -1;
  idle_.notify_all();
}

// ---- preview thread -------------------------------------------------------

void SimDevice::PreviewLoop(uint64_t run) {
  std::unique_lock lock(mutex_);
  auto next = std::chrono::steady_clock::now();
  uint64_t tick = 0;
  PreviewScratch scratch;
  const auto running = [&] { return previewRun_ && previewGeneration_ == run; };
  while (running()) {
    next += std::chrono::microseconds(1000000 / FrameRate());
    const auto now = std::chrono::steady_clock::now();
    if (next < now) next = now;
    wake_.wait_until(lock, next, [&] { return !running(); });
    if (!running()) break;
    // A split of 4 yields one combined picture a board; any other split yields one picture for
    // each enabled channel.
    const bool quad = split_ == 4;
    for (int c = 0; c < ChannelCount() && running();
         c += quad ? M4_CHANNELS_PER_BOARD : 1)
      DeliverPreview(lock, c, quad, tick, scratch);
    ++tick;
  }
}

// Takes what the picture shows under the lock, then draws it and calls back
// without holding the lock.
void SimDevice::DeliverPreview(std::unique_lock<std::mutex>& lock, int first, bool quad,
                               uint64_t tick, PreviewScratch& scratch) {
  if (!previewCallback_) return;
  // A disabled camera gets no picture of its own, but in a combined picture its quarter just stays
  // empty.
  if (!quad && !channels_[first].enabled) return;
  const int parts = quad ? M4_CHANNELS_PER_BOARD : 1;
  bool lost[M4_CHANNELS_PER_BOARD] = {}, shown[M4_CHANNELS_PER_BOARD] = {};
  std::optional<Region> motion[M4_CHANNELS_PER_BOARD];
  for (int part = 0; part < parts; ++part) {
    lost[part] = channels_[first + part].lost;
    shown[part] = channels_[first + part].enabled;
    motion[part] = channels_[first + part].motion;
  }
  const int format = settings_.previewFormat;
  int w = 0, h = 0;
  FrameSize(first / M4_CHANNELS_PER_BOARD, w, h);
  // Motion regions are in pixels of the full picture, so its size is kept for scaling them after
  // the halving below.
  const int frameW = w, frameH = h;
  // The board's scaler makes the pictures of a screen of more than 16 cells
  // half as wide and high.
  if (split_ > 16) {
    // Of the splits accepted, only 33 gets here: 704 x 576 becomes 352 x 288.
    w /= 2;
    h /= 2;
  }
  const int keyInterval = keyOnly_ ? 1 : keySeconds_ * FrameRate();
  // The same length as the encoded loops, so the preview scene repeats at the same pace as the
  // recorded one.
  const int loopFrames = LoopFrames(FrameRate(), settings_.loopSeconds, keyInterval);
  const auto callback = previewCallback_;
  void* context = previewContext_;
  lock.unlock();

  const auto layout = PreviewLayout(format);
  const int partW = quad ? w / 2 : w, partH = quad ? h / 2 : h;
  // Backgrounds are drawn once for each layout and size and then reused by this run.
  auto bg = std::find_if(scratch.backgrounds.begin(), scratch.backgrounds.end(),
                         [&](const Background& b) {
                           return b.layout == layout && b.width == partW && b.height == partH;
                         });
  if (bg == scratch.backgrounds.end()) {
    scratch.backgrounds.push_back(MakeBackground(layout, partW, partH));
    // push_back may move the elements, so the iterator is taken anew.
    bg = scratch.backgrounds.end() - 1;
  }
  if (quad)
    scratch.picture.assign(codecs::PictureBytes(layout, w, h), 0);
  else
    scratch.picture = bg->pixels;
  Canvas picture(layout, w, h, scratch.picture.data());
  // Runs from 0 up to but not including 1 over a loop: with 300 frames, tick 75 gives 0.25.
  const double phase = static_cast<double>(tick % loopFrames) / loopFrames;
  const std::string clock = WallClock();
  uint32_t status = static_cast<uint32_t>(format) | (quad ? M4_STATUS_QUAD : 0);
  for (int part = 0; part < parts; ++part) {
    const int c = first + part;
    // The quarters go left to right, then down: part 1 is top right, part 2 bottom left.
    const int x = (part % 2) * partW, y = (part / 2) * partH;
    if (motion[part]) *motion[part] = ScaleRegion(*motion[part], frameW, frameH, partW, partH);
    if (lost[part]) {
      picture.Fill(x, y, partW, partH, Rgb{0, 0, 0});
      // The general loss bit follows the first channel alone; a combined picture also has a bit
      // for each quarter.
      if (part == 0) status |= M4_STATUS_VIDEO_LOSS;
      if (quad) status |= M4_STATUS_QUARTER_LOSS(part);
    } else if (!quad) {
      DrawSceneParts(picture, c, phase, clock, motion[part]);
    } else if (shown[part]) {
      // Drawn on a copy, so the stored background stays clean for the next picture.
      scratch.part = bg->pixels;
      Canvas scene(layout, partW, partH, scratch.part.data());
      DrawSceneParts(scene, c, phase, clock, motion[part]);
      picture.Paste(scene, x, y);
    }
  }
  tagM4_PREVIEW_FRAME rec{};
  rec.channel = static_cast<uint32_t>(first);
  rec.data = scratch.picture.data();
  rec.length = static_cast<uint32_t>(scratch.picture.size());
  rec.status = status;
  rec.width = static_cast<uint32_t>(w);
  rec.height = static_cast<uint32_t>(h);
  // No busy mark is needed here: StopPreview waits for this callback by joining the thread.
  callback(context, &rec);
  lock.lock();
}

}  // namespace m4sim
