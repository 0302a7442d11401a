#include "platform/boards/netlens/stream_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <libyuv/convert_argb.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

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

}  // namespace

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
  AVFormatContext* raw = avformat_alloc_context();
  if (raw == nullptr) return false;
  raw->interrupt_callback = {&Interrupted, &stop_};
  AVDictionary* options = nullptr;
  av_dict_set(&options, "rw_timeout", "3000000", 0);  // 3 s without data ends the connection
  av_dict_set(&options, "rtsp_transport", "tcp", 0);
  const int opened = avformat_open_input(&raw, url_.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return false;  // the context is freed on failure
  std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
  if (avformat_find_stream_info(format.get(), nullptr) < 0) return false;
  const AVCodec* codec = nullptr;
  const int index = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (index < 0 || codec == nullptr) return false;
  std::unique_ptr<AVCodecContext, CodecCloser> decoder(avcodec_alloc_context3(codec));
  if (!decoder ||
      avcodec_parameters_to_context(decoder.get(), format->streams[index]->codecpar) < 0)
    return false;
  decoder->thread_count = 1;
  if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return false;

  const AVRational timeBase = format->streams[index]->time_base;
  std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  std::unique_ptr<SwsContext, ScaleFreer> scale;
  std::vector<uint8_t> picture;
  int64_t firstPts = AV_NOPTS_VALUE;
  auto started = std::chrono::steady_clock::now();
  SetState(NETLENS_CONNECTED);

  auto deliver = [&] {
    const int w = frame->width, h = frame->height;
    picture.resize(static_cast<size_t>(w) * 3 * static_cast<size_t>(h));
    // Bottom row first, as the recorder's pictures are: libyuv's 24-bit
    // "RGB" is B, G, R in memory, and a negative height turns the rows.
    if (frame->format == AV_PIX_FMT_YUV420P) {
      libyuv::I420ToRGB24(frame->data[0], frame->linesize[0], frame->data[1], frame->linesize[1],
                          frame->data[2], frame->linesize[2], picture.data(), w * 3, w, -h);
    } else {
      scale.reset(sws_getCachedContext(scale.release(), w, h,
                                       static_cast<AVPixelFormat>(frame->format), w, h,
                                       AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr));
      if (!scale) return;
      uint8_t* rows[1] = {picture.data() + static_cast<size_t>(h - 1) * static_cast<size_t>(w) * 3};
      const int strides[1] = {-w * 3};
      sws_scale(scale.get(), frame->data, frame->linesize, 0, h, rows, strides);
    }
    // Paced by the time stamps: a file plays at its own rate.
    const int64_t pts = frame->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE) {
      if (firstPts == AV_NOPTS_VALUE) {
        firstPts = pts;
        started = std::chrono::steady_clock::now();
      }
      const auto due = started + std::chrono::microseconds(
                                     av_rescale_q(pts - firstPts, timeBase, AVRational{1, 1000000}));
      const auto now = std::chrono::steady_clock::now();
      if (due > now && !Wait(static_cast<int>(
                           std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count())))
        return;
    }
    sink_(picture.data(), static_cast<int>(picture.size()), w, h, NETLENS_CONNECTED);
  };

  while (!stop_ && av_read_frame(format.get(), packet.get()) >= 0) {
    if (packet->stream_index == index && avcodec_send_packet(decoder.get(), packet.get()) >= 0) {
      while (!stop_ && avcodec_receive_frame(decoder.get(), frame.get()) >= 0) deliver();
    }
    av_packet_unref(packet.get());
  }
  return true;
}

}  // namespace netlens
