/*
 * Stands in for the store, feed, clock, host and other ports of a channel, so that tests can run
 * one without a disk, a board or real time. Calls coming from the channel are appended to public
 * vectors or counted, and the tests read these afterwards. Other public fields work the opposite
 * way: a test sets them to choose an answer or to make a write fail. Nothing here locks, so a fake
 * belongs to one thread.
 */
#pragma once
// Fakes of a channel's ports that record what the channel did.

#include <array>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "recorder/channel/channel_ports.h"
#include "recorder/channel/channel_view.h"

namespace channel::testing {

// withPlace tells which of the two store calls wrote the frame. hasText follows the text header,
// not the text, so a header with empty text can still be told apart.
struct StoredFrame {
  bool withPlace = false;
  tagSAVEPARAM header{};
  std::string data;
  bool hasText = false;
  std::string text;
};

class FakeStore : public IFrameStore {
 public:
  int SaveImageToDB(const tagSAVEPARAM* header, const void* data, const tagTEXT_HEADER* th,
                    const char* text) override {
    return Keep(false, header, data, th, text);
  }
  // Path and position are filled in only when the frame was kept; a refused write leaves the
  // caller's values alone.
  int SaveImageToDB_POS(const tagSAVEPARAM* header, const void* data, char* path,
                        uint32_t* position, const tagTEXT_HEADER* th, const char* text) override {
    const int ok = Keep(true, header, data, th, text);
    if (ok) {
      // The caller's buffer needs room for 26 bytes, the closing zero included. Keep has already
      // added the frame, so the first one gets position 1000 and the third 1002.
      std::strcpy(path, "D:\\M4DATA\\M4DATA00001.DAT");
      *position = 1000 + static_cast<uint32_t>(frames.size() - 1);  // index of the frame
    }
    return ok;
  }
  int Keep(bool withPlace, const tagSAVEPARAM* header, const void* data, const tagTEXT_HEADER* th,
           const char* text) {
    // Both store calls use up the same count, and a refused frame leaves no trace in frames.
    if (refuse > 0) {
      --refuse;
      return 0;
    }
    StoredFrame f;
    f.withPlace = withPlace;
    f.header = *header;
    // Copies the bytes, since the caller may reuse its buffer for the next frame.
    f.data.assign(static_cast<const char*>(data), header->dataLength);
    f.hasText = th != nullptr;
    if (text) f.text = text;
    frames.push_back(f);
    return 1;
  }
  std::vector<StoredFrame> frames;
  int refuse = 0;  // refuse the next n writes
};

class FakeFeed : public ILiveFeed {
 public:
  // Each camera's picture slot, made when it is first written.
  std::array<std::shared_ptr<sharedfeed::PublishedPicture::Slot>, 32> pictureSlots;
  std::array<sharedfeed::SlotWriterState, 32> slotStates;
  // The data pointer is kept only to compare addresses; the memory may be gone by the time a test
  // looks, so contents are checked through bytes.
  struct Image {
    int camera;
    tagLIVE_IMAGE_INFO info;
    bool hasData;
    const void* data;   // where the published picture lay
    std::string bytes;  // and what it held
    bool readHere;      // asked where the feed holds it
  };
  struct Text {
    tagLIVE_TEXT_INFO info;
    std::string text;
  };
  // Each picture also goes into the camera's slot as the real feed holds
  // it, which the views read in place.
  bool WriteImage(int camera, const tagLIVE_IMAGE_INFO& info, const void* data, uint32_t length,
                  const void*, uint32_t, sharedfeed::PublishedPicture* published) override {
    // Noted before the checks below, so a picture for a camera out of range shows up here too.
    images.push_back({camera, info, data != nullptr, data,
                      data ? std::string(static_cast<const char*>(data), length) : std::string(),
                      published != nullptr});
    // Cleared first, so that each early return leaves the caller with an empty picture instead of
    // an old one.
    if (published) *published = {};
    if (camera < 0 || camera >= 32) return false;
    // Still counts as written, but the slot keeps its former picture: either nobody asked for the
    // place or the data is larger than a slot.
    if (!published || length > sharedfeed::kPictureCapacity) return true;
    auto& slot = pictureSlots[static_cast<size_t>(camera)];
    auto& state = slotStates[static_cast<size_t>(camera)];
    if (!slot) slot = std::make_shared<sharedfeed::PublishedPicture::Slot>();
    tagLIVE_IMAGE_INFO record = info;
    // A null picture, as on video loss, is published with length 0 whatever length was passed.
    record.dataLength = data ? length : 0;
    // Has to come before the picture is made, which is addressed by the state's current entry and
    // its sequence.
    sharedfeed::SlotPublish(*slot, state, record, data, record.dataLength, nullptr, 0);
    *published =
        sharedfeed::PublishedPicture::Of(slot, *slot, state.current, state.sequences[state.current]);
    return true;
  }
  bool WriteEncode(int, const tagLIVE_ENCODE_INFO& info, const void* data, uint32_t length,
                   const void*, uint32_t textLength) override {
    // Noted even when the write is set to fail; a failed key frame, however, is not kept for
    // ReadEncodedFrame.
    encodes.push_back(info);
    lastTextLength = textLength;
    if (failWrites) return false;
    // Only a key frame with data replaces the kept one, so reading back gives the latest published
    // key frame, never an inter frame.
    if (data && info.keyFrame) {
      key = info;
      keyData.assign(static_cast<const char*>(data), length);
    }
    return true;
  }
  bool WriteEncodeSequence(int, uint32_t sequence) override {
    sequences.push_back(sequence);
    return true;
  }
  bool WriteMotion(int, const SYSTEMTIME&, const void*, uint32_t) override {
    ++motions;
    return true;
  }
  bool WriteText(const tagLIVE_TEXT_INFO& info, const void* text, uint32_t length, const void*,
                 uint32_t) override {
    texts.push_back({info, std::string(static_cast<const char*>(text), length)});
    return true;
  }
  bool ReadEncodedFrame(int, int mode, tagLIVE_ENCODE_INFO* info, std::string* frame) override {
    if (mode != 1) return false;
    // Counts attempts, including those that find no key frame.
    ++keyReads;
    if (keyData.empty()) return false;
    *info = key;
    *frame = keyData;
    return true;
  }
  std::vector<Image> images;
  std::vector<tagLIVE_ENCODE_INFO> encodes;
  std::vector<uint32_t> sequences;
  std::vector<Text> texts;
  tagLIVE_ENCODE_INFO key{};
  std::string keyData;
  uint32_t lastTextLength = 0;
  int motions = 0;
  int keyReads = 0;
  bool failWrites = false;
};

class FakeClock : public IClock {
 public:
  SYSTEMTIME Now() override { return now; }
  uint32_t Tick() override { return tick; }
  // Moves the tick instead of waiting; the calendar time in now stays where it is.
  void Sleep(uint32_t ms) override { tick += ms; }
  // Sunday 2026-12-20 10:15
  SYSTEMTIME now{2026, 12, 0, 20, 10, 15, 0, 0};
  uint32_t tick = 100000;
};

class FakeHost : public IChannelHost {
 public:
  // With -1 the channel falls back to its weekly schedule; other values are taken as the mode.
  int HolidayMode(int, const SYSTEMTIME&) override { return holiday; }
  void ReportRecording(int, int indicator) override { indicators.push_back(indicator); }
  void ReportLoss(int, int loss) override { losses.push_back(loss); }
  int holiday = -1;
  std::vector<int> indicators;
  std::vector<int> losses;
};

// The comparison lets a test check a whole run of events, order included, in one expectation.
struct RaisedEvent {
  int kind, state, act;
  bool operator==(const RaisedEvent&) const = default;
};

class FakeEvents : public IEventRaiser {
 public:
  // The last argument is dropped, so tests cannot see it.
  void RaiseEvent(int kind, int state, int act, int) override { raised.push_back({kind, state, act}); }
  std::vector<RaisedEvent> raised;
};

// Motion data frames carry their own answer in their first byte.
class FakeMotion : public IMotionCheck {
 public:
  int DetectMotion(int flags, int, int, int, uint8_t* data, uint32_t, int) override {
    lastFlags = flags;
    // Without data the answer is -1.
    return data ? data[0] : -1;
  }
  int lastFlags = 0;
};

// Keeps every frame while nothing is saved; a flush gives them oldest first.
class FakePreEvent : public IPreEventStore {
 public:
  void KeepPreEventFrame(int saving, const SYSTEMTIME& time, int width, int height, int kind,
                         int keyFlag, int sequence, const uint8_t* data, uint32_t length,
                         int) override {
    // Frames seen while saving are already on their way to the store; keeping them here would
    // store them twice.
    if (saving) return;
    Slot s;
    // The frame's data pointer stays null while it waits. It is set in TakePreEventFrame after the
    // last move, because moving a short string copies its characters to another address.
    s.bytes.assign(reinterpret_cast<const char*>(data), length);
    s.frame = PreEventFrame{time, uint32_t(width), uint32_t(height), length, nullptr, sequence,
                            uint8_t(kind), keyFlag};
    waiting.push_back(std::move(s));
  }
  const PreEventFrame* TakePreEventFrame(int flush) override {
    if (!flush || waiting.empty()) return nullptr;
    // The returned frame lives in this one member, so it is valid only until the next successful
    // take.
    given = std::move(waiting.front());
    waiting.pop_front();
    given.frame.data = reinterpret_cast<const uint8_t*>(given.bytes.data());
    return &given.frame;
  }
  struct Slot {
    std::string bytes;
    PreEventFrame frame;
  };
  std::deque<Slot> waiting;
  Slot given;
};

class FakeText : public ITextOverlay {
 public:
  // Joins the items without using them up, so each call gives the same text; only TakeNextItem
  // moves on.
  std::string TakeText() override {
    std::string joined;
    for (const auto& item : items) joined += item;
    return joined;
  }
  bool TakeNextItem(std::string* text, std::string* data, uint32_t* device) override {
    // Replacing items does not rewind next: after one item was taken, a new list is read from its
    // second item.
    if (next >= items.size()) return false;
    *text = items[next++];
    data->clear();
    *device = itemDevice;
    return true;
  }
  uint32_t TextMode() const override { return 1; }
  void DrawIntoPicture(int, int, int, uint32_t length, uint8_t* picture, int x, int y, int w,
                       int h) override {
    // The mark goes to the first byte of the whole picture, not to the part's corner; the part is
    // checked through drawnPart.
    if (length > 0) picture[0] = 0xEE;  // a mark where the text would go
    drawnPart = {x, y, w, h};
  }
  std::array<int, 4> drawnPart{};
  recstore::LOGFONTA Font() const override {
    recstore::LOGFONTA f{};
    f.lfHeight = -12;
    std::strcpy(f.lfFaceName, "Sans");
    return f;
  }
  uint32_t Colour() const override { return 0x00FFFF; }
  uint32_t X() const override { return 10; }
  uint32_t Y() const override { return 20; }
  std::vector<std::string> items;
  size_t next = 0;
  uint32_t itemDevice = 0;
};

// What a view or the overlay window asked of the core.
class FakeViewHost : public IViewHost {
 public:
  void SelectCamera(int camera) override { selected.push_back(camera); }
  // One answer for all cameras, set through ptz.
  bool CanMoveCamera(int) override { return ptz; }
  void PtzMove(int direction, int start, int camera) override {
    moves.push_back({direction, start, camera});
  }
  void ToggleCameraView(int channel, int kind) override { toggles.push_back({channel, kind}); }
  void SetStreamSize(int, int, int) override {}
  struct Move {
    int direction, start, camera;
    bool operator==(const Move&) const = default;
  };
  std::vector<int> selected;
  std::vector<Move> moves;
  std::vector<std::pair<int, int>> toggles;
  bool ptz = true;
};

}  // namespace channel::testing
