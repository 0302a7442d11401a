/*
 * Writes recorded MPEG-4 pictures and their sound into an MP4 file, copying the pictures as they
 * are and encoding the sound to AAC. SaveImage queues frames, and Flush holds them back until it
 * is known whether the file needs a sound stream, because the streams are fixed once the header is
 * written. From then on frames pass straight through Write. Times count from the first key
 * picture. CloseAVIFile must run to write the last picture, the remaining sound and the trailer;
 * the destructor and a new OpenAVIFile call it too.
 */
#include "platform/recstore/avi_save_db.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>

#include "platform/codecs/mpeg4_decoder.h"
#include "platform/codecs/recorded_sound.h"
#include "platform/win/systime.h"

namespace recstore {
namespace {

constexpr int64_t kHoldMs = 10000;  // pictures held while waiting for sound
constexpr int kSoundBitRate = 32000;

// A date that cannot be converted counts as second 0, leaving just its milliseconds.
int64_t FrameMs(const SYSTEMTIME& t) {
  return int64_t(win::TimeTFromSystemTime(t).value_or(0)) * 1000 + t.wMilliseconds;
}

// The bytes of a key frame before its first picture (VOP) start code: the
// stream headers a decoder needs first.
std::vector<uint8_t> StreamHeaders(std::span<const uint8_t> frame) {
  for (size_t i = 0; i + 3 < frame.size(); ++i)
    if (frame[i] == 0 && frame[i + 1] == 0 && frame[i + 2] == 1 && frame[i + 3] == 0xB6)
      return {frame.begin(), frame.begin() + i};
  // No picture start code found: SaveImage takes the empty result as a frame it cannot start with.
  return {};
}

// A frame waiting in the queue, with its own copy of the data, since the caller's buffer need not
// outlive SaveImage.
struct HeldFrame {
  bool video;
  bool key;
  int64_t ms;
  std::vector<uint8_t> data;  // video: the frame; sound: 16-bit samples
  int rate;
};

}  // namespace

// Owns the FFmpeg objects of one output file and the state of its timeline. It starts with no
// streams; Start creates them from the size, headers and sound rate SaveImage has gathered.
struct CAVISaveDB::Muxer {
  std::string path;
  AVFormatContext* format = nullptr;
  AVStream* video = nullptr;
  AVStream* sound = nullptr;
  AVCodecContext* encoder = nullptr;
  AVFrame* soundFrame = nullptr;
  AVPacket* packet = nullptr;
  bool started = false;  // header written
  // Once set it stays set: further frames are refused and Finish writes nothing more.
  bool failed = false;
  std::deque<HeldFrame> held;
  std::optional<int64_t> baseMs;  // time of the first picture
  bool haveSound = false;
  int soundRate = 8000;
  int width = 0, height = 0;
  std::vector<uint8_t> headers;
  CAudioDll soundDecoders;
  // The picture written last is kept back until the next one gives its duration.
  std::optional<HeldFrame> pending;
  // Starting at -1 lets the first picture have time 0.
  int64_t lastVideoPts = -1;
  int64_t videoFrames = 0;
  // Samples not yet encoded, because the encoder takes whole frames of a fixed size.
  std::vector<float> soundFifo;
  int64_t soundPts = 0;  // of the next frame to encode, in samples
  int64_t soundSamples = 0;

  ~Muxer() {
    if (format) {
      // The output must be closed before the context that points to it is freed. The streams go
      // with the context.
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
    avcodec_free_context(&encoder);
    av_frame_free(&soundFrame);
    av_packet_free(&packet);
  }

  bool Start() {
    if (avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()) < 0) return false;
    video = avformat_new_stream(format, nullptr);
    if (!video) return false;
    video->time_base = {1, 1000};
    AVCodecParameters* p = video->codecpar;
    p->codec_type = AVMEDIA_TYPE_VIDEO;
    p->codec_id = AV_CODEC_ID_MPEG4;
    p->width = width;
    p->height = height;
    // The context frees this block with FFmpeg's own allocator, so it has to come from there. The
    // zeroed padding is required, as parsers may read past the end.
    p->extradata = static_cast<uint8_t*>(av_mallocz(headers.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(p->extradata, headers.data(), headers.size());
    p->extradata_size = static_cast<int>(headers.size());
    // All streams have to exist before the header is written; none can be added later.
    if (haveSound && !StartSound()) return false;
    if (avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(format, nullptr) < 0) return false;
    packet = av_packet_alloc();
    started = packet != nullptr;
    return started;
  }

  bool StartSound() {
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!codec) return false;
    encoder = avcodec_alloc_context3(codec);
    encoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    encoder->sample_rate = soundRate;
    encoder->bit_rate = kSoundBitRate;
    av_channel_layout_default(&encoder->ch_layout, 1);
    encoder->time_base = {1, soundRate};
    // MP4 keeps the codec setup in the file header, so the encoder must put it there and not in
    // the packets.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(encoder, codec, nullptr) < 0) return false;
    sound = avformat_new_stream(format, nullptr);
    if (!sound) return false;
    sound->time_base = {1, soundRate};
    avcodec_parameters_from_context(sound->codecpar, encoder);
    soundFrame = av_frame_alloc();
    soundFrame->format = encoder->sample_fmt;
    soundFrame->sample_rate = soundRate;
    av_channel_layout_copy(&soundFrame->ch_layout, &encoder->ch_layout);
    // The encoder's frame size is known only after it has been opened.
    soundFrame->nb_samples = encoder->frame_size;
    return av_frame_get_buffer(soundFrame, 0) >= 0;
  }

  bool WriteVideo(const HeldFrame& f, int64_t duration) {
    int64_t pts = f.ms - *baseMs;
    // Times must rise strictly. If the last picture was at 80 ms and this one is also at 80, or
    // earlier after a clock change, it gets 81.
    if (pts <= lastVideoPts) pts = lastVideoPts + 1;
    lastVideoPts = pts;
    if (av_new_packet(packet, static_cast<int>(f.data.size())) < 0) return false;
    std::memcpy(packet->data, f.data.data(), f.data.size());
    packet->stream_index = video->index;
    // Rescaled because writing the header may replace the time base asked for in Start.
    packet->pts = packet->dts = av_rescale_q(pts, {1, 1000}, video->time_base);
    packet->duration = av_rescale_q(std::max<int64_t>(duration, 1), {1, 1000}, video->time_base);
    if (f.key) packet->flags |= AV_PKT_FLAG_KEY;
    ++videoFrames;
    // The call takes over the packet's data and leaves it blank, so the one packet serves for each
    // write.
    return av_interleaved_write_frame(format, packet) >= 0;
  }

  bool DrainEncoder() {
    // Ends when the encoder wants more input or has been emptied; one frame sent may give no
    // packet or several.
    while (avcodec_receive_packet(encoder, packet) == 0) {
      packet->stream_index = sound->index;
      av_packet_rescale_ts(packet, encoder->time_base, sound->time_base);
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
    return true;
  }

  bool WriteSound(const HeldFrame& f) {
    if (!sound) return true;  // sound that came after the streams were fixed
    // Sound starts with the pictures and stays at its recorded time: a gap
    // before a frame becomes silence.
    const int64_t at = (f.ms - *baseMs) * soundRate / 1000;
    // Where the sound so far ends, in samples. At 8000 Hz, with 1024 encoded and 200 waiting, the
    // end is 1224; a frame 500 ms after the first picture belongs at 4000, so 2776 zeros go in
    // before it.
    const int64_t end = soundPts + static_cast<int64_t>(soundFifo.size());
    if (!f.data.empty() && at > end) soundFifo.resize(soundFifo.size() + (at - end), 0.0f);
    const auto* s = reinterpret_cast<const int16_t*>(f.data.data());
    for (size_t i = 0; i < f.data.size() / 2; ++i) soundFifo.push_back(s[i] / 32768.0f);
    const size_t frameSize = static_cast<size_t>(encoder->frame_size);
    size_t used = 0;
    while (soundFifo.size() - used >= frameSize) {
      // The encoder may still hold the buffer of the previous frame, so it must not be overwritten
      // in place.
      if (av_frame_make_writable(soundFrame) < 0) return false;
      std::memcpy(soundFrame->data[0], soundFifo.data() + used, frameSize * sizeof(float));
      soundFrame->pts = soundPts;
      soundPts += static_cast<int64_t>(frameSize);
      soundSamples += static_cast<int64_t>(frameSize);
      used += frameSize;
      if (avcodec_send_frame(encoder, soundFrame) < 0 || !DrainEncoder()) return false;
    }
    // What is left is shorter than one encoder frame and waits for the next samples.
    soundFifo.erase(soundFifo.begin(), soundFifo.begin() + static_cast<std::ptrdiff_t>(used));
    return true;
  }

  bool Write(HeldFrame f) {
    if (!f.video) return WriteSound(f);
    if (pending) {
      // The gap to the new picture is the duration of the one before it.
      if (!WriteVideo(*pending, f.ms - pending->ms)) return false;
    }
    pending = std::move(f);
    return true;
  }

  // Fixes the streams once there is enough to know them, then writes what is held.
  bool Flush(bool closing) {
    if (!started) {
      if (held.empty() || !baseMs) return true;
      // With the first picture at 5000 ms and no sound, the file starts once a frame of 15000 ms
      // or later is held. The first sound frame or closing starts it earlier.
      const bool long_enough = held.back().ms - *baseMs >= kHoldMs;
      if (!haveSound && !long_enough && !closing) return true;
      if (!Start()) return false;
    }
    while (!held.empty()) {
      HeldFrame f = std::move(held.front());
      held.pop_front();
      if (!Write(std::move(f))) return false;
    }
    return true;
  }

  void Finish() {
    // A short recording without sound may not have started yet; Flush(true) starts it here and
    // writes what was held.
    if (!failed && Flush(true) && started) {
      if (pending) {
        // No next picture exists to measure against, so the average is used: 25 pictures written
        // up to 960 ms give 38 ms. A lone picture gets 40 ms.
        const int64_t duration = videoFrames > 0 && lastVideoPts > 0 ? lastVideoPts / videoFrames : 40;
        WriteVideo(*pending, duration);
        pending.reset();
      }
      if (encoder) {
        if (!soundFifo.empty()) {
          // The last samples, padded with silence to a whole frame.
          soundFifo.resize(static_cast<size_t>(encoder->frame_size), 0.0f);
          HeldFrame none{false, false, 0, {}, soundRate};
          // The empty frame skips the gap check, so its time of 0 has no effect; it just pushes
          // the padded samples through the encoder.
          WriteSound(none);
        }
        // A null frame tells the encoder to give out what it still holds, which must be written
        // before the trailer.
        avcodec_send_frame(encoder, nullptr);
        DrainEncoder();
      }
      // The trailer holds the index of an MP4 file; without it players cannot open the file.
      av_write_trailer(format);
    }
  }
};

CAVISaveDB::CAVISaveDB() = default;

CAVISaveDB::~CAVISaveDB() { CloseAVIFile(); }

int CAVISaveDB::OpenAVIFile(const char* path) {
  // A file still open is finished first, even when the new path turns out to be null.
  CloseAVIFile();
  if (!path) return 0;
  // Created now so that a folder that cannot be written fails at once.
  if (std::FILE* f = std::fopen(path, "wb")) {
    // Only the path is kept; Start opens the file again once the streams are known.
    std::fclose(f);
  } else {
    return 0;
  }
  muxer_ = std::make_unique<Muxer>();
  muxer_->path = path;
  return 1;
}

// Returns 1 also for frames it passes over on purpose, and 0 for bad input, undecodable data or a
// failed write.
int CAVISaveDB::SaveImage(const tagSAVEPARAM* header, const uint8_t* data,
                          const tagTEXT_HEADER*, const char*) {
  if (!muxer_ || muxer_->failed || !header || (!data && header->dataLength > 0)) return 0;
  Muxer& m = *muxer_;
  const std::span<const uint8_t> frame(data, header->dataLength);
  const int64_t ms = FrameMs(header->time);
  if (header->audio == 0) {
    const bool key = header->keyFrame != 0;
    const bool anyPicture = m.baseMs.has_value();
    if (!anyPicture && !key) return 1;                   // before the first key frame
    // Skipped only once a picture exists; as the very first one it is accepted, being a key frame
    // too.
    if (anyPicture && header->keyFrame == 2) return 1;   // a repeated key frame
    if (!anyPicture) {
      m.headers = StreamHeaders(frame);
      auto decoder = codecs::Mpeg4Decoder::Create();
      // The decoder is used just to learn the picture size. On failure baseMs stays empty, so the
      // next key frame gets another try.
      if (m.headers.empty() || !decoder || !decoder->Decode(frame.data(), frame.size())) return 0;
      m.width = decoder->width();
      m.height = decoder->height();
      m.baseMs = ms;
    }
    m.held.push_back({true, key, ms, {frame.begin(), frame.end()}, 0});
  } else if (header->audio == 1) {
    // Without a first picture there is no zero point to place the sound at, so it is dropped.
    if (!m.baseMs) return 1;  // sound before the first picture
    std::vector<int16_t> samples;
    const bool decoded = codecs::DecodeRecordedSound(m.soundDecoders, header->camera,
                                                     header->codec, frame, samples);
    if (!decoded) return 0;
    // The first sound frame decides that the file gets a sound stream and at what rate. After the
    // header is written this can no longer change.
    if (!m.started && !m.haveSound) {
      m.haveSound = true;
      m.soundRate = header->audioRate ? header->audioRate : 8000;
    }
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    m.held.push_back({false, false, ms, std::move(bytes), m.soundRate});
  } else {
    return 1;
  }
  // Called after each queued frame: before the start it may leave the queue waiting, afterwards it
  // empties it.
  if (!m.Flush(false)) m.failed = true;
  return m.failed ? 0 : 1;
}

void CAVISaveDB::CloseAVIFile() {
  if (!muxer_) return;
  // Finish must come before the reset, as destroying the muxer frees everything without writing
  // the end of the file.
  muxer_->Finish();
  muxer_.reset();
}

// Counts pictures already written, not those held or pending, and falls back to 0 once the file is
// closed.
int64_t CAVISaveDB::videoFrames() const { return muxer_ ? muxer_->videoFrames : 0; }
int64_t CAVISaveDB::soundSamples() const { return muxer_ ? muxer_->soundSamples : 0; }

}  // namespace recstore
