// MPEG-4 decoding through the codec layer against a bare libavcodec decode
// loop over the same packets (one thread, packets padded once beforehand:
// the limit any layer on libavcodec can reach), at 352 x 240 and 704 x 480,
// in one run. Prints frames a second of each and their ratio, the median of
// several turns (goal: 0.95 or better). The `ffmpeg -threads 1` program on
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

double OursDecodeOnly(const std::vector<codecs::EncodedFrame>& stream) {
  auto dec = codecs::Mpeg4Decoder::Create();
  const auto start = Clock::now();
  for (const auto& f : stream)
    if (!dec->Decode(f.data.data(), f.data.size())) std::exit(1);
  return stream.size() / std::chrono::duration<double>(Clock::now() - start).count();
}

double OursToBgr(const std::vector<codecs::EncodedFrame>& stream, int w, int h) {
  CVidpackDll dec;
  dec.MPEG4DecodeInit(w, h, 0, 0, 0);
  std::vector<uint8_t> picture(static_cast<size_t>(w) * h * 3);
  const auto start = Clock::now();
  for (const auto& f : stream)
    if (dec.MPEG4Decode(f.data.data(), picture.data(), w, h, int(f.data.size()), 0, 0) != 1)
      std::exit(1);
  return stream.size() / std::chrono::duration<double>(Clock::now() - start).count();
}

// The limit: libavcodec's MPEG-4 decoder on one thread, fed packets that
// were copied into padded buffers before the clock starts.
double BareDecode(const std::vector<codecs::EncodedFrame>& stream) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG4);
  AVCodecContext* context = avcodec_alloc_context3(codec);
  context->thread_count = 1;
  if (avcodec_open2(context, codec, nullptr) < 0) std::exit(1);
  std::vector<AVPacket*> packets;
  for (const auto& f : stream) {
    AVPacket* packet = av_packet_alloc();
    if (av_new_packet(packet, static_cast<int>(f.data.size())) < 0) std::exit(1);
    std::memcpy(packet->data, f.data.data(), f.data.size());
    packets.push_back(packet);
  }
  AVFrame* frame = av_frame_alloc();
  int decoded = 0;
  const auto start = Clock::now();
  for (AVPacket* packet : packets) {
    if (avcodec_send_packet(context, packet) < 0) std::exit(1);
    while (avcodec_receive_frame(context, frame) == 0) ++decoded;
  }
  const double seconds = bench::Seconds(Clock::now() - start);
  av_frame_free(&frame);
  for (AVPacket* packet : packets) av_packet_free(&packet);
  avcodec_free_context(&context);
  return decoded / seconds;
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
      bare.push_back(BareDecode(stream));
      ours.push_back(OursDecodeOnly(stream));
      bgr.push_back(OursToBgr(stream, w, h));
      ratios.push_back(ours.back() / bare.back());
    }
    const bench::Spread ratio = bench::SpreadOf(ratios);
    std::printf("%dx%d: ours %.0f fps, bare libavcodec %.0f fps, ", w, h,
                bench::SpreadOf(ours).median, bench::SpreadOf(bare).median);
    bench::PrintSpread("ratio", ratio);
    std::printf("; with BGR output %.0f fps; ffmpeg -threads 1 program %.0f fps\n",
                bench::SpreadOf(bgr).median, program);
    if (ratio.median < worstRatio) worstRatio = ratio.median, worst = w;
  }
  std::printf("worst median ratio %.2f (at width %d), goal 0.95 or better: %s\n", worstRatio,
              worst, worstRatio >= 0.95 ? "met" : "missed");
  return 0;
}
