/*
 * Lets channel code that knows only the feed, store and clock interfaces run on the real platform.
 * The feed and clock classes have no data members; the database class borrows the writer it is
 * given, and its calls go straight through to it.
 */
#pragma once
// The real ports of a channel: the SHF_ functions, the CMP4DB writer and the
// system clock.

#include "platform/recstore/mp4db.h"
#include "recorder/channel/channel_ports.h"

namespace channel {

// Without members, one object can serve several cameras: the camera goes with the call, as an
// argument or within the text's info.
class SharedFeedPort final : public ILiveFeed {
 public:
  bool WriteImage(int camera, const tagLIVE_IMAGE_INFO& info, const void* data, uint32_t length,
                  const void* text, uint32_t textLength,
                  sharedfeed::PublishedPicture* published) override;
  bool WriteEncode(int camera, const tagLIVE_ENCODE_INFO& info, const void* data, uint32_t length,
                   const void* text, uint32_t textLength) override;
  bool WriteEncodeSequence(int camera, uint32_t sequence) override;
  bool WriteMotion(int camera, const SYSTEMTIME& time, const void* data, uint32_t length) override;
  bool WriteText(const tagLIVE_TEXT_INFO& info, const void* text, uint32_t textLength,
                 const void* data, uint32_t dataLength) override;
  bool ReadEncodedFrame(int camera, int mode, tagLIVE_ENCODE_INFO* info,
                        std::string* frame) override;
};

class DatabasePort final : public IFrameStore {
 public:
  explicit DatabasePort(recstore::CMP4DB& database) : database_(database) {}
  int SaveImageToDB(const tagSAVEPARAM* header, const void* data, const tagTEXT_HEADER* textHeader,
                    const char* text) override;
  int SaveImageToDB_POS(const tagSAVEPARAM* header, const void* data, char* path,
                        uint32_t* position, const tagTEXT_HEADER* textHeader,
                        const char* text) override;

 private:
  // Borrowed, not owned: the database must outlive this port.
  recstore::CMP4DB& database_;
};

class SystemClock final : public IClock {
 public:
  SYSTEMTIME Now() override;
  uint32_t Tick() override;
  void Sleep(uint32_t milliseconds) override;
  // The shared clock, for callers that are not handed one. Now() keeps its cached second per
  // thread, so sharing the object shares no time value.
  static SystemClock& Instance();
};

}  // namespace channel
