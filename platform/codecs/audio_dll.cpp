/*
 * Decodes sound packets to 16-bit PCM by one of three routes: a plain copy, the IMA block decoder,
 * or a libavcodec context for the G.711 and G.726 numbers. The contexts sit in a map keyed by
 * channel and codec, so a stream's state carries over to its next packet, and one lock covers both
 * the map and the library decode. The copy and IMA routes use no member state and take no lock.
 */
#include "platform/codecs/audio_dll.h"

#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/audio/ima_adpcm.h"
#include "platform/codecs/audio_codecs.h"

using namespace codecs;

namespace {

AVCodecID LibraryCodec(int codec) {
  switch (codec) {
    case kAudioMuLaw: return AV_CODEC_ID_PCM_MULAW;
    case kAudioALaw: return AV_CODEC_ID_PCM_ALAW;
    case kAudioG726_32:
    case kAudioG726_24:
    case kAudioG726_16: return AV_CODEC_ID_ADPCM_G726;
    default: return AV_CODEC_ID_NONE;
  }
}

// Signed 16-bit samples of a decoded frame, little-endian into the target.
bool CopySamples(const AVFrame& frame, uint8_t* target, int capacity, int* written) {
  const auto format = static_cast<AVSampleFormat>(frame.format);
  if (format != AV_SAMPLE_FMT_S16 && format != AV_SAMPLE_FMT_S16P) return false;
  // Two bytes a sample for the one channel; with mono sound the planar and the interleaved format
  // both lie whole in plane 0.
  const int bytes = frame.nb_samples * 2;
  // Measured against the room left, since several frames of one packet are appended one after
  // another.
  if (bytes > capacity - *written) return false;
  std::memcpy(target + *written, frame.extended_data[0], static_cast<size_t>(bytes));
  *written += bytes;
  return true;
}

}  // namespace

CAudioDll::CAudioDll() = default;

CAudioDll::~CAudioDll() {
  for (auto& [key, context] : streams_) avcodec_free_context(&context);
}

int CAudioDll::ACMAudio_decode(int, int formatTag, const uint8_t* source, uint8_t* target,
                               int sourceLength, int rate, int bits, int capacity) {
  if (formatTag != 17 || rate != 8000 || bits != 16) return -1;
  return DecodeIma(source, sourceLength, target, capacity);
}

int CAudioDll::G7xAudio_decode(int channel, int codec, int, const uint8_t* source,
                               uint8_t* target, int sourceLength, int capacity) {
  if (source == nullptr || target == nullptr || sourceLength <= 0 || capacity <= 0) return -1;
  switch (codec) {
    case kAudioPcm:
      if (sourceLength > capacity) return -1;
      std::memcpy(target, source, static_cast<size_t>(sourceLength));
      return sourceLength;
    case kAudioBoard:
    case kAudioImaAdpcm:
      return DecodeIma(source, sourceLength, target, capacity);
    default:
      return DecodeWithLibrary(channel, codec, source, sourceLength, target, capacity);
  }
}

int CAudioDll::DecodeIma(const uint8_t* source, int sourceLength, uint8_t* target,
                         int capacity) {
  if (source == nullptr || target == nullptr || sourceLength <= 0 || capacity <= 0) return -1;
  // The decoder gets only as many whole samples as the target can hold; an odd last byte of
  // capacity stays unused.
  std::vector<int16_t> samples(static_cast<size_t>(capacity) / 2);
  const long count =
      audio::DecodeImaBlocks({source, static_cast<size_t>(sourceLength)}, samples);
  if (count <= 0) return -1;
  for (long i = 0; i < count; ++i) {
    target[2 * i] = static_cast<uint8_t>(samples[i] & 0xFF);
    target[2 * i + 1] = static_cast<uint8_t>((samples[i] >> 8) & 0xFF);
  }
  return static_cast<int>(count * 2);
}

// The map owns the context given back. The caller must hold lock_ for as long as it uses the
// pointer, because a later call may free every context.
AVCodecContext* CAudioDll::StreamOf(int channel, int codec) {
  const auto key = std::make_pair(channel, codec);
  if (auto found = streams_.find(key); found != streams_.end()) return found->second;
  const AVCodec* decoder = avcodec_find_decoder(LibraryCodec(codec));
  if (decoder == nullptr) return nullptr;
  // A new stream that finds the map full drops all the others, so each of those starts with fresh
  // state at its next packet.
  if (streams_.size() >= kMaxStreams) {
    for (auto& [k, context] : streams_) avcodec_free_context(&context);
    streams_.clear();
  }
  AVCodecContext* context = avcodec_alloc_context3(decoder);
  if (context == nullptr) return nullptr;
  // These streams carry no header of their own, so rate, layout and bits a sample must be set
  // before the decoder is opened.
  context->sample_rate = 8000;
  context->ch_layout = AV_CHANNEL_LAYOUT_MONO;
  // The row is never null here: DecodeWithLibrary has already turned away numbers without a
  // library codec. G.726 tells its rates apart by this value.
  context->bits_per_coded_sample = FindAudioCodec(codec)->codedBits;
  if (avcodec_open2(context, decoder, nullptr) < 0) {
    avcodec_free_context(&context);
    return nullptr;
  }
  streams_[key] = context;
  return context;
}

int CAudioDll::DecodeWithLibrary(int channel, int codec, const uint8_t* source,
                                 int sourceLength, uint8_t* target, int capacity) {
  if (LibraryCodec(codec) == AV_CODEC_ID_NONE) return -1;
  std::lock_guard guard(lock_);
  AVCodecContext* context = StreamOf(channel, codec);
  if (context == nullptr) return -1;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int written = 0;
  // av_new_packet adds the zeroed padding that libavcodec may read past the input, which the
  // caller's buffer does not promise.
  bool ok = packet != nullptr && frame != nullptr && av_new_packet(packet, sourceLength) == 0;
  if (ok) {
    std::memcpy(packet->data, source, static_cast<size_t>(sourceLength));
    ok = avcodec_send_packet(context, packet) == 0;
  }
  // One packet may give several frames; the loop ends when the decoder has no more or a frame does
  // not fit.
  while (ok && avcodec_receive_frame(context, frame) == 0) {
    ok = CopySamples(*frame, target, capacity, &written);
    av_frame_unref(frame);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  if (!ok) {
    // The stream may hold half a packet: it starts afresh with the next.
    avcodec_free_context(&streams_[{channel, codec}]);
    streams_.erase({channel, codec});
    return -1;
  }
  return written > 0 ? written : -1;
}
