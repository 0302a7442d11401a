/*
 * Wraps one libavcodec MPEG-4 encoder, set up so that each picture sent gives its packet at once.
 * Create checks the settings, opens the context and allocates a single input frame. Encode copies
 * the caller's planes into that frame, stamps it with a running counter, and copies the packet out
 * into storage the caller owns.
 */
#include "platform/codecs/mpeg4_encoder.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/error.h>
}

namespace codecs {

std::unique_ptr<Mpeg4Encoder> Mpeg4Encoder::Create(const Mpeg4EncoderSettings& settings,
                                                   std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return std::unique_ptr<Mpeg4Encoder>();
  };
  // 4:2:0 halves both sides for colour, hence the even sizes.
  if (settings.width < 16 || settings.height < 16 || settings.width % 2 || settings.height % 2)
    return fail("picture size must be even and at least 16 x 16");
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!codec) return fail("libavcodec has no MPEG-4 encoder");

  std::unique_ptr<Mpeg4Encoder> enc(new Mpeg4Encoder(settings));
  enc->context_ = avcodec_alloc_context3(codec);
  enc->frame_ = av_frame_alloc();
  enc->packet_ = av_packet_alloc();
  // From here on a failure just drops enc, whose destructor frees what was allocated.
  if (!enc->context_ || !enc->frame_ || !enc->packet_) return fail("out of memory");

  AVCodecContext* c = enc->context_;
  c->width = settings.width;
  c->height = settings.height;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  const int rate = std::clamp(settings.frameRate, 1, 60);
  // One tick is one frame, which is why Encode can use a plain counter as the timestamp.
  c->time_base = AVRational{1, rate};
  c->framerate = AVRational{rate, 1};
  // A group size of 0 makes every frame a key frame; an interval of 0 or less is raised to 1.
  c->gop_size = settings.keyOnly ? 0 : std::max(1, settings.keyInterval);
  // A B-frame waits for a later picture, so Encode would find no packet for the picture just sent.
  c->max_b_frames = 0;
  c->thread_count = 1;
  if (settings.bitrateKbps > 0) {
    c->bit_rate = static_cast<int64_t>(settings.bitrateKbps) * 1000;
    // The peak equals the average, over a buffer of one second: 2000 kbit/s gives 2,000,000 for
    // all three fields. The buffer size is an int, hence its cap.
    c->rc_max_rate = c->bit_rate;
    c->rc_buffer_size = static_cast<int>(std::min<int64_t>(c->bit_rate, INT32_MAX));
  } else {
    // Without this flag the encoder would not use the quality set on each frame as a fixed
    // quantizer.
    c->flags |= AV_CODEC_FLAG_QSCALE;
  }
  if (int rc = avcodec_open2(c, codec, nullptr); rc < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(rc, text, sizeof text);
    return fail(std::string("cannot open the MPEG-4 encoder: ") + text);
  }
  // av_frame_get_buffer derives the plane sizes from these three fields, so they are set first.
  enc->frame_->format = c->pix_fmt;
  enc->frame_->width = c->width;
  enc->frame_->height = c->height;
  if (av_frame_get_buffer(enc->frame_, 0) < 0) return fail("out of memory");
  return enc;
}

Mpeg4Encoder::~Mpeg4Encoder() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&context_);
}

bool Mpeg4Encoder::Encode(const PictureView& yuv, bool forceKey, int quantizer,
                          EncodedFrame& out) {
  if (yuv.width != settings_.width || yuv.height != settings_.height ||
      yuv.format != AV_PIX_FMT_YUV420P)
    return false;
  // The encoder may still hold a reference to the previous picture's buffer; this gives the frame
  // a separate one in that case, so the copy does not alter it.
  if (av_frame_make_writable(frame_) < 0) return false;
  for (int plane = 0; plane < 3; ++plane) {
    const int rows = plane == 0 ? yuv.height : (yuv.height + 1) / 2;
    const int bytes = plane == 0 ? yuv.width : (yuv.width + 1) / 2;
    // Copied by rows because the two strides may differ through padding or a negative source
    // stride. At 640 x 480 each colour plane is 240 rows of 320 bytes.
    for (int r = 0; r < rows; ++r)
      std::memcpy(frame_->data[plane] + static_cast<ptrdiff_t>(r) * frame_->linesize[plane],
                  yuv.data[plane] + static_cast<ptrdiff_t>(r) * yuv.linesize[plane], bytes);
  }
  frame_->pts = pts_++;
  // NONE leaves the choice to the encoder, which then follows the key interval.
  frame_->pict_type = forceKey ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
  // libavcodec takes the quantizer in lambda units; a request of 50 is held at 31 before scaling.
  frame_->quality = FF_QP2LAMBDA * std::clamp(quantizer, 2, 31);
  if (avcodec_send_frame(context_, frame_) < 0) return false;
  if (avcodec_receive_packet(context_, packet_) < 0) return false;
  // Copied before the unref below, which gives up the packet's data.
  out.data.assign(packet_->data, packet_->data + packet_->size);
  out.key = (packet_->flags & AV_PKT_FLAG_KEY) != 0;
  av_packet_unref(packet_);
  return !out.data.empty();
}

}  // namespace codecs
