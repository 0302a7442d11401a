#include "platform/boards/netlens/stream_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "platform/boards/netlens/bgr24_picture.h"
#include "platform/boards/netlens_abi.h"

namespace netlens {

namespace {

constexpr int kFirstWaitMs = 250;

struct FormatCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFreer {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ScaleFreer {
  void operator()(SwsContext* s) const { sws_freeContext(s); }
};

int Interrupted(void* reader) { return static_cast<std::atomic<bool>*>(reader)->load() ? 1 : 0; }

using Clock = std::chrono::steady_clock;

// A picture turned into BGR24 and the time it is due.
struct Picture {
  std::vector<uint8_t> rows;
  int width = 0, height = 0;
  Clock::time_point due;
};

// The pictures decoded ahead of their time and the spare buffers of those
// already handed on (a picture's buffer is a megabyte or more: reused, not
// allocated again).
class PictureQueue {
 public:
  explicit PictureQueue(size_t capacity) : capacity_(capacity) {}
  Picture& Push() {
    if (spare_.empty()) {
      queue_.emplace_back();
    } else {
      queue_.push_back(std::move(spare_.back()));
      spare_.pop_back();
    }
    return queue_.back();
  }
  // The last picture pushed was not made after all.
  void Unpush() {
    spare_.push_back(std::move(queue_.back()));
    queue_.pop_back();
  }
  void Pop() {
    spare_.push_back(std::move(queue_.front()));
    queue_.pop_front();
  }
  Picture& front() { return queue_.front(); }
  size_t size() const { return queue_.size(); }
  bool empty() const { return queue_.empty(); }
  // Full by count, or by bytes once the pictures' size is known.
  bool full() const {
    const size_t bytes = queue_.empty() ? 0 : queue_.front().rows.size();
    return queue_.size() >= capacity_ ||
           (bytes > 0 && queue_.size() * bytes >= StreamReader::kAheadBytes);
  }

 private:
  size_t capacity_;
  std::deque<Picture> queue_;
  std::vector<Picture> spare_;
};

// One open source: its demuxer, the video decoder (one thread) and the
// turning of each decoded picture into BGR24, bottom row first.
class Source {
 public:
  // Opens the URL; false when it does not open or has no video that decodes.
  bool Open(const std::string& url, std::atomic<bool>& stop) {
    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr) return false;
    raw->interrupt_callback = {&Interrupted, &stop};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "rw_timeout", "3000000", 0);  // 3 s without data ends the connection
    av_dict_set(&options, "rtsp_transport", "tcp", 0);
    const int opened = avformat_open_input(&raw, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) return false;  // the context is freed on failure
    format_.reset(raw);
    if (avformat_find_stream_info(format_.get(), nullptr) < 0) return false;
    const AVCodec* codec = nullptr;
    index_ = av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index_ < 0 || codec == nullptr) return false;
    decoder_.reset(avcodec_alloc_context3(codec));
    if (!decoder_ ||
        avcodec_parameters_to_context(decoder_.get(), format_->streams[index_]->codecpar) < 0)
      return false;
    decoder_->thread_count = 1;
    if (avcodec_open2(decoder_.get(), codec, nullptr) < 0) return false;
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    return packet_ && frame_;
  }

  AVRational timeBase() const { return format_->streams[index_]->time_base; }

  // Reads one packet and hands each picture it decodes to `take` (the
  // frame, then its BGR24 rows are written by Convert). False at the
  // source's end or on a read error.
  template <typename Take>
  bool ReadPacket(const std::atomic<bool>& stop, Take take) {
    if (av_read_frame(format_.get(), packet_.get()) < 0) return false;
    if (packet_->stream_index == index_ && avcodec_send_packet(decoder_.get(), packet_.get()) >= 0) {
      while (!stop && avcodec_receive_frame(decoder_.get(), frame_.get()) >= 0) take(*frame_);
    }
    av_packet_unref(packet_.get());
    return true;
  }

  // The frame as BGR24 rows, bottom row first, as the recorder's pictures
  // are; false when it cannot be turned.
  bool Convert(const AVFrame& frame, std::vector<uint8_t>& rows) {
    const int w = frame.width, h = frame.height;
    rows.resize(static_cast<size_t>(w) * 3 * static_cast<size_t>(h));
    if (frame.format == AV_PIX_FMT_YUV420P) {
      I420ToBgr24BottomUp({frame.data[0], frame.linesize[0], frame.data[1], frame.linesize[1],
                           frame.data[2], frame.linesize[2]},
                          w, h, rows.data());
      return true;
    }
    scale_.reset(sws_getCachedContext(scale_.release(), w, h,
                                      static_cast<AVPixelFormat>(frame.format), w, h,
                                      AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scale_) return false;
    uint8_t* out[1] = {rows.data() + static_cast<size_t>(h - 1) * static_cast<size_t>(w) * 3};
    const int strides[1] = {-w * 3};
    sws_scale(scale_.get(), frame.data, frame.linesize, 0, h, out, strides);
    return true;
  }

 private:
  std::unique_ptr<AVFormatContext, FormatCloser> format_;
  std::unique_ptr<AVCodecContext, CodecCloser> decoder_;
  std::unique_ptr<AVPacket, PacketFreer> packet_;
  std::unique_ptr<AVFrame, FrameFreer> frame_;
  std::unique_ptr<SwsContext, ScaleFreer> scale_;
  int index_ = -1;
};

}  // namespace

bool IsFileSource(std::string_view url) {
  return url.find("://") == std::string_view::npos || url.starts_with("file:");
}

StreamReader::StreamReader(std::string url, int longestWaitMs, Sink sink)
    : url_(std::move(url)),
      longestWaitMs_(longestWaitMs > 0 ? longestWaitMs : 8000),
      sink_(std::move(sink)) {}

StreamReader::~StreamReader() { Stop(); }

void StreamReader::Start() {
  if (thread_.joinable()) return;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
}

void StreamReader::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool StreamReader::Wait(int ms) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return stop_.load(); });
}

void StreamReader::SetState(int state) {
  if (state == state_) return;
  state_ = state;
  sink_(nullptr, 0, 0, 0, state);
}

void StreamReader::Run() {
  int wait = kFirstWaitMs;
  while (!stop_) {
    SetState(NETLENS_CONNECTING);
    const bool opened = ReadOnce();
    if (stop_) break;
    SetState(opened ? NETLENS_DISCONNECTED : NETLENS_FAILED);
    if (opened) wait = kFirstWaitMs;
    if (!Wait(wait)) break;
    wait = std::min(wait * 2, longestWaitMs_);
  }
}

bool StreamReader::ReadOnce() {
  Source source;
  if (!source.Open(url_, stop_)) return false;
  SetState(NETLENS_CONNECTED);

  // A file is read ahead in bursts while the decoder's memory is warm: a
  // decoder woken for each picture after the machine has run other work
  // meanwhile spends several times the CPU on it. A network source is not
  // (a read would wait for the camera while a picture is due).
  PictureQueue ahead(IsFileSource(url_) ? kAheadPictures : 1);
  const AVRational timeBase = source.timeBase();
  int64_t firstPts = AV_NOPTS_VALUE;
  Clock::time_point started = Clock::now();
  auto take = [&](const AVFrame& frame) {
    Picture& p = ahead.Push();
    if (!source.Convert(frame, p.rows)) {
      ahead.Unpush();
      return;
    }
    p.width = frame.width;
    p.height = frame.height;
    // Paced by the time stamps: a file plays at its own rate.
    p.due = Clock::now();
    if (const int64_t pts = frame.best_effort_timestamp; pts != AV_NOPTS_VALUE) {
      if (firstPts == AV_NOPTS_VALUE) {
        firstPts = pts;
        started = p.due;
      }
      p.due = started + std::chrono::microseconds(
                            av_rescale_q(pts - firstPts, timeBase, AVRational{1, 1000000}));
    }
  };

  bool ended = false, filling = true;
  while (!stop_) {
    if (!ended && (ahead.empty() || (filling && !ahead.full()))) {
      ended = !source.ReadPacket(stop_, take);
      continue;
    }
    if (ahead.empty()) break;
    filling = false;
    Picture& p = ahead.front();
    const auto now = Clock::now();
    if (p.due > now &&
        !Wait(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(p.due - now).count())))
      break;
    sink_(p.rows.data(), static_cast<int>(p.rows.size()), p.width, p.height, NETLENS_CONNECTED);
    ahead.Pop();
    if (ahead.size() <= 1) filling = true;  // the next burst, while the last one waits
  }
  return true;
}

}  // namespace netlens
