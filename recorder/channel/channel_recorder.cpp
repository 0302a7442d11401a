#include "recorder/channel/channel_recorder.h"

#include <algorithm>
#include <cstring>

#include "common/config/event_action.h"
#include "platform/codecs/encoder_pool.h"
#include "platform/codecs/vidpack.h"
#include "recorder/channel/image_size_code.h"
#include "recorder/channel/live_ports.h"
#include "recorder/channel/store_decision.h"

namespace channel {
namespace {

constexpr uint8_t kCodecBoard = 5;
constexpr uint8_t kCodecSoftware = 6;
constexpr uint8_t kKeyOutOfTurn = 2;
constexpr uint8_t kEventByte = 2;
constexpr uint8_t kPreEventByte = 1;
constexpr int kSequenceWrap = 65536;

int NextSequence(int sequence) { return sequence + 1 >= kSequenceWrap ? 0 : sequence + 1; }

// Bytes of a raw picture: 24-bit RGB for format 0, else 2 bytes a pixel.
uint64_t PictureBytes(int width, int height, int pixelFormat) {
  if (width <= 0 || height <= 0) return 0;
  return uint64_t(width) * uint64_t(height) * (pixelFormat == 0 ? 3 : 2);
}

}  // namespace

// The frame as it is published and stored.
struct CChannelRecorder::Frame {
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  uint8_t codec = 0;
  int keyFlag = 0;
};

// The waiting overlay text: its header and the text, and the block that is
// published with the frame (the header followed by the text).
struct CChannelRecorder::Text {
  bool present = false;
  tagTEXT_HEADER header{};
  std::string text;
  std::string block;
};

CChannelRecorder::CChannelRecorder() = default;
CChannelRecorder::~CChannelRecorder() = default;

bool CChannelRecorder::beyondChannels() const {
  if (!system_ || system_->channelCount == 32) return false;
  return cameraNumber_ >= system_->channelCount;
}

int CChannelRecorder::DecodeLivePicture(std::vector<uint8_t>* rgb, int* width, int* height,
                                        int* flag) {
  if (!cameraOn() || !enabled_ || lossState_ || !ports_.feed) return -1;
  std::lock_guard guard(decodeLock_);
  tagLIVE_ENCODE_INFO key{}, latest{};
  std::string keyFrame;
  if (!ports_.feed->ReadEncodedFrame(channel_, 1, &key, &keyFrame) ||
      !ports_.feed->ReadEncodedFrame(channel_, 0, &latest, &liveFrame_))
    return -1;
  const int w = key.width, h = key.height;
  if (w <= 0 || h <= 0) return -1;
  if (!decoder_ || decoderWidth_ != w || decoderHeight_ != h) {
    decoder_ = std::make_unique<CVidpackDll>();
    if (!decoder_->MPEG4DecodeInit(w, h, 1, 0, 0)) {
      decoder_.reset();
      return -1;
    }
    decoderWidth_ = w;
    decoderHeight_ = h;
  }
  // The key frame first, then the latest frame when it follows it.
  rgb->resize(size_t(w) * size_t(h) * 3);
  int decoded = decoder_->MPEG4Decode(reinterpret_cast<const uint8_t*>(keyFrame.data()),
                                      rgb->data(), w, h, int(keyFrame.size()), 0, 1);
  if (latest.sequence != key.sequence && latest.width == key.width &&
      latest.height == key.height && !latest.videoLoss && !liveFrame_.empty())
    decoded = std::max(decoded,
                       decoder_->MPEG4Decode(reinterpret_cast<const uint8_t*>(liveFrame_.data()),
                                             rgb->data(), w, h, int(liveFrame_.size()), 0, 1));
  if (decoded != 1) return -1;
  *width = w;
  *height = h;
  *flag = 0;
  return w * h * 3;
}

void CChannelRecorder::Init(int channel, const dvr::config::tagSYSTEM_CONFIG* system,
                            const dvr::config::tagCAMERA_CONFIG* camera, CEncoderPool* encoders,
                            const ChannelPorts& ports) {
  std::lock_guard guard(lock_);
  channel_ = channel;
  if (cameraNumber_ < 0) cameraNumber_ = channel;
  system_ = system;
  camera_ = camera;
  encoders_ = encoders;
  ports_ = ports;
  if (!ports_.clock) ports_.clock = &SystemClock::Instance();
  encodedSequence_ = previewSequence_ = 0;
  publishedKeySequence_ = publishedKeyLength_ = -1;
  storedKeySequence_ = regularKeySequence_ = -1;
  preEventKeySequence_ = preEventKeyLength_ = -1;
  publishedKeyInDatabase_ = false;
  sensorMark_ = 0;
  previousEventState_ = -1;
}

void CChannelRecorder::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) connectionState_ = 0;
  lossState_ = 0;
  status_ = kStatusUnset;
  indicator_ = -1;
}

void CChannelRecorder::SetSensorMark(int mark) {
  sensorMark_ = mark;
  if (mark == 2) manualRecord_ = true;
  if (mark == 0) manualRecord_ = false;
}

void CChannelRecorder::SetTextDwell(bool enabled, int seconds) {
  dwellEnabled_ = enabled;
  dwellSeconds_ = seconds;
}

bool CChannelRecorder::storeOnly() const {
  return storeOnly_ || (camera_ && camera_->storeOnly);
}

uint32_t CChannelRecorder::Tick() { return ports_.clock->Tick(); }

uint16_t CChannelRecorder::StatusFor(int loss) const {
  if (!cameraOn() || !enabled_ || storeOnly()) return kStatusNothing;
  return loss ? kStatusLoss : kStatusPicture;
}

void CChannelRecorder::RaiseEvent(int kind, int state, int act) {
  if (ports_.events) ports_.events->RaiseEvent(kind, state, act, 0);
}

void CChannelRecorder::ReportIndicator(int indicator) {
  if (indicator_.exchange(indicator) != indicator && ports_.host)
    ports_.host->ReportRecording(channel_, indicator);
}

void CChannelRecorder::ReportLossChange(int before) {
  if (lossState_ != before && ports_.host) ports_.host->ReportLoss(channel_, lossState_);
}

int CChannelRecorder::GetScheduleMode() { return ScheduleModeAt(ports_.clock->Now()); }

int CChannelRecorder::ScheduleModeAt(const SYSTEMTIME& now) {
  if (!camera_) return kModeOff;
  if (ports_.host) {
    const int holiday = ports_.host->HolidayMode(channel_, now);
    if (holiday >= 0) return holiday;
  }
  return camera_->schedule[now.wDayOfWeek % 7][now.wHour % 24];
}

bool CChannelRecorder::IsNewMinute(SYSTEMTIME* now, SYSTEMTIME* remembered) {
  *now = ports_.clock->Now();
  const bool changed = now->wHour != remembered->wHour || now->wMinute != remembered->wMinute;
  *remembered = *now;
  return changed;
}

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
    if (moved && !cameraMoved_) RaiseEvent(dvr::config::EK_CAMERA_MOVE, 1, 1);
    cameraMoved_ = moved;
  }
  return r;
}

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
  text->block.assign(reinterpret_cast<const char*>(&h), sizeof h);
  text->block += text->text;
  text->present = true;
}

bool CChannelRecorder::EncodePicture(int source, const uint8_t* data, int width, int height,
                                     Frame* frame) {
  if (!encoders_) return false;
  SYSTEMTIME now;
  const bool keyRequest =
      IsNewMinute(&now, &keyMinute_) || (system_ && system_->keyOnly == 1);
  if (encodeBuffer_.empty()) encodeBuffer_.resize(kEncodeBufferSize);
  int outLength = static_cast<int>(encodeBuffer_.size());
  const int r = encoders_->Encode(CEncoderPool::kSoftwareMpeg4, channel_, data, width, height,
                                  source, encodeBuffer_.data(), &outLength,
                                  camera_->compressRate, keyRequest ? 1 : -1, 255);
  if (outLength > 0 && r >= 0) {
    frame->data = encodeBuffer_.data();
    frame->length = static_cast<uint32_t>(outLength);
    frame->codec = kCodecSoftware;
    frame->keyFlag = r;
    return true;
  }
  // The next picture asks for the key frame again.
  if (keyRequest) keyMinute_.wHour = keyMinute_.wMinute = 0xFFFF;
  return false;
}

void CChannelRecorder::Publish(const Frame& frame, const tagLIVE_ENCODE_INFO& base,
                               const Text& text, int loss, int* bookSequence) {
  tagLIVE_ENCODE_INFO info = base;
  info.codec = frame.codec;
  info.keyFrame = static_cast<uint8_t>(frame.keyFlag);
  info.dataLength = frame.length;
  info.textLength = static_cast<uint32_t>(text.block.size());
  *bookSequence = encodedSequence_;
  if (ports_.feed) {
    if (frame.length > 0) {
      const bool ok = ports_.feed->WriteEncode(channel_, info, frame.data, frame.length,
                                               text.block.data(), info.textLength);
      if (!ok) {
        *bookSequence = -1;
      } else if (frame.keyFlag) {
        publishedKeySequence_ = encodedSequence_;
        publishedKeyLength_ = static_cast<int>(frame.length);
        publishedKeyInDatabase_ = false;
      }
    } else {
      info.videoLoss = 1;
      info.dataLength = info.textLength = 0;
      ports_.feed->WriteEncode(channel_, info, nullptr, 0, nullptr, 0);
    }
    ports_.feed->WriteEncodeSequence(channel_, static_cast<uint32_t>(encodedSequence_));
  }
  if (loss == 0) encodedSequence_ = NextSequence(encodedSequence_);
}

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
      preEventKeySequence_ = slot->sequence;
      preEventKeyLength_ = static_cast<int>(slot->length);
      storedKeySequence_ = publishedKeySequence_ = slot->sequence;
      publishedKeyLength_ = static_cast<int>(slot->length);
      publishedKeyInDatabase_ = true;
    }
  }
}

void CChannelRecorder::StoreDependentKeyFrame(const tagSAVEPARAM& header, const Text& text) {
  const bool preEventKeyPending =
      preEventKeySequence_ >= 0 && preEventKeySequence_ != regularKeySequence_;
  const bool publishedKeyMissing =
      !publishedKeyInDatabase_ && publishedKeySequence_ != storedKeySequence_;
  if (!(preEventKeyPending || publishedKeyMissing) || !ports_.feed) return;
  tagLIVE_ENCODE_INFO info{};
  if (!ports_.feed->ReadEncodedFrame(channel_, 1, &info, &keyFrameBuffer_)) return;
  const int sequence = static_cast<int>(info.sequence);
  if (sequence != preEventKeySequence_) {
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
  if (!ports_.text || !ports_.feed) return;
  tagLIVE_TEXT_INFO info{};
  info.textMode = ports_.text->TextMode();
  info.camera = static_cast<uint32_t>(cameraNumber_);
  info.time = t;
  if (path) {
    std::strncpy(info.path, path, sizeof info.path - 1);
    info.position = position;
  }
  std::string itemText, itemData;
  while (ports_.text->TakeNextItem(&itemText, &itemData)) {
    info.textLength = static_cast<uint32_t>(itemText.size());
    info.dataLength = static_cast<uint32_t>(itemData.size());
    ports_.feed->WriteText(info, itemText.data(), info.textLength, itemData.data(),
                           info.dataLength);
  }
}

void CChannelRecorder::PublishPicture(tagLIVE_IMAGE_INFO info, const uint8_t* data,
                                      uint32_t length, int width, int height, const char* text,
                                      uint32_t textLength) {
  info.camera = static_cast<uint32_t>(cameraNumber_);
  info.sequence = static_cast<uint32_t>(previewSequence_);
  if (lossState_) {
    ports_.feed->WriteImage(channel_, info, nullptr, 0, nullptr, 0);
    return;
  }
  info.dataLength = length;
  info.width = static_cast<uint32_t>(width);
  info.height = static_cast<uint32_t>(height);
  info.textLength = textLength;
  ports_.feed->WriteImage(channel_, info, data, length, text, textLength);
}

void CChannelRecorder::StoreAudio(const tagSAVEPARAM& header, const uint8_t* data,
                                  uint32_t length, int width, int height, int mode) {
  const uint32_t limit =
      system_ ? static_cast<uint32_t>(system_->soundTime) : kDefaultSoundTime;
  if (mode != kModeContinuous && mode != kModeContinuousPlus &&
      Tick() - lastSaveTick_ >= limit)
    return;
  tagSAVEPARAM h = header;
  h.dataLength = length;
  h.audioBits = static_cast<uint8_t>(width & 0xFF);
  h.audioRate = static_cast<uint16_t>(height);
  h.codec = kCodecBoard;
  h.audio = 1;
  if (ports_.store) ports_.store->SaveImageToDB(&h, data, nullptr, nullptr);
}

int CChannelRecorder::OnEncodedFrame(int source, int eRecord, int diskHalt, int kind,
                                     uint8_t* data, int width, int height, uint32_t length,
                                     int loss) {
  std::lock_guard guard(lock_);
  lastFrameStored_ = false;
  // 1. Who takes frames.
  if (!camera_) return 0;
  if (channel_ >= kSpareChannel || (length == 0 && loss == 0)) return -1;
  bool allowed = enabled_ && camera_->use;
  const bool video = kind == kKeyFrame || kind == kInterFrame;
  const bool network = IsNetworkCamera();

  // 2, 3. The board camera's loss state.
  const int lossBefore = lossState_;
  if (!network && video) {
    lossState_ = loss;
    if (lossBefore && !loss) lossEnded_ = true;
    status_ = StatusFor(loss);
  }
  if (lossState_ || loss) allowed = false;

  // 4. The recording mode, by the frame's time (one clock reading serves the
  // schedule and the frame).
  const SYSTEMTIME t = ports_.clock->Now();
  int mode = RecordingMode(eRecord, manualRecord_, diskHalt, ScheduleModeAt(t));
  if (mode == kModeOff || mode == kModeNone) allowed = false;

  // 5. The waiting overlay text; it may start a text event.
  Text text;
  bool textEvent = false;
  if (video) {
    bool mayStartEvent = false;
    TakeText(mode, &text, &mayStartEvent);
    if (text.present && mayStartEvent && ModeWatchesEvents(mode)) {
      textEvent = true;
      eventState_ = 1;
    }
  }

  // 6. The live record.
  tagLIVE_ENCODE_INFO info{};
  info.time = t;
  info.videoLoss = static_cast<uint32_t>(loss);
  info.width = static_cast<uint16_t>(width);
  info.height = static_cast<uint16_t>(height);
  info.sequence = static_cast<uint32_t>(encodedSequence_);
  info.dataLength = length;
  const uint8_t sizeCode = static_cast<uint8_t>(GetImageSizeCode(width, height, camera_->type));

  // 7, 8. The frame to store.
  Frame frame;
  if (!network) {
    if (kind == kMotionData) {
      if (data) {
        DetectMotion(mode, source, width, height, data, length);
        if (ports_.feed) ports_.feed->WriteMotion(channel_, t, data, length);
      }
      return 0;
    }
    frame.data = data;
    frame.length = length;
    frame.codec = kCodecBoard;
    frame.keyFlag = kind == kKeyFrame ? 1 : 0;
  } else if (video) {
    if (ports_.feed) {
      tagLIVE_IMAGE_INFO image{};
      image.time = t;
      image.pixelFormat = static_cast<uint32_t>(source);
      image.videoLoss = static_cast<uint32_t>(loss);
      PublishPicture(image, data, length, width, height, text.block.data(),
                     static_cast<uint32_t>(text.block.size()));
    }
    // A picture shorter than its size says is neither examined nor encoded.
    const uint64_t need = PictureBytes(width, height, source);
    if (data && length > 0 && need > 0 && length >= need) {
      DetectMotion(mode, source, width, height, data, length);
      EncodePicture(source, data, width, height, &frame);
    }
  }

  // 9. Publish the frame.
  int bookSequence = encodedSequence_;
  if (video) Publish(frame, info, text, loss, &bookSequence);

  // 10. Loss events of a board camera.
  if (!network && video) {
    if (lossState_)
      RaiseEvent(dvr::config::EK_LOSS, 1, lossState_ != lossBefore ? 1 : 0);
    else if (lossEnded_)
      RaiseEvent(dvr::config::EK_LOSS, 0, 1);
    ReportLossChange(lossBefore);
    lossEnded_ = false;
  }

  // 11. Nothing to record.
  if (!allowed) {
    ReportIndicator(0);
    return 0;
  }

  // 12, 13. The decision and the frame header.
  if (textEvent) eventState_ = 1;
  const StoreDecision decision =
      DecideStore(mode, sensorMark_ != 0, eventState_ != 0, textEvent, cameraMoved_ != 0);
  mode = decision.mode;
  bool save = decision.save;
  tagSAVEPARAM header{};
  header.marker = recstore::kRecordMarker;
  header.time = t;
  header.camera = static_cast<uint8_t>(channel_);
  header.audio = kind == kAudio ? 1 : 0;
  header.mode = static_cast<uint8_t>(mode);
  header.codec = frame.codec;
  header.sizeCode = sizeCode;
  header.keyFrame = static_cast<uint8_t>(frame.keyFlag);
  header.dataLength = frame.length;
  header.event = (eventState_ || sensorMark_) ? kEventByte : 0;

  int result = 1;
  bool storedWithPlace = false;
  char path[recstore::kMaxPath] = {};
  uint32_t position = 0;
  if (video) {
    // 14. The frames before the event go in front of it.
    bool countsDown = true;
    if (save && decision.flush) {
      FlushPreEvent(header);
      postCounter_ = camera_->postSave + 1;
      countsDown = false;
    }
    // 15 .. 17. Post-event frames, the save-rate limit, E-Record.
    if (postCounter_ > 0) save = true;
    const uint32_t now = Tick();
    bool passed = false;
    save = PassRateLimit(mode, save, now - lastSaveTick_,
                         SaveInterval(camera_->saveSpeedCtrl, camera_->normalSaveFrame),
                         SaveInterval(camera_->saveSpeedCtrl, camera_->eventSaveFrame), &passed);
    if (passed) lastSaveTick_ = now;
    if (eRecord) save = true;

    // 19. Store the frame, after the key frame it depends on.
    if (save) {
      if (countsDown && postCounter_ > 0) --postCounter_;
      if (frame.data && frame.length > 0) {
        if (!frame.keyFlag) StoreDependentKeyFrame(header, text);
        const int ok =
            ports_.store &&
            ports_.store->SaveImageToDB_POS(&header, frame.data, path, &position,
                                            text.present ? &text.header : nullptr,
                                            text.present ? text.text.c_str() : nullptr);
        if (!ok) {
          result = -2;
        } else {
          storedWithPlace = true;
          if (frame.keyFlag) {
            regularKeySequence_ = storedKeySequence_ = publishedKeySequence_ = bookSequence;
            publishedKeyLength_ = static_cast<int>(frame.length);
            publishedKeyInDatabase_ = true;
          }
          lastSaveTick_ = Tick();
        }
      }
    }
  }

  // 18. Motion starts or ends.
  if (previousEventState_ != -1 && previousEventState_ != eventState_)
    RaiseEvent(dvr::config::EK_MOTION, eventState_, 1);

  if (video) {
    // 20. The text items, with the place of their frame.
    PublishTextItems(t, storedWithPlace ? path : nullptr, storedWithPlace ? position : 0);
    // 22. The recording indicator.
    ReportIndicator(storedWithPlace || mode == kModeContinuous || mode == kModeContinuousPlus);
    // 23. Keep the frame for a later event.
    if (ports_.preEvent && camera_->preSave > 0 && frame.length > 0 &&
        (postCounter_ < 1 || frame.keyFlag))
      ports_.preEvent->KeepPreEventFrame(save, t, width, height, kind, frame.keyFlag,
                                         bookSequence, frame.data, frame.length, postCounter_);
  } else if (kind == kAudio) {
    // 21. Sound, stored while its pictures are.
    StoreAudio(header, data, length, width, height, mode);
  }

  previousEventState_ = eventState_;
  lastFrameStored_ = storedWithPlace;
  return result;
}

bool CChannelRecorder::OnPreviewFrame(int loss, int width, int height, int pixelFormat,
                                      uint32_t length, uint8_t* data, int connectionState,
                                      const QuadPart& part) {
  std::lock_guard guard(lock_);
  connectionState_ = connectionState;

  // 2. A network camera's loss state, also from a picture of the wrong size.
  const int lossBefore = lossState_;
  const bool network = IsNetworkCamera();
  if (network) {
    int lossNow = loss;
    if (uint64_t(length) != PictureBytes(width, height, pixelFormat)) lossNow = 1;
    if (lossBefore && !lossNow) lossEnded_ = true;
    lossState_ = lossNow;
  }

  // 1. The display status.
  uint16_t status = StatusFor(loss || (network && lossState_));
  if (connectionState && status != kStatusNothing) status = kStatusConnection;

  // 3, 4. The waiting text goes into the picture, which is published (the
  // spare channel has no place in the feed).
  if (!lossState_) {
    if (ports_.text && data && length > 0)
      ports_.text->DrawIntoPicture(width, height, pixelFormat, length, data, part.x, part.y,
                                   part.width, part.height);
    previewSequence_ = NextSequence(previewSequence_);
  }
  if (ports_.feed && channel_ >= 0 && channel_ < kSpareChannel) {
    tagLIVE_IMAGE_INFO info{};
    info.pixelFormat = static_cast<uint32_t>(pixelFormat);
    info.videoLoss = static_cast<uint32_t>(loss || lossState_);
    PublishPicture(info, data, length, width, height, nullptr, 0);
  }

  // 5. Loss events of a network camera.
  if (network) {
    if (lossState_)
      RaiseEvent(dvr::config::EK_LOSS, 1, lossState_ != lossBefore ? 1 : 0);
    else if (lossEnded_)
      RaiseEvent(dvr::config::EK_LOSS, 0, 1);
    ReportLossChange(lossBefore);
    lossEnded_ = false;
  }
  // Compared with what this path last had drawn: the encoded path stores the
  // display status as well, and a loss it saw first must still be drawn.
  const bool unchanged = lossState_ && lossState_ == lossBefore && status == previewStatus_;
  previewStatus_ = status;
  status_ = status;
  // 6. A store-only channel shows nothing.
  return !unchanged && !storeOnly();
}

}  // namespace channel
