/*
 * Hands serial blocks from the ports' monitors to one loop thread, and from there to the recorder.
 * Post copies each block into blocks_ under lock_; Run takes the whole queue and feeds it to
 * path_, whose callbacks send text over the link and replies to the ports. OpenPorts comes before
 * Run; Stop touches just an atomic flag and the condition variable, so another thread may call it.
 * The table is held by reference here and in path_, so it must outlive the loop.
 */
#include "collector/capture_loop.h"

#include <chrono>
#include <cstdio>

#include "platform/portlink/portlink.h"
#include "platform/win/winmsg.h"

namespace collector {
namespace {

// How often the recorder's published texts are taken, and how long a lost
// text link waits before the next try.
constexpr auto kFeedPeriod = std::chrono::milliseconds(200);
// How long the blocks wait before the window messages are looked at.
constexpr auto kMessagePeriod = std::chrono::milliseconds(50);
constexpr int64_t kLinkRetryMs = 5000;
// The DK1835 controllers' poll.
constexpr int64_t kPollPeriodMs = 2000;

int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

CCaptureLoop::CCaptureLoop(const DeviceTable& table, CTextDbWriter* writer)
    : table_(table),
      writer_(writer),
      path_(table, {.show =
                        [this](int index, int type, uint32_t mask, int count, const char* text,
                               int length) {
                          const int sent = PTL_SendShow(index, type, mask, count, text, length);
                          // A failed send on a working link makes the next pass of Run reconnect
                          // at once, because nextLinkTry_ already lies in the past. The text
                          // itself is not queued again here.
                          if (!sent) linked_ = false;
                          return sent;
                        },
                    .write = [this](size_t index, const std::vector<uint8_t>& bytes) {
                      return index < ports_.size() && ports_[index]->IsOpen() &&
                             ports_[index]->Write(bytes.data(), bytes.size());
                    }}) {}

CCaptureLoop::~CCaptureLoop() {
  // The ports close while the queue, its lock and path_ still exist. Members are destroyed in
  // reverse order, so ports_ would otherwise outlive what Post uses.
  for (auto& port : ports_) port->Close();
  PTL_End();
}

int CCaptureLoop::OpenPorts() {
  int opened = 0;
  for (const SerialDevice& device : table_.serial) {
    auto port = std::make_unique<CSerialPort>();
    std::string error;
    if (port->Open(device.portNumber, device.device, device.line,
                   [this](int n, const uint8_t* data, size_t size) { Post(n, data, size); },
                   error))
      ++opened;
    else
      std::fprintf(stderr, "Collector: COM%d: %s\n", device.portNumber, error.c_str());
    // A port that failed to open is kept too, so that ports_[i] stays the port of
    // table_.serial[i]; the write callback looks ports up by that index.
    ports_.push_back(std::move(port));
  }
  return opened;
}

void CCaptureLoop::Post(int portNumber, const uint8_t* data, size_t size) {
  {
    std::lock_guard lock(lock_);
    blocks_.push_back({portNumber, std::vector<uint8_t>(data, data + size)});
  }
  wake_.notify_one();
}

void CCaptureLoop::KeepLinkUp() {
  if (linked_ || NowMs() < nextLinkTry_) return;
  linked_ = PTL_Connect("127.0.0.1") != 0;
  if (!linked_) {
    std::fprintf(stderr, "Collector: Fail to connect to DVR\n");
    nextLinkTry_ = NowMs() + kLinkRetryMs;
  }
}

void CCaptureLoop::Run() {
  PTL_SetInterfaceValues({}, PTL_ConfiguredPort(), 0);
  // The recorder finds the program by this window and closes it with WM_CLOSE.
  win::Endpoint window("Collector", [this](const win::Message& message) -> win::LRESULT {
    if (message.message == win::WM_CLOSE) Stop();
    return 0;
  });
  if (!window.IsValid()) std::fprintf(stderr, "Collector: no window \"Collector\"\n");
  auto nextFeed = std::chrono::steady_clock::now();
  while (!stop_) {
    window.DispatchPending();
    KeepLinkUp();
    if (NowMs() >= nextPoll_) {
      path_.Poll();
      nextPoll_ = NowMs() + kPollPeriodMs;
    }
    std::deque<Block> blocks;
    {
      std::unique_lock lock(lock_);
      // The timeout brings a silent loop back to the window messages, the link and the poll within
      // 50 ms.
      wake_.wait_for(lock, kMessagePeriod, [this] { return stop_ || !blocks_.empty(); });
      // Swapping keeps the lock short: a monitor in Post does not wait while the blocks are
      // decoded and sent.
      blocks.swap(blocks_);
    }
    for (const Block& block : blocks)
      path_.OnSerialData(block.portNumber, block.bytes.data(), block.bytes.size());
    if (writer_ && std::chrono::steady_clock::now() >= nextFeed) {
      writer_->TakeFeed();
      nextFeed = std::chrono::steady_clock::now() + kFeedPeriod;
    }
  }
}

void CCaptureLoop::Stop() {
  stop_ = true;
  wake_.notify_one();
}

}  // namespace collector
