#pragma once
// CAVISave: the AVI writer of the clip export, on libavformat (the "avi"
// container, whatever the file is named). Pictures come as 24-bit BGR,
// bottom row first; codec 0 stores them as they are, any other codec value
// stores them MPEG-4 encoded. Sound is 8- or 16-bit PCM.
//
// Frames carry their time as minute, second and milliseconds (an hour's
// wrap is followed). Pictures follow each other in the file at the rate
// they were recorded at, which the file's header gives when it is closed;
// sound keeps its recorded time, a gap becoming silence. The streams are
// fixed once sound is created or ten seconds of pictures (or 64 MiB) are
// held; sound created after that is refused.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace codecs {

class CAVISave {
 public:
  CAVISave();
  ~CAVISave();
  CAVISave(const CAVISave&) = delete;
  CAVISave& operator=(const CAVISave&) = delete;

  // Non-zero when the file could be created. The mode is kept for callers
  // that pass one; it changes nothing.
  int Open(const char* path, int mode);
  // The picture stream: size, a nominal rate (pictures a second, used when
  // the file holds fewer than two pictures), codec (0: BGR24; else MPEG-4).
  int CreateVideoAVI(int width, int height, int rate, int codec, int flags);
  // The sound stream: channels, samples a second, bits a sample, block size.
  int CreateAudioAVI(int channels, int rate, int bits, int block);
  // Bit 0 of the result set: the picture (width x height x 3 bytes) was taken.
  int WriteVideoAVI(const uint8_t* picture, size_t size, int minute, int second, int ms);
  // Non-zero: the samples were taken.
  int WriteAudioAVI(const uint8_t* data, size_t size, int minute, int second, int ms);
  // Ends the file (nothing when none is open).
  void Close();

  int64_t videoFrames() const;

 private:
  struct Writer;
  std::unique_ptr<Writer> writer_;
};

}  // namespace codecs
