/*
 * Takes a channel's preview pictures through loss tracking, display status, overlay text and the
 * live feed, and tells the caller whether the view has to be redrawn. Init must come first,
 * because it sets the ports and the clock that the schedule and tick calls use untested. lock_
 * covers Init, the preview path and the published picture; decoding the feed's encoded frames has
 * a lock of its own, so a long decode does not hold up the preview.
 */
#include "recorder/channel/channel_recorder.h"

#include <algorithm>

#include "platform/codecs/vidpack.h"
#include "recorder/channel/frame_counts.h"
#include "recorder/channel/live_ports.h"
#include "recorder/channel/store_decision.h"

namespace channel {

CChannelRecorder::CChannelRecorder() = default;
CChannelRecorder::~CChannelRecorder() = default;

bool CChannelRecorder::beyondChannels() const {
  // Numbers count from 0, so with 16 channels camera number 16 is the first one beyond.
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
  // The decoder is kept between calls and rebuilt when the key frame's size changes. A failed init
  // drops it, so the next call tries again.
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
  // Equal sequences mean the key frame is itself the latest and already decoded. A latest frame of
  // another size is left out because the decoder and rgb are set up for the key frame's.
  if (latest.sequence != key.sequence && latest.width == key.width &&
      latest.height == key.height && !latest.videoLoss && !liveFrame_.empty())
    decoded = std::max(decoded,
                       decoder_->MPEG4Decode(reinterpret_cast<const uint8_t*>(liveFrame_.data()),
                                             rgb->data(), w, h, int(liveFrame_.size()), 0, 1));
  // The maximum lets one good frame of the two suffice: a key frame that gave 1 still counts when
  // the latest one fails.
  if (decoded != 1) return -1;
  // Pictures wider than 640 are reported as the 704 of the full D1 frame.
  *width = w > 640 ? 704 : w;
  *height = h;
  *flag = 0;
  return w * h * 3;
}

void CChannelRecorder::Init(int channel, const dvr::config::tagSYSTEM_CONFIG* system,
                            const dvr::config::tagCAMERA_CONFIG* camera, CEncoderPool* encoders,
                            const ChannelPorts& ports) {
  std::lock_guard guard(lock_);
  channel_ = channel;
  // A camera number that is already set survives Init; only a negative one takes the channel's
  // index.
  if (cameraNumber_ < 0) cameraNumber_ = channel;
  system_ = system;
  camera_ = camera;
  encoders_ = encoders;
  ports_ = ports;
  if (!ports_.clock) ports_.clock = &SystemClock::Instance();
  encodedSequence_ = previewSequence_ = 0;
  // The sequences start at 0, so -1 stands for no key frame yet.
  publishedKeySequence_ = publishedKeyLength_ = -1;
  storedKeySequence_ = regularKeySequence_ = -1;
  preEventKeySequence_ = preEventKeyLength_ = -1;
  publishedKeyInDatabase_ = false;
  sensorMark_ = 0;
  previousEventState_ = -1;
}

// Switching either way forgets loss, status and indicator. With indicator_ at -1, the next
// indicator of 0 or more counts as a change and is reported again, even if it equals the one
// before the switch.
void CChannelRecorder::SetEnabled(bool enabled) {
  enabled_ = enabled;
  if (!enabled) connectionState_ = 0;
  lossState_ = 0;
  status_ = kStatusUnset;
  indicator_ = -1;
}

// Mark 2 starts manual recording and mark 0 ends it; another mark is stored but leaves manual
// recording as it is.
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
  // Tested before the loss, so a channel that is off or store-only gives kStatusNothing even while
  // its video is lost.
  if (!cameraOn() || !enabled_ || storeOnly()) return kStatusNothing;
  return loss ? kStatusLoss : kStatusPicture;
}

void CChannelRecorder::RaiseEvent(int kind, int state, int act) {
  if (ports_.events) ports_.events->RaiseEvent(kind, state, act, 0);
}

void CChannelRecorder::ReportIndicator(int indicator) {
  // The exchange compares and stores in one step, so of two threads bringing the same new value
  // only one tells the host.
  if (indicator_.exchange(indicator) != indicator && ports_.host)
    ports_.host->ReportRecording(channel_, indicator);
}

// Expects lossState_ already updated and the state before it as the argument. When a loss begins,
// the event goes out with state 1 and act 1; each later lost frame repeats it with act 0; the
// first good frame sends state 0 with act 1. Clearing lossEnded_ at the end keeps that last event
// from being sent twice.
void CChannelRecorder::RaiseLossEvents(int lossBefore) {
  if (lossState_)
    RaiseEvent(dvr::config::EK_LOSS, 1, lossState_ != lossBefore ? 1 : 0);
  else if (lossEnded_)
    RaiseEvent(dvr::config::EK_LOSS, 0, 1);
  if (lossState_ != lossBefore && ports_.host) ports_.host->ReportLoss(channel_, lossState_);
  lossEnded_ = false;
}

int CChannelRecorder::GetScheduleMode() { return ScheduleModeAt(ports_.clock->Now()); }

int CChannelRecorder::ScheduleModeAt(const SYSTEMTIME& now) {
  if (!camera_) return kModeOff;
  if (ports_.host) {
    // A holiday mode of 0 or more wins over the weekly schedule; a negative one falls through to
    // it.
    const int holiday = ports_.host->HolidayMode(channel_, now);
    if (holiday >= 0) return holiday;
  }
  // The remainders keep odd time values within seven days and 24 hours.
  return camera_->schedule[now.wDayOfWeek % 7][now.wHour % 24];
}

bool CChannelRecorder::IsNewMinute(SYSTEMTIME* now, SYSTEMTIME* remembered) {
  *now = ports_.clock->Now();
  // Seconds do not count: 10:15:59 followed by 10:16:00 is a new minute. The remembered time moves
  // on whatever the answer.
  const bool changed = now->wHour != remembered->wHour || now->wMinute != remembered->wMinute;
  *remembered = *now;
  return changed;
}

// The caller holds lock_ and has checked that there is a feed.
void CChannelRecorder::PublishPicture(tagLIVE_IMAGE_INFO info, const uint8_t* data,
                                      uint32_t length, int width, int height, const char* text,
                                      uint32_t textLength, bool readHere) {
  info.camera = static_cast<uint32_t>(cameraNumber_);
  info.sequence = static_cast<uint32_t>(previewSequence_);
  // During a loss the record goes out without picture or text, and its length and sizes stay as
  // the caller set them.
  if (lossState_) {
    ports_.feed->WriteImage(channel_, info, nullptr, 0, nullptr, 0, &published_);
    return;
  }
  info.dataLength = length;
  info.width = static_cast<uint32_t>(width);
  info.height = static_cast<uint32_t>(height);
  info.textLength = textLength;
  // Cleared first because without readHere the feed gets no place to report to, and LastPublished
  // would go on giving the previous picture.
  published_ = {};
  ports_.feed->WriteImage(channel_, info, data, length, text, textLength,
                          readHere ? &published_ : nullptr);
}

sharedfeed::PublishedPicture CChannelRecorder::LastPublished() {
  std::lock_guard guard(lock_);
  return published_;
}

bool CChannelRecorder::OnPreviewFrame(int loss, int width, int height, int pixelFormat,
                                      uint32_t length, uint8_t* data, int connectionState,
                                      const QuadPart& part, bool writable, bool readHere) {
  std::lock_guard guard(lock_);
  connectionState_ = connectionState;

  // A network camera's loss state, also from a picture of the wrong size.
  const int lossBefore = lossState_;
  const bool network = IsNetworkCamera();
  if (network) {
    int lossNow = loss;
    // A length that does not match the size and format counts as a loss, even when the source
    // reports none.
    if (uint64_t(length) != PictureBytes(width, height, pixelFormat)) lossNow = 1;
    // Only noted here; RaiseLossEvents sends the event after the picture is published.
    if (lossBefore && !lossNow) lossEnded_ = true;
    lossState_ = lossNow;
  }

  // The display status.
  uint16_t status = StatusFor(loss || (network && lossState_));
  // A connection state replaces both picture and loss status, but a channel that shows nothing
  // stays that way.
  if (connectionState && status != kStatusNothing) status = kStatusConnection;

  // The waiting text goes into the picture, which is published (the
  // spare channel has no place in the feed).
  if (!lossState_) {
    // The text is burnt into the caller's own buffer, so this needs `writable` and has to come
    // before publishing.
    if (ports_.text && writable && data && length > 0)
      ports_.text->DrawIntoPicture(width, height, pixelFormat, length, data, part.x, part.y,
                                   part.width, part.height);
    // Advances for pictures only; records published during a loss repeat the last picture's
    // number.
    previewSequence_ = NextSequence(previewSequence_);
  }
  if (ports_.feed && channel_ >= 0 && channel_ < kSpareChannel) {
    tagLIVE_IMAGE_INFO info{};
    info.pixelFormat = static_cast<uint32_t>(pixelFormat);
    info.videoLoss = static_cast<uint32_t>(loss || lossState_);
    PublishPicture(info, data, length, width, height, nullptr, 0, readHere);
  }

  if (network) RaiseLossEvents(lossBefore);
  // Compared with what this path last had drawn: the encoded path stores the
  // display status as well, and a loss it saw first must still be drawn.
  const bool unchanged = lossState_ && lossState_ == lossBefore && status == previewStatus_;
  // Stored only after the comparison above, which needs the previous value. The first lost frame
  // is therefore drawn, and further ones with the same status are not.
  previewStatus_ = status;
  status_ = status;
  // A store-only channel shows nothing.
  return !unchanged && !storeOnly();
}

}  // namespace channel
