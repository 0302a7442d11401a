// The encoded-frame path of CChannelRecorder: OnEncodedFrame and its phases.

#include "recorder/channel/channel_recorder.h"

#include <cstring>

#include "common/config/event_action.h"
#include "platform/codecs/encoder_pool.h"
#include "recorder/channel/frame_counts.h"
#include "recorder/channel/image_size_code.h"
#include "recorder/channel/live_ports.h"
#include "recorder/channel/store_decision.h"

namespace channel {
namespace {

// The codec mark tells a reader of the stored data who encoded the bytes. Sound is stored with the
// board's mark as well.
constexpr uint8_t kCodecBoard = 5;
constexpr uint8_t kCodecSoftware = 6;
// Key-frame mark of a key frame saved outside its normal turn, by FlushPreEvent or
// StoreDependentKeyFrame; StoreFrame saves a frame with its own key flag instead.
constexpr uint8_t kKeyOutOfTurn = 2;
constexpr uint8_t kEventByte = 2;
constexpr uint8_t kPreEventByte = 1;

}  // namespace

// The frame as it is published and stored.
struct CChannelRecorder::Frame {
  // Not owned: points at the caller's data for a board frame, or into encodeBuffer_ for a network
  // camera's picture, so it is good for the current call only.
  const uint8_t* data = nullptr;
  // Stays 0 when a network picture could not be encoded; such a frame is published as a loss and
  // not stored.
  uint32_t length = 0;
  uint8_t codec = 0;
  int keyFlag = 0;
};

// The waiting overlay text: its header and the text, and the block that is
// published with the frame (the header followed by the text).
struct CChannelRecorder::Text {
  // While false, the header and text are not handed to the store, and the empty block gives the
  // feed a text length of 0.
  bool present = false;
  tagTEXT_HEADER header{};
  std::string text;
  std::string block;
};

// An encoded frame on its way through the phases of OnEncodedFrame: as it
// was handed over, and what each phase found for the next.
struct CChannelRecorder::Incoming {
  int source = 0;
  int eRecord = 0;
  int diskHalt = 0;
  int kind = 0;
  uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  uint32_t length = 0;
  int loss = 0;
  bool video = false;
  bool network = false;

  bool allowed = false;  // the channel records this frame at all
  // The state before this frame, kept because KeepLossState overwrites lossState_ before
  // RaiseLossEvents needs the old value.
  int lossBefore = 0;
  SYSTEMTIME time{};  // one clock reading serves the schedule and the frame
  int mode = kModeOff;
  Text text{};
  bool textEvent = false;
  Frame frame{};
  int bookSequence = 0;  // the feed's sequence of the frame, -1 when not published
  bool save = false;
  bool flush = false;
  tagSAVEPARAM header{};
  // 1 also for a frame that was deliberately not saved; StoreFrame turns it into -2 when the store
  // fails.
  int result = 1;
  // Set once the store has accepted the frame; path and position are used only then.
  bool storedWithPlace = false;
  char path[recstore::kMaxPath] = {};
  uint32_t position = 0;
};

// Runs one frame through the phases in a fixed order, each reading what earlier ones left in the
// Incoming. Returns 0 without a camera, for a board's motion data and when recording is not
// allowed; -1 for the spare channel or an empty frame without loss; -2 when the store fails;
// otherwise 1.
int CChannelRecorder::OnEncodedFrame(int source, int eRecord, int diskHalt, int kind,
                                     uint8_t* data, int width, int height, uint32_t length,
                                     int loss) {
  // Held to the end: the phases share the channel's counters and key-frame sequences, and the
  // frame may lie in encodeBuffer_, which the next picture overwrites.
  std::lock_guard guard(lock_);
  lastFrameStored_ = false;
  if (!camera_) return 0;
  if (channel_ >= kSpareChannel || (length == 0 && loss == 0)) return -1;
  Incoming f{.source = source,
             .eRecord = eRecord,
             .diskHalt = diskHalt,
             .kind = kind,
             .data = data,
             .width = width,
             .height = height,
             .length = length,
             .loss = loss,
             .video = kind == kKeyFrame || kind == kInterFrame,
             .network = IsNetworkCamera(),
             .allowed = enabled_ && camera_->use};

  // KeepLossState and ChooseMode can only withdraw the permission to record, so the frame is
  // recorded when neither objects.
  KeepLossState(f);
  ChooseMode(f);
  // Motion data ends here and is not stored. What it found stays in eventState_ and cameraMoved_,
  // where Decide picks it up with the next frame that gets that far.
  if (!f.network && kind == kMotionData) {
    ExamineMotionData(f);
    return 0;
  }
  // Done before the permission is checked, so live viewers get the picture even when the channel
  // is not recording.
  if (f.video) {
    TakeFrameText(f);
    PrepareFrame(f);
    Publish(f);
  }
  if (!f.network && f.video) RaiseLossEvents(f.lossBefore);
  if (!f.allowed) {
    ReportIndicator(0);
    return 0;
  }
  // Fills the header that both StoreVideo and StoreAudio use, so it must come before either.
  Decide(f);
  if (f.video) StoreVideo(f);
  RaiseMotionChange();
  if (f.video)
    ReportStoredVideo(f);
  else if (kind == kAudio)
    StoreAudio(f.header, data, length, width, height, f.mode);
  // Must follow RaiseMotionChange, which compares the two states; set earlier, no change would be
  // seen.
  previousEventState_ = eventState_;
  lastFrameStored_ = f.storedWithPlace;
  return f.result;
}

// The kept loss state follows the board's video frames alone. Sound leaves it as it is, and a
// network camera's loss counts for its own frame only.
void CChannelRecorder::KeepLossState(Incoming& f) {
  f.lossBefore = lossState_;
  if (!f.network && f.video) {
    lossState_ = f.loss;
    if (f.lossBefore && !f.loss) lossEnded_ = true;
    status_ = StatusFor(f.loss);
  }
  // Both are tested: lossState_ stops sound that arrives during a video loss, f.loss stops a
  // network camera's frame, whose loss is not kept.
  if (lossState_ || f.loss) f.allowed = false;
}

void CChannelRecorder::ChooseMode(Incoming& f) {
  f.time = ports_.clock->Now();
  f.mode = RecordingMode(f.eRecord, manualRecord_, f.diskHalt, ScheduleModeAt(f.time));
  if (f.mode == kModeOff || f.mode == kModeNone) f.allowed = false;
}

void CChannelRecorder::ExamineMotionData(Incoming& f) {
  if (!f.data) return;
  DetectMotion(f.mode, f.source, f.width, f.height, f.data, f.length);
  if (ports_.feed) ports_.feed->WriteMotion(channel_, f.time, f.data, f.length);
}

// Must run before PrepareFrame and Publish, which send the text block along with the picture and
// the frame.
void CChannelRecorder::TakeFrameText(Incoming& f) {
  bool mayStartEvent = false;
  TakeText(f.mode, &f.text, &mayStartEvent);
  if (f.text.present && mayStartEvent && ModeWatchesEvents(f.mode)) {
    f.textEvent = true;
    eventState_ = 1;
  }
}

// A board frame arrives encoded and is passed on as it is. A network camera's data is a raw
// picture, with its pixel format in `source`: it is published, examined for motion and then
// encoded here.
void CChannelRecorder::PrepareFrame(Incoming& f) {
  if (!f.network) {
    f.frame.data = f.data;
    f.frame.length = f.length;
    f.frame.codec = kCodecBoard;
    f.frame.keyFlag = f.kind == kKeyFrame ? 1 : 0;
    return;
  }
  if (ports_.feed) {
    tagLIVE_IMAGE_INFO image{};
    image.time = f.time;
    image.pixelFormat = static_cast<uint32_t>(f.source);
    image.videoLoss = static_cast<uint32_t>(f.loss);
    PublishPicture(image, f.data, f.length, f.width, f.height, f.text.block.data(),
                   static_cast<uint32_t>(f.text.block.size()), false);
  }
  // A picture shorter than its size says is neither examined nor encoded.
  const uint64_t need = PictureBytes(f.width, f.height, f.source);
  // A size of 0 from PictureBytes is refused too. The frame then stays empty, and Publish reports
  // a loss.
  if (f.data && f.length > 0 && need > 0 && f.length >= need) {
    DetectMotion(f.mode, f.source, f.width, f.height, f.data, f.length);
    EncodePicture(f.source, f.data, f.width, f.height, &f.frame);
  }
}

void CChannelRecorder::Publish(Incoming& f) {
  const Frame& frame = f.frame;
  const Text& text = f.text;
  tagLIVE_ENCODE_INFO info{};
  info.time = f.time;
  info.videoLoss = static_cast<uint32_t>(f.loss);
  info.width = static_cast<uint16_t>(f.width);
  info.height = static_cast<uint16_t>(f.height);
  info.sequence = static_cast<uint32_t>(encodedSequence_);
  info.codec = frame.codec;
  info.keyFrame = static_cast<uint8_t>(frame.keyFlag);
  info.dataLength = frame.length;
  info.textLength = static_cast<uint32_t>(text.block.size());
  // Taken before the sequence moves on below, so that the key-frame bookkeeping names the number
  // this frame was published under.
  f.bookSequence = encodedSequence_;
  if (ports_.feed) {
    if (frame.length > 0) {
      const bool ok = ports_.feed->WriteEncode(channel_, info, frame.data, frame.length,
                                               text.block.data(), info.textLength);
      if (!ok) {
        f.bookSequence = -1;
      } else if (frame.keyFlag) {
        // The newest key frame is now in the feed but not in the database. StoreDependentKeyFrame
        // looks at this mark when a later inter frame is to be stored.
        publishedKeySequence_ = encodedSequence_;
        publishedKeyLength_ = static_cast<int>(frame.length);
        publishedKeyInDatabase_ = false;
      }
    } else {
      // No bytes to publish, from a real loss or a failed encoding: the readers are told of a
      // loss, without data or text.
      info.videoLoss = 1;
      info.dataLength = info.textLength = 0;
      ports_.feed->WriteEncode(channel_, info, nullptr, 0, nullptr, 0);
    }
    ports_.feed->WriteEncodeSequence(channel_, static_cast<uint32_t>(encodedSequence_));
  }
  // The number stands still during a loss. At 7, three lost frames and the next good one all go
  // out as 7, and only then does it move on.
  if (f.loss == 0) encodedSequence_ = NextSequence(encodedSequence_);
}

void CChannelRecorder::Decide(Incoming& f) {
  // Set again because, for a network camera, DetectMotion ran after TakeFrameText and may have put
  // its own result over the event the text started.
  if (f.textEvent) eventState_ = 1;
  const StoreDecision decision =
      DecideStore(f.mode, sensorMark_ != 0, eventState_ != 0, f.textEvent, cameraMoved_ != 0);
  // The decided mode replaces the scheduled one for everything that follows: the header, the rate
  // limit, the sound and the indicator.
  f.mode = decision.mode;
  f.save = decision.save;
  f.flush = decision.flush;
  tagSAVEPARAM& h = f.header;
  h.marker = recstore::kRecordMarker;
  h.time = f.time;
  h.camera = static_cast<uint8_t>(channel_);
  h.audio = f.kind == kAudio ? 1 : 0;
  h.mode = static_cast<uint8_t>(f.mode);
  h.codec = f.frame.codec;
  h.sizeCode = static_cast<uint8_t>(GetImageSizeCode(f.width, f.height, camera_->type));
  h.keyFrame = static_cast<uint8_t>(f.frame.keyFlag);
  // 0 for sound, whose Frame is empty; StoreAudio fills in the real length.
  h.dataLength = f.frame.length;
  h.event = (eventState_ || sensorMark_) ? kEventByte : 0;
}

void CChannelRecorder::StoreVideo(Incoming& f) {
  // The frames before the event go in front of it; the event's first frame
  // does not count down its post-event frames.
  bool countsDown = true;
  if (f.save && f.flush) {
    FlushPreEvent(f.header);
    // With postSave 5 the counter becomes 6 and this frame leaves it there. Unless another flush
    // restarts it, the next six saved frames bring it to 0.
    postCounter_ = camera_->postSave + 1;
    countsDown = false;
  }
  // While post-event frames are owed, the frame is wanted even if the decision said no; the rate
  // limit can still drop it.
  if (postCounter_ > 0) f.save = true;
  const uint32_t now = Tick();
  bool passed = false;
  f.save = PassRateLimit(f.mode, f.save, now - lastSaveTick_,
                         SaveInterval(camera_->saveSpeedCtrl, camera_->normalSaveFrame),
                         SaveInterval(camera_->saveSpeedCtrl, camera_->eventSaveFrame), &passed);
  if (passed) lastSaveTick_ = now;
  // Comes after the rate limit so that a forced recording overrides both the limit and the
  // decision.
  if (f.eRecord) f.save = true;
  if (!f.save) return;
  // A frame the limit dropped has returned above, so it does not use up a post-event frame.
  if (countsDown && postCounter_ > 0) --postCounter_;
  if (f.frame.data && f.frame.length > 0) StoreFrame(f);
}

void CChannelRecorder::StoreFrame(Incoming& f) {
  const Frame& frame = f.frame;
  // An inter frame cannot be decoded without its key frame, so a missing one has to go into the
  // database first.
  if (!frame.keyFlag) StoreDependentKeyFrame(f.header, f.text);
  const int ok = ports_.store &&
                 ports_.store->SaveImageToDB_POS(&f.header, frame.data, f.path, &f.position,
                                                 f.text.present ? &f.text.header : nullptr,
                                                 f.text.present ? f.text.text.c_str() : nullptr);
  if (!ok) {
    f.result = -2;
    return;
  }
  f.storedWithPlace = true;
  if (frame.keyFlag) {
    // All three sequences now name this key frame, so the inter frames that follow find it stored
    // and do not fetch it again.
    regularKeySequence_ = storedKeySequence_ = publishedKeySequence_ = f.bookSequence;
    publishedKeyLength_ = static_cast<int>(frame.length);
    publishedKeyInDatabase_ = true;
  }
  // StoreAudio measures from this moment whether sound still belongs to stored video.
  lastSaveTick_ = Tick();
}

// -1 means no earlier state is known, so the first frame raises nothing. After that 0 to 1 reports
// a start and 1 to 0 an end.
void CChannelRecorder::RaiseMotionChange() {
  if (previousEventState_ != -1 && previousEventState_ != eventState_)
    RaiseEvent(dvr::config::EK_MOTION, eventState_, 1);
}

void CChannelRecorder::ReportStoredVideo(const Incoming& f) {
  // The text items, with the place of their frame.
  PublishTextItems(f.time, f.storedWithPlace ? f.path : nullptr,
                   f.storedWithPlace ? f.position : 0);
  // In the continuous modes the indicator stays on even for a frame the rate limit dropped.
  ReportIndicator(f.storedWithPlace || f.mode == kModeContinuous ||
                  f.mode == kModeContinuousPlus);
  // Kept for a later event.
  const Frame& frame = f.frame;
  // Runs after StoreVideo, so the frame that starts an event is not yet in the buffer when
  // FlushPreEvent empties it, and is not stored twice.
  if (ports_.preEvent && camera_->preSave > 0 && frame.length > 0 &&
      (postCounter_ < 1 || frame.keyFlag))
    ports_.preEvent->KeepPreEventFrame(f.save, f.time, f.width, f.height, f.kind, frame.keyFlag,
                                       f.bookSequence, frame.data, frame.length, postCounter_);
}

// Asks for motion (1) and for a moved camera (2) as the mode and settings require. The answer uses
// the same bits: 2 means no motion but a moved camera, 3 both. With nothing to ask, or a negative
// answer, the earlier states stay.
int CChannelRecorder::DetectMotion(int mode, int pixelFormat, int width, int height,
                                   uint8_t* data, uint32_t length) {
  if (!ports_.motion) return -1;
  int flags = 0;
  if (ModeWatchesEvents(mode) && width > 0 && height > 0) flags |= 1;
  if (camera_->checkCheat) flags |= 2;
  if (!flags) return -1;
  const int r = ports_.motion->DetectMotion(flags, pixelFormat, width, height, data, length,
                                            camera_->checkCheat);
  if (r >= 0) {
    eventState_ = r & 1;
    const int moved = (r >> 1) & 1;
    // Raised when the move begins, not for each picture while it lasts.
    if (moved && !cameraMoved_) RaiseEvent(dvr::config::EK_CAMERA_MOVE, 1, 1);
    cameraMoved_ = moved;
  }
  return r;
}

// Takes the waiting text and builds its header and block. mayStartEvent is a separate answer: a
// text that may no longer start an event is still published and stored.
void CChannelRecorder::TakeText(int mode, Text* text, bool* mayStartEvent) {
  *mayStartEvent = false;
  if (!ports_.text) return;
  text->text = ports_.text->TakeText();
  if (text->text.empty()) return;
  *mayStartEvent = true;
  if (dwellEnabled_ && mode != kModeContinuous && mode != kModeOff) {
    const uint32_t now = Tick();
    if (text->text != lastText_) {
      lastText_ = text->text;
      // Not renewed by repeats. With a dwell of 10 seconds, a text first seen at tick 5000 may
      // start events up to 15000; from 15001 it may not, until a different text comes.
      lastTextTick_ = now;
    } else if (now - lastTextTick_ > uint32_t(dwellSeconds_.load()) * 1000u) {
      *mayStartEvent = false;
    }
  }
  tagTEXT_HEADER& h = text->header;
  h.marker = recstore::kRecordMarker;
  h.textLength = static_cast<uint32_t>(text->text.size());
  h.font = ports_.text->Font();
  h.colour = ports_.text->Colour();
  h.x = static_cast<uint16_t>(ports_.text->X());
  h.y = static_cast<uint16_t>(ports_.text->Y());
  h.show = 1;
  // The header's raw bytes come first and the text follows without a terminator; textLength tells
  // where it ends.
  text->block.assign(reinterpret_cast<const char*>(&h), sizeof h);
  text->block += text->text;
  text->present = true;
}

bool CChannelRecorder::EncodePicture(int source, const uint8_t* data, int width, int height,
                                     Frame* frame) {
  if (!encoders_) return false;
  SYSTEMTIME now;
  // Asks for a key frame at the first picture of a new minute, or for every picture when keyOnly
  // is 1.
  const bool keyRequest =
      IsNewMinute(&now, &keyMinute_) || (system_ && system_->keyOnly == 1);
  if (encodeBuffer_.empty()) encodeBuffer_.resize(kEncodeBufferSize);
  // Goes in as the room in the buffer and comes back as the length of the encoded frame.
  int outLength = static_cast<int>(encodeBuffer_.size());
  const int r = encoders_->Encode(CEncoderPool::kSoftwareMpeg4, channel_, data, width, height,
                                  source, encodeBuffer_.data(), &outLength,
                                  camera_->compressRate, keyRequest ? 1 : -1, 255);
  if (outLength > 0 && r >= 0) {
    frame->data = encodeBuffer_.data();
    frame->length = static_cast<uint32_t>(outLength);
    frame->codec = kCodecSoftware;
    // A result that is not negative is itself the key flag: 0 for an inter frame.
    frame->keyFlag = r;
    return true;
  }
  // The next picture asks for the key frame again.
  if (keyRequest) keyMinute_.wHour = keyMinute_.wMinute = 0xFFFF;
  return false;
}

// Empties the pre-event buffer into the database ahead of the event's first frame. Each saved
// frame borrows that frame's header, with its own time, length and marks put in.
void CChannelRecorder::FlushPreEvent(const tagSAVEPARAM& header) {
  if (!ports_.preEvent) return;
  bool first = true;
  while (const PreEventFrame* slot = ports_.preEvent->TakePreEventFrame(1)) {
    if (!first) ports_.clock->Sleep(1);
    first = false;
    tagSAVEPARAM h = header;
    h.time = slot->time;
    h.dataLength = slot->length;
    h.audio = 0;
    h.keyFrame = slot->keyFlag ? kKeyOutOfTurn : 0;
    h.event = kPreEventByte;
    const int ok = ports_.store && ports_.store->SaveImageToDB(&h, slot->data, nullptr, nullptr);
    // Only a key frame that is really in the database counts as stored, or
    // the inter frames after it would go without theirs.
    if (ok && slot->keyFlag) {
      // Remembered so that StoreDependentKeyFrame can tell that this key frame is already in the
      // database.
      preEventKeySequence_ = slot->sequence;
      preEventKeyLength_ = static_cast<int>(slot->length);
      storedKeySequence_ = publishedKeySequence_ = slot->sequence;
      publishedKeyLength_ = static_cast<int>(slot->length);
      publishedKeyInDatabase_ = true;
    }
  }
}

// Say key 10 was stored in its turn and key 40 only published. When inter frame 45 is to be
// stored, 40 is read from the feed and saved first; 46 then finds it there.
void CChannelRecorder::StoreDependentKeyFrame(const tagSAVEPARAM& header, const Text& text) {
  const bool preEventKeyPending =
      preEventKeySequence_ >= 0 && preEventKeySequence_ != regularKeySequence_;
  const bool publishedKeyMissing =
      !publishedKeyInDatabase_ && publishedKeySequence_ != storedKeySequence_;
  if (!(preEventKeyPending || publishedKeyMissing) || !ports_.feed) return;
  tagLIVE_ENCODE_INFO info{};
  // A failed read changes no state, so the next inter frame tries again.
  if (!ports_.feed->ReadEncodedFrame(channel_, 1, &info, &keyFrameBuffer_)) return;
  const int sequence = static_cast<int>(info.sequence);
  // If FlushPreEvent has already saved this same key frame, it is not written a second time.
  if (sequence != preEventKeySequence_) {
    // The copy keeps the time of the inter frame that needs it, not the key frame's own.
    tagSAVEPARAM h = header;
    h.keyFrame = kKeyOutOfTurn;
    h.dataLength = info.dataLength;
    const int ok = ports_.store &&
                   ports_.store->SaveImageToDB(&h, keyFrameBuffer_.data(),
                                               text.present ? &text.header : nullptr,
                                               text.present ? text.text.c_str() : nullptr);
    if (ok) {
      storedKeySequence_ = regularKeySequence_ = publishedKeySequence_ = sequence;
      publishedKeyLength_ = static_cast<int>(info.dataLength);
      publishedKeyInDatabase_ = true;
    }
  }
  // Forgotten once read.
  preEventKeySequence_ = preEventKeyLength_ = -1;
}

void CChannelRecorder::PublishTextItems(const SYSTEMTIME& t, const char* path,
                                        uint32_t position) {
  // Checked before anything is taken, so without a feed the items are left with the text manager.
  if (!ports_.text || !ports_.feed) return;
  std::string itemText, itemData;
  uint32_t device = 0;
  if (!ports_.text->TakeNextItem(&itemText, &itemData, &device)) return;
  tagLIVE_TEXT_INFO info{};
  info.textMode = ports_.text->TextMode();
  info.camera = static_cast<uint32_t>(cameraNumber_);
  info.time = t;
  if (path) {
    // info was zeroed, so leaving out the last byte keeps a long path terminated.
    std::strncpy(info.path, path, sizeof info.path - 1);
    info.position = position;
  }
  // The first item was already taken above, so it is written before the next is asked for.
  do {
    info.databaseNo = device;
    info.textLength = static_cast<uint32_t>(itemText.size());
    info.dataLength = static_cast<uint32_t>(itemData.size());
    ports_.feed->WriteText(info, itemText.data(), info.textLength, itemData.data(),
                           info.dataLength);
  } while (ports_.text->TakeNextItem(&itemText, &itemData, &device));
}

// Outside the continuous modes, sound is stored only shortly after stored video. With a soundTime
// of 3000 and the last save at tick 10000, sound at 12999 is kept and at 13000 dropped.
void CChannelRecorder::StoreAudio(const tagSAVEPARAM& header, const uint8_t* data,
                                  uint32_t length, int width, int height, int mode) {
  const uint32_t limit =
      system_ ? static_cast<uint32_t>(system_->soundTime) : kDefaultSoundTime;
  if (mode != kModeContinuous && mode != kModeContinuousPlus &&
      Tick() - lastSaveTick_ >= limit)
    return;
  tagSAVEPARAM h = header;
  h.dataLength = length;
  // For sound, the width argument carries the sample bits and the height argument the rate, as 16
  // and 8000 would.
  h.audioBits = static_cast<uint8_t>(width & 0xFF);
  h.audioRate = static_cast<uint16_t>(height);
  h.codec = kCodecBoard;
  h.audio = 1;
  if (ports_.store) ports_.store->SaveImageToDB(&h, data, nullptr, nullptr);
}

}  // namespace channel
