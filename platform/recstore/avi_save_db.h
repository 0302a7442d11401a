#pragma once
// CAVISaveDB: writes recorded frames into an MP4 file (the container is
// chosen explicitly, whatever the file's name: the export's work file is
// "Temp.avi"). Pictures are the stored MPEG-4 frames copied as they are, the
// decoder configuration taken from the first key frame; sound is decoded to
// 16-bit samples (PCM, G.721 or IMA ADPCM by its codec byte) and encoded as
// AAC.
//
// Frames before the first key frame are dropped. A key frame stored again
// (key flag 2) starts the file when no picture was written yet and is
// dropped otherwise: it repeats a picture the file holds. The file's streams
// are fixed once it has a picture and either sound or ten seconds of
// pictures; frames until then are held in memory. Sound keeps its recorded
// time: gaps between sound frames become silence.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/recstore/records.h"

namespace recstore {

class CAVISaveDB {
 public:
  CAVISaveDB();
  ~CAVISaveDB();
  CAVISaveDB(const CAVISaveDB&) = delete;
  CAVISaveDB& operator=(const CAVISaveDB&) = delete;

  // Non-zero when the file can be written (it is created now, filled as
  // frames come).
  int OpenAVIFile(const char* path);
  // Non-zero when the frame was taken (a frame that is dropped by the rules
  // above counts as taken). The text is not written.
  int SaveImage(const tagSAVEPARAM* header, const uint8_t* data, const tagTEXT_HEADER* textHeader,
                const char* text);
  // Writes what is held and ends the file. A file that never got a picture
  // is left empty.
  void CloseAVIFile();

  // Pictures and sound samples written to the file so far.
  int64_t videoFrames() const;
  int64_t soundSamples() const;

 private:
  struct Muxer;
  std::unique_ptr<Muxer> muxer_;
};

}  // namespace recstore
