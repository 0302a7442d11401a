#pragma once
// The codec numbers of the sound packets between the recorder and the
// network server (the codec byte of tagAUDIO_PACKET), and how much each
// grows when decoded. 0 and 7 are fixed by the packet; the rest are ours:
//
//   0  16-bit PCM, played as it is
//   1  G.711 mu-law                  (libavcodec pcm_mulaw)
//   2  G.711 A-law                   (libavcodec pcm_alaw)
//   3  G.726 at 32 kbit/s, the G.721 codec (libavcodec adpcm_g726, 4 bits)
//   4  G.726 at 24 kbit/s            (adpcm_g726, 3 bits)
//   5  G.726 at 16 kbit/s            (adpcm_g726, 2 bits)
//   6  the capture board's sound as the recorder sends it: IMA ADPCM blocks
//   7  IMA ADPCM blocks (508 bytes, 1,009 samples)
//
// Every codec decodes to 16-bit mono PCM at 8,000 samples a second.

#include <cstddef>

namespace codecs {

enum AudioCodec : int {
  kAudioPcm = 0,
  kAudioMuLaw = 1,
  kAudioALaw = 2,
  kAudioG726_32 = 3,
  kAudioG726_24 = 4,
  kAudioG726_16 = 5,
  kAudioBoard = 6,
  kAudioImaAdpcm = 7,
};

struct AudioCodecInfo {
  int number;
  const char* name;
  int growth;          // decoded bytes per encoded byte, at most
  int codedBits;       // G.726: bits a sample; else 0
};

// The row of a codec number; null for a number that is not ours.
const AudioCodecInfo* FindAudioCodec(int number);
// The most PCM bytes `encodedBytes` of the codec decode to; 0 for a number
// that is not ours.
size_t MaxDecodedBytes(int codec, size_t encodedBytes);

}  // namespace codecs
