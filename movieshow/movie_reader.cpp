/*
 * Turns a video file into RGB pictures with their times in seconds. Open builds the chain of file
 * reader, decoder, frame and packet, or returns null; Next then feeds packets to the decoder until
 * Receive gets a picture out of it. One frame and one packet serve for all pictures, and the
 * scaler is made when the first picture arrives.
 */
#include "movieshow/movie_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace movieshow {

// Also runs on a half-built reader when Open gives up early; these calls accept pointers that are
// still null.
MovieReader::~MovieReader() {
  sws_freeContext(scaler_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&decoder_);
  avformat_close_input(&format_);
}

std::unique_ptr<MovieReader> MovieReader::Open(const std::string& path) {
  std::unique_ptr<MovieReader> r(new MovieReader);
  if (avformat_open_input(&r->format_, path.c_str(), nullptr, nullptr) < 0) return nullptr;
  if (avformat_find_stream_info(r->format_, nullptr) < 0) return nullptr;
  const AVCodec* codec = nullptr;
  r->stream_ = av_find_best_stream(r->format_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (r->stream_ < 0 || !codec) return nullptr;
  r->decoder_ = avcodec_alloc_context3(codec);
  if (!r->decoder_ ||
      avcodec_parameters_to_context(r->decoder_, r->format_->streams[r->stream_]->codecpar) < 0 ||
      avcodec_open2(r->decoder_, codec, nullptr) < 0)
    return nullptr;
  r->frame_ = av_frame_alloc();
  r->packet_ = av_packet_alloc();
  if (!r->frame_ || !r->packet_) return nullptr;
  return r;
}

bool MovieReader::Receive(QImage& picture, double& seconds) {
  if (avcodec_receive_frame(decoder_, frame_) < 0) return false;
  // Keeps the same scaler while size and pixel format stay the same, and replaces it when either
  // changes in mid-stream.
  scaler_ = sws_getCachedContext(scaler_, frame_->width, frame_->height,
                                 static_cast<AVPixelFormat>(frame_->format), frame_->width,
                                 frame_->height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr,
                                 nullptr);
  if (!scaler_) return false;
  picture = QImage(frame_->width, frame_->height, QImage::Format_RGB888);
  uint8_t* planes[1] = {picture.bits()};
  // QImage pads its lines to a multiple of 4 bytes: 175 pixels need 525 bytes, but the stride is
  // 528.
  const int strides[1] = {static_cast<int>(picture.bytesPerLine())};
  sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
  const AVRational base = format_->streams[stream_]->time_base;
  const int64_t pts = frame_->best_effort_timestamp;
  // The timestamp counts units of the stream's time base: 7200 units of 1/90000 s give 0.08 s. A
  // picture without a timestamp gets 0.
  seconds = pts == AV_NOPTS_VALUE ? 0 : pts * av_q2d(base);
  return true;
}

bool MovieReader::Next(QImage& picture, double& seconds) {
  for (;;) {
    if (Receive(picture, seconds)) return true;
    if (draining_) return false;
    const int read = av_read_frame(format_, packet_);
    if (read < 0) {
      // The null packet makes the decoder hand out the pictures it still holds back. Once
      // draining_ is set, the first Receive without a picture is the end; a read error ends the
      // video the same way.
      draining_ = true;
      avcodec_send_packet(decoder_, nullptr);
      continue;
    }
    if (packet_->stream_index == stream_) avcodec_send_packet(decoder_, packet_);
    av_packet_unref(packet_);
  }
}

}  // namespace movieshow
