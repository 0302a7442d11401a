/*
 * Writes pictures and sound to an AVI file, holding the first frames in memory until the set of
 * streams is settled. Each write call puts its frame on one running clock and queues it through
 * Take, which lets Flush start the file and empty the queue in order. Open comes first, then the
 * stream calls, then the frames; Close writes what is still held, ends the file and puts the
 * measured picture rate into its header.
 */
#include "platform/codecs/avi_save.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdio>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/codecs/mpeg4_encoder.h"
#include "platform/codecs/picture_convert.h"

namespace codecs {
namespace {

constexpr int64_t kHoldMs = 10000;
constexpr size_t kHoldBytes = 64u << 20;
constexpr int64_t kHourMs = 3'600'000;
constexpr int kKeyInterval = 30;
constexpr int kQuantizer = 4;

// One frame waiting to be written, its data already in the form the container stores and its time
// on the writer's running clock.
struct Held {
  bool video;
  bool key;
  int64_t ms;
  std::vector<uint8_t> data;
};

// Low byte first, as RIFF files store their numbers.
uint32_t GetU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Gives the picture stream of a finished file the rate its pictures were
// recorded at: (frames - 1) pictures over the span from the first to the last.
void WriteRecordedRate(const std::string& path, int64_t frames, int64_t spanMs) {
  // Two pictures are needed for a span to divide. The upper limit keeps spanMs * 1000, the
  // microseconds for avih, within 32 bits; outside these bounds the nominal rate stays.
  if (frames < 2 || spanMs <= 0 || spanMs > 0xFFFFFFFF / 1000) return;
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f) return;
  std::vector<uint8_t> head(8192);
  // Cut to what was read, so that writing the head back never lengthens a short file.
  head.resize(std::fread(head.data(), 1, head.size(), f));
  const uint32_t scale = static_cast<uint32_t>(spanMs);
  const uint32_t rate = static_cast<uint32_t>((frames - 1) * 1000);
  // The furthest byte touched is i + 35, the end of the rate field.
  for (size_t i = 0; i + 36 < head.size(); ++i) {
    if (std::memcmp(&head[i], "avih", 4) == 0 && GetU32(&head[i + 4]) >= 4) {
      // The first field of avih, after the 4-byte name and 4-byte size, is microseconds a picture:
      // 251 pictures over 10,000 ms give 40,000.
      PutU32(&head[i + 8], static_cast<uint32_t>(spanMs * 1000 / (frames - 1)));
    } else if (std::memcmp(&head[i], "strh", 4) == 0 && std::memcmp(&head[i + 8], "vids", 4) == 0) {
      // Rate over scale is pictures a second: the same 251 pictures give 250,000 / 10,000 = 25.
      PutU32(&head[i + 8 + 20], scale);
      PutU32(&head[i + 8 + 24], rate);
      break;
    }
  }
  std::fseek(f, 0, SEEK_SET);
  std::fwrite(head.data(), 1, head.size(), f);
  std::fclose(f);
}

}  // namespace

// The state of one open file. Once started is set the streams are fixed; once failed is set
// further frames are refused and Close writes no trailer. videoFrames and soundWritten are also
// the timestamps of the next packets.
struct CAVISave::Writer {
  std::string path;
  AVFormatContext* format = nullptr;
  AVStream* video = nullptr;
  AVStream* sound = nullptr;
  AVPacket* packet = nullptr;
  int width = 0, height = 0, nominalRate = 25, codec = 0;
  int soundRate = 0, soundBits = 16, soundChannels = 1, soundBlock = 2;
  bool haveVideo = false, haveSound = false, started = false, failed = false;
  std::unique_ptr<Mpeg4Encoder> encoder;
  PictureConverter converter;
  std::vector<uint8_t> yuv;
  std::deque<Held> held;
  size_t heldBytes = 0;
  std::optional<int64_t> clock;  // running milliseconds of the last frame
  int lastMinuteMs = 0;
  std::optional<int64_t> firstVideoMs;
  int64_t lastVideoMs = 0;
  int64_t videoFrames = 0;
  int64_t soundWritten = 0;  // sample frames

  ~Writer() {
    if (format) {
      // Freeing the format context does not close the file, so that comes first; this is the path
      // taken when a start or a write has failed.
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
    av_packet_free(&packet);
  }

  // Milliseconds on a running clock from a minute, second and millisecond.
  int64_t Clock(int minute, int second, int ms) {
    const int within = ((minute * 60 + second) * 1000 + ms) % static_cast<int>(kHourMs);
    if (!clock) {
      clock = within;
    } else {
      int64_t delta = within - lastMinuteMs;
      // From 59:59.900 to 00:00.100 the difference is -3,599,800 ms, which becomes 200. A small
      // step back, such as sound stamped just before the last picture, stays negative.
      if (delta < -kHourMs / 2) delta += kHourMs;
      *clock += delta;
    }
    lastMinuteMs = within;
    return *clock;
  }

  bool Start() {
    if (avformat_alloc_output_context2(&format, nullptr, "avi", path.c_str()) < 0) return false;
    video = avformat_new_stream(format, nullptr);
    if (!video) return false;
    // One tick is one picture, so a picture's timestamp is simply its number.
    video->time_base = {1, nominalRate};
    AVCodecParameters* p = video->codecpar;
    p->codec_type = AVMEDIA_TYPE_VIDEO;
    p->width = width;
    p->height = height;
    if (codec == 0) {
      p->codec_id = AV_CODEC_ID_RAWVIDEO;
      p->format = AV_PIX_FMT_BGR24;
      p->bits_per_coded_sample = 24;
    } else {
      p->codec_id = AV_CODEC_ID_MPEG4;
    }
    if (haveSound) {
      sound = avformat_new_stream(format, nullptr);
      if (!sound) return false;
      sound->time_base = {1, soundRate};
      AVCodecParameters* a = sound->codecpar;
      a->codec_type = AVMEDIA_TYPE_AUDIO;
      a->codec_id = soundBits == 8 ? AV_CODEC_ID_PCM_U8 : AV_CODEC_ID_PCM_S16LE;
      a->sample_rate = soundRate;
      av_channel_layout_default(&a->ch_layout, soundChannels);
      a->bits_per_coded_sample = soundBits;
      a->block_align = soundBlock;
      a->bit_rate = int64_t(soundRate) * soundBits * soundChannels;
    }
    // The header is written from the stream parameters, so both streams must be complete by now.
    if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(format, nullptr) < 0) return false;
    packet = av_packet_alloc();
    started = packet != nullptr;
    return started;
  }

  // pts and duration count in the stream's own time base: pictures for video, sample frames for
  // sound. The interleaving call takes over the packet's data and leaves it blank, so one packet
  // serves every write.
  bool WritePacket(AVStream* stream, const Held& h, int64_t pts, int64_t duration) {
    if (av_new_packet(packet, static_cast<int>(h.data.size())) < 0) return false;
    std::memcpy(packet->data, h.data.data(), h.data.size());
    packet->stream_index = stream->index;
    packet->pts = packet->dts = pts;
    packet->duration = duration;
    if (h.key) packet->flags |= AV_PKT_FLAG_KEY;
    return av_interleaved_write_frame(format, packet) >= 0;
  }

  bool Write(const Held& h) {
    if (h.video) {
      if (!WritePacket(video, h, videoFrames, 1)) return false;
      ++videoFrames;
      return true;
    }
    if (!sound) return true;
    // Silence up to the frame's recorded time, then its samples.
    const int64_t at = (h.ms - *firstVideoMs) * soundRate / 1000;
    // With 8,000 samples a second, sound 1,500 ms after the first picture belongs at 12,000; if
    // 8,000 are written, 4,000 of silence go in. Sound that is early or overlaps is appended
    // without a gap.
    if (at > soundWritten) {
      const int64_t gap = at - soundWritten;
      // 8-bit PCM is unsigned and rests at 0x80, 16-bit at zero.
      Held silence{false, false, h.ms, std::vector<uint8_t>(gap * soundBlock, soundBits == 8 ? 0x80 : 0)};
      if (!WritePacket(sound, silence, soundWritten, gap)) return false;
      soundWritten += gap;
    }
    const int64_t samples = static_cast<int64_t>(h.data.size()) / soundBlock;
    if (samples == 0) return true;
    if (!WritePacket(sound, h, soundWritten, samples)) return false;
    soundWritten += samples;
    return true;
  }

  // Before the start this decides whether to go on holding frames; afterwards it writes everything
  // queued. False means that the file could not be started or written.
  bool Flush(bool closing) {
    if (!started) {
      if (held.empty() || !firstVideoMs) return !closing || held.empty();
      const bool enough = held.back().ms - *firstVideoMs >= kHoldMs || heldBytes >= kHoldBytes;
      // Without sound the pictures wait, to leave time for CreateAudioAVI. With sound the first
      // picture starts the file, and closing starts it however little is held.
      if (!haveSound && !enough && !closing) return true;
      if (!Start()) return false;
    }
    while (!held.empty()) {
      const Held h = std::move(held.front());
      held.pop_front();
      heldBytes -= h.data.size();
      if (!Write(h)) return false;
    }
    return true;
  }

  bool Take(Held h) {
    heldBytes += h.data.size();
    held.push_back(std::move(h));
    if (!Flush(false)) failed = true;
    return !failed;
  }
};

CAVISave::CAVISave() = default;
CAVISave::~CAVISave() { Close(); }

int CAVISave::Open(const char* path, int) {
  Close();
  if (!path) return 0;
  // Creates or empties the file at once to find out whether the path can be written; libavformat
  // opens it again in Start.
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return 0;
  std::fclose(f);
  writer_ = std::make_unique<Writer>();
  writer_->path = path;
  return 1;
}

int CAVISave::CreateVideoAVI(int width, int height, int rate, int codec, int) {
  if (!writer_ || writer_->haveVideo || width <= 0 || height <= 0) return 0;
  Writer& w = *writer_;
  w.width = width;
  w.height = height;
  w.nominalRate = rate > 0 ? rate : 25;
  w.codec = codec;
  if (codec != 0) {
    Mpeg4EncoderSettings s;
    s.width = width;
    s.height = height;
    s.frameRate = w.nominalRate;
    s.keyInterval = kKeyInterval;
    w.encoder = Mpeg4Encoder::Create(s);
    // haveVideo is still unset here, so the call may be repeated after a failure.
    if (!w.encoder) return 0;
    w.yuv.resize(PictureBytes(PixelLayout::Yuv420p, width, height));
  }
  w.haveVideo = true;
  return 1;
}

int CAVISave::CreateAudioAVI(int channels, int rate, int bits, int block) {
  // Refused after the start, because the header already lists the streams.
  if (!writer_ || writer_->started || writer_->haveSound) return 0;
  // The block size must agree with the format, as 2 channels of 16 bits make 4: Write divides by
  // it and sizes silence with it.
  if (channels < 1 || channels > 2 || rate <= 0 || (bits != 8 && bits != 16) ||
      block != channels * bits / 8)
    return 0;
  Writer& w = *writer_;
  w.soundChannels = channels;
  w.soundRate = rate;
  w.soundBits = bits;
  w.soundBlock = block;
  w.haveSound = true;
  return 1;
}

int CAVISave::WriteVideoAVI(const uint8_t* picture, size_t size, int minute, int second, int ms) {
  if (!writer_ || writer_->failed || !writer_->haveVideo || !picture) return 0;
  Writer& w = *writer_;
  if (size != PictureBytes(PixelLayout::Bgr24BottomUp, w.width, w.height)) return 0;
  const int64_t at = w.Clock(minute, second, ms);
  // A raw picture stands alone and is always a key frame; for an encoded one the encoder's answer
  // replaces the flag.
  Held h{true, true, at, {}};
  if (w.codec == 0) {
    // libavformat declares raw BGR pictures top row first (a negative DIB
    // height): the rows go in that order.
    const size_t row = static_cast<size_t>(w.width) * 3;
    h.data.resize(size);
    for (int y = 0; y < w.height; ++y)
      std::memcpy(h.data.data() + row * y, picture + row * (w.height - 1 - y), row);
  } else {
    const PictureView source = ViewOf(PixelLayout::Bgr24BottomUp, w.width, w.height, picture);
    const PictureView target = ViewOf(PixelLayout::Yuv420p, w.width, w.height, w.yuv.data());
    EncodedFrame encoded;
    if (!w.converter.Convert(source, target) || !w.encoder->Encode(target, false, kQuantizer, encoded))
      return 0;
    h.key = encoded.key;
    h.data = std::move(encoded.data);
  }
  // The first picture taken is time zero for the sound, and must be set before Take, since Flush
  // starts nothing without it.
  if (!w.firstVideoMs) w.firstVideoMs = at;
  w.lastVideoMs = at;
  return w.Take(std::move(h)) ? 1 : 0;
}

int CAVISave::WriteAudioAVI(const uint8_t* data, size_t size, int minute, int second, int ms) {
  if (!writer_ || writer_->failed || !writer_->haveSound || !data) return 0;
  Writer& w = *writer_;
  // The clock moves even for sound that is then dropped, so an hour's wrap before the first
  // picture is still followed.
  const int64_t at = w.Clock(minute, second, ms);
  if (!w.firstVideoMs) return 1;  // sound before the first picture is not kept
  return w.Take({false, false, at, {data, data + size}}) ? 1 : 0;
}

void CAVISave::Close() {
  if (!writer_) return;
  Writer& w = *writer_;
  // Nothing is ended if no frame was ever written; the file then stays as Open left it, empty.
  if (!w.failed && w.Flush(true) && w.started) {
    av_write_trailer(w.format);
    // Closed before WriteRecordedRate opens the same path, so that all bytes are on file; the
    // pointer becomes null, which keeps the destructor from closing it twice.
    avio_closep(&w.format->pb);
    if (w.firstVideoMs) WriteRecordedRate(w.path, w.videoFrames, w.lastVideoMs - *w.firstVideoMs);
  }
  writer_.reset();
}

// Counts pictures written, not those still held, so it stays 0 until the file starts.
int64_t CAVISave::videoFrames() const { return writer_ ? writer_->videoFrames : 0; }

}  // namespace codecs
