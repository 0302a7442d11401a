#pragma once
// What a channel's recording logic reaches outside itself, each behind a
// small interface so that the core plugs in the real parts and the tests
// plug in fakes. Every pointer in ChannelPorts may be null: no pre-event
// store, no motion check, no overlay text, events dropped.
//
// All calls come on the capture thread of the channel's camera and must not
// block: what goes to the user-interface thread or to another program is
// queued by the receiver.

#include <cstdint>
#include <string>

#include "platform/recstore/records.h"
#include "platform/sharedfeed/published_picture.h"
#include "platform/sharedfeed/shf_records.h"
#include "platform/win/systime.h"

namespace channel {

using recstore::tagSAVEPARAM;
using recstore::tagTEXT_HEADER;
using win::SYSTEMTIME;

// The recorded-video database as a channel writes to it (CMP4DB's writer).
class IFrameStore {
 public:
  virtual ~IFrameStore() = default;
  // 1 stored, 0 refused. Text header and text may be null.
  virtual int SaveImageToDB(const tagSAVEPARAM* header, const void* data,
                            const tagTEXT_HEADER* textHeader, const char* text) = 0;
  // Also gives the volume file's path (260 bytes) and the frame's position.
  virtual int SaveImageToDB_POS(const tagSAVEPARAM* header, const void* data, char* path,
                                uint32_t* position, const tagTEXT_HEADER* textHeader,
                                const char* text) = 0;
};

// The live feed for the other programs (the SHF_ functions). False when the
// record was not published.
class ILiveFeed {
 public:
  virtual ~ILiveFeed() = default;
  // `published`: where the feed now holds the picture, for this process to
  // read it there (null when it holds none).
  virtual bool WriteImage(int camera, const tagLIVE_IMAGE_INFO& info, const void* data,
                          uint32_t length, const void* text, uint32_t textLength,
                          sharedfeed::PublishedPicture* published) = 0;
  virtual bool WriteEncode(int camera, const tagLIVE_ENCODE_INFO& info, const void* data,
                           uint32_t length, const void* text, uint32_t textLength) = 0;
  virtual bool WriteEncodeSequence(int camera, uint32_t sequence) = 0;
  virtual bool WriteMotion(int camera, const SYSTEMTIME& time, const void* data,
                           uint32_t length) = 0;
  virtual bool WriteText(const tagLIVE_TEXT_INFO& info, const void* text, uint32_t textLength,
                         const void* data, uint32_t dataLength) = 0;
  // Mode 1: the camera's current key frame, 0: its latest frame, as
  // published; the buffer is resized to the frame.
  virtual bool ReadEncodedFrame(int camera, int mode, tagLIVE_ENCODE_INFO* info,
                                std::string* frame) = 0;
};

// Time as the channel sees it: local time, the millisecond tick and sleeping.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual SYSTEMTIME Now() = 0;
  virtual uint32_t Tick() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
};

// The recorder core, as one channel needs it.
class IChannelHost {
 public:
  virtual ~IChannelHost() = default;
  // The holiday schedule's mode for the camera at this time, or -1 when the
  // day is no holiday for the camera or its entry for the hour is unset.
  virtual int HolidayMode(int camera, const SYSTEMTIME& now) = 0;
  // The recording indicator (message 0x7F3) and the loss state (0x800) of a
  // channel changed.
  virtual void ReportRecording(int channel, int indicator) = 0;
  virtual void ReportLoss(int channel, int loss) = 0;
};

// Event raising for the channel's camera (kind, state, act, default bits):
// motion, video loss and its end, a moved camera.
class IEventRaiser {
 public:
  virtual ~IEventRaiser() = default;
  virtual void RaiseEvent(int kind, int state, int act, int defaultBits) = 0;
};

// Motion and camera-move detection: flags bit 0 motion wanted, bit 1
// camera-move check. Gives bit 0 motion, bit 1 camera moved; negative when
// nothing was checked.
class IMotionCheck {
 public:
  virtual ~IMotionCheck() = default;
  virtual int DetectMotion(int flags, int pixelFormat, int width, int height, uint8_t* data,
                           uint32_t length, int checkCheat) = 0;
};

// One frame handed out by the pre-event store; the data stay the store's.
struct PreEventFrame {
  SYSTEMTIME time{};
  uint32_t width = 0, height = 0, length = 0;
  const uint8_t* data = nullptr;
  int sequence = -1;
  uint8_t kind = 0;
  int keyFlag = 0;
};

// The pre-event store: the camera's latest frames while they are not stored.
class IPreEventStore {
 public:
  virtual ~IPreEventStore() = default;
  virtual void KeepPreEventFrame(int saving, const SYSTEMTIME& time, int width, int height,
                                 int kind, int keyFlag, int sequence, const uint8_t* data,
                                 uint32_t length, int postEventCounter) = 0;
  // The next waiting frame, or null; called until it gives null.
  virtual const PreEventFrame* TakePreEventFrame(int flush) = 0;
};

// The overlay text waiting for the channel's frames.
class ITextOverlay {
 public:
  virtual ~ITextOverlay() = default;
  // The joined text of the waiting items (empty when none).
  virtual std::string TakeText() = 0;
  // The next item not yet published, with the device type that sent it;
  // false when none.
  virtual bool TakeNextItem(std::string* text, std::string* data, uint32_t* device) = 0;
  virtual uint32_t TextMode() const = 0;
  // Burns the waiting text into a raw picture (when the overlay is set to),
  // within the part (x, y, width, height) that is this camera's; a part of
  // no size is the whole picture.
  virtual void DrawIntoPicture(int width, int height, int pixelFormat, uint32_t length,
                               uint8_t* picture, int x, int y, int partWidth,
                               int partHeight) = 0;
  // Font, colour and position as the text header carries them.
  virtual recstore::LOGFONTA Font() const = 0;
  virtual uint32_t Colour() const = 0;
  virtual uint32_t X() const = 0;
  virtual uint32_t Y() const = 0;
};

struct ChannelPorts {
  IFrameStore* store = nullptr;
  ILiveFeed* feed = nullptr;
  IClock* clock = nullptr;  // null: the system clock
  IChannelHost* host = nullptr;
  IEventRaiser* events = nullptr;
  IMotionCheck* motion = nullptr;
  IPreEventStore* preEvent = nullptr;
  ITextOverlay* text = nullptr;
};

}  // namespace channel
