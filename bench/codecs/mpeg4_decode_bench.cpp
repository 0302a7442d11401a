// MPEG-4 decoding through the codec layer against a bare libavcodec decode
// loop over the same packets (one thread, packets padded once beforehand:
// the limit any layer on libavcodec can reach), at 352 x 240 and 704 x 480,
// in one run. Prints frames a second of each and their ratio, the median of
// several turns (goal: 0.95 or better). Within a turn the three decode the
// stream stretch by stretch in turn, so the machine's changing speed does
// not fall on one of them. The `ffmpeg -threads 1` program on
// the same stream is printed as information (it adds demuxing and a null
// muxer); the layer's BGR output adds a colour conversion, shown apart.
//
// usage: bench_codecs [frames]   (default 1500 a size)

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "bench/support/arguments.h"
#include "bench/support/timing.h"
#include "platform/codecs/mpeg4_decoder.h"
#include "platform/codecs/mpeg4_encoder.h"
#include "platform/codecs/vidpack.h"

namespace {

using bench::Clock;

constexpr int kTurns = 3;

// A textured picture with a moving bright band and a drifting gradient, so
// that inter frames carry real motion.
void DrawFrame(std::vector<uint8_t>& yuv, int w, int h, int i) {
  uint8_t* y = yuv.data();
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      const int texture = ((c * 7 + r * 13) ^ (c * r)) & 31;
      const int band = std::abs(c - (i * 4) % w) < w / 10 ? 120 : 0;
      y[r * w + c] = static_cast<uint8_t>(std::min(235, 40 + (c + i) % 128 + texture + band));
    }
  uint8_t* u = y + w * h;
  uint8_t* v = u + (w / 2) * (h / 2);
  for (int r = 0; r < h / 2; ++r)
    for (int c = 0; c < w / 2; ++c) {
      u[r * (w / 2) + c] = static_cast<uint8_t>(128 + ((c + i) % 64) - 32);
      v[r * (w / 2) + c] = static_cast<uint8_t>(128 + ((r - i) % 64));
    }
}

std::vector<codecs::EncodedFrame> MakeStream(int w, int h, int frames) {
  codecs::Mpeg4EncoderSettings s;
  s.width = w;
  s.height = h;
  s.keyInterval = 30;
  auto enc = codecs::Mpeg4Encoder::Create(s);
  std::vector<uint8_t> yuv(codecs::PictureBytes(codecs::PixelLayout::Yuv420p, w, h));
  std::vector<codecs::EncodedFrame> out(frames);
  for (int i = 0; i < frames; ++i) {
    DrawFrame(yuv, w, h, i);
    if (!enc->Encode(codecs::ViewOf(codecs::PixelLayout::Yuv420p, w, h, yuv.data()), false, 4,
                     out[i])) {
      std::fprintf(stderr, "encoding failed\n");
      std::exit(1);
    }
  }
  return out;
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "bench_codecs: %s\n", what.c_str());
  std::exit(1);
}

// The limit: libavcodec's MPEG-4 decoder on one thread, fed packets that
// were copied into padded buffers before the clock starts. Step decodes the
// stream's frames [from, to).
class BareDecoder {
 public:
  explicit BareDecoder(const std::vector<codecs::EncodedFrame>& stream) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
    context_ = codec ? avcodec_alloc_context3(codec) : nullptr;
    if (!context_) Fail("libavcodec has no MPEG-4 decoder");
    context_->thread_count = 1;
    if (avcodec_open2(context_, codec, nullptr) < 0)
      Fail("libavcodec's MPEG-4 decoder does not open");
    for (const auto& f : stream) {
      AVPacket* packet = av_packet_alloc();
      if (!packet || av_new_packet(packet, static_cast<int>(f.data.size())) < 0)
        Fail("no memory for the packets");
      std::memcpy(packet->data, f.data.data(), f.data.size());
      packets_.push_back(packet);
    }
    frame_ = av_frame_alloc();
  }
  ~BareDecoder() {
    av_frame_free(&frame_);
    for (AVPacket* packet : packets_) av_packet_free(&packet);
    avcodec_free_context(&context_);
  }
  BareDecoder(const BareDecoder&) = delete;
  BareDecoder& operator=(const BareDecoder&) = delete;

  void Step(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      if (avcodec_send_packet(context_, packets_[i]) < 0)
        Fail("libavcodec did not take frame " + std::to_string(i));
      while (avcodec_receive_frame(context_, frame_) == 0) ++decoded_;
    }
  }
  int decoded() const { return decoded_; }

 private:
  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  std::vector<AVPacket*> packets_;
  int decoded_ = 0;
};

// Frames a second of the bare loop, the layer, and the layer with its BGR
// output, over one pass of the stream. The stream is taken in short stretches,
// each decoded by the three in turn (who goes first changing from stretch
// to stretch), so that a change in the machine's speed during the pass
// weighs on all three alike.
struct Rates {
  double bare, ours, bgr;
};

Rates DecodeInTurn(const std::vector<codecs::EncodedFrame>& stream, int w, int h) {
  constexpr size_t kStretch = 30;
  BareDecoder bare(stream);
  auto ours = codecs::Mpeg4Decoder::Create();
  if (!ours) Fail("the codec layer's decoder does not open");
  CVidpackDll toBgr;
  toBgr.MPEG4DecodeInit(w, h, 0, 0, 0);
  std::vector<uint8_t> picture(static_cast<size_t>(w) * h * 3);
  double seconds[3] = {};
  for (size_t from = 0, stretch = 0; from < stream.size(); from += kStretch, ++stretch) {
    const size_t to = std::min(stream.size(), from + kStretch);
    for (size_t k = 0; k < 3; ++k) {
      const size_t which = (stretch + k) % 3;
      const auto start = Clock::now();
      switch (which) {
        case 0:
          bare.Step(from, to);
          break;
        case 1:
          for (size_t i = from; i < to; ++i)
            if (!ours->Decode(stream[i].data.data(), stream[i].data.size()))
              Fail("the codec layer did not decode frame " + std::to_string(i));
          break;
        default:
          for (size_t i = from; i < to; ++i)
            if (toBgr.MPEG4Decode(stream[i].data.data(), picture.data(), w, h,
                                  int(stream[i].data.size()), 0, 0) != 1)
              Fail("the codec layer's BGR output did not decode frame " + std::to_string(i));
      }
      seconds[which] += bench::Seconds(Clock::now() - start);
    }
  }
  const double frames = static_cast<double>(stream.size());
  return {bare.decoded() / seconds[0], frames / seconds[1], frames / seconds[2]};
}

// ffmpeg's own decode rate: frames over the real time its -benchmark reports.
double Ffmpeg(const std::filesystem::path& file, int frames) {
  const std::string cmd = "ffmpeg -nostdin -hide_banner -v info -benchmark -threads 1 -i " +
                          file.string() + " -f null - 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return 0;
  char line[512];
  double rtime = 0;
  while (std::fgets(line, sizeof line, p))
    if (const char* at = std::strstr(line, "rtime=")) rtime = std::atof(at + 6);
  ::pclose(p);
  return rtime > 0 ? frames / rtime : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const int frames =
      argc > 1 ? bench::CountArgument("bench_codecs", "frames", argv[1], 100, 1000000) : 1500;
  const auto dir = std::filesystem::temp_directory_path();
  int worst = 0;
  double worstRatio = 1e9;
  for (auto [w, h] : {std::pair{352, 240}, std::pair{704, 480}}) {
    const auto stream = MakeStream(w, h, frames);
    const auto file = dir / ("bench_codecs_" + std::to_string(w) + ".m4v");
    {
      std::ofstream out(file, std::ios::binary);
      for (const auto& f : stream)
        out.write(reinterpret_cast<const char*>(f.data.data()), std::streamsize(f.data.size()));
    }
    const double program = Ffmpeg(file, frames);
    std::filesystem::remove(file);
    std::vector<double> ratios, bare, ours, bgr;
    for (int turn = 0; turn < kTurns; ++turn) {
      const Rates rates = DecodeInTurn(stream, w, h);
      bare.push_back(rates.bare);
      ours.push_back(rates.ours);
      bgr.push_back(rates.bgr);
      ratios.push_back(rates.ours / rates.bare);
    }
    const bench::Spread ratio = bench::SpreadOf(ratios);
    std::printf("%dx%d: ours %.0f fps, bare libavcodec %.0f fps, ", w, h,
                bench::SpreadOf(ours).median, bench::SpreadOf(bare).median);
    bench::PrintSpread("ratio", ratio);
    std::printf("; with BGR output %.0f fps; ffmpeg -threads 1 program %.0f fps\n",
                bench::SpreadOf(bgr).median, program);
    if (ratio.median < worstRatio) worstRatio = ratio.median, worst = w;
  }
  std::printf("worst median ratio %.3f (at width %d), goal 0.95 or better: %s\n", worstRatio,
              worst, worstRatio >= 0.95 ? "met" : "missed");
  return 0;
}
