// The export player's side of the engine: seeking to a result's frame and
// stepping on or back from it through the player decoder.
#include <cstring>

#include "platform/recstore/time_util.h"
#include "sifter/search_engine.h"

namespace sifter {

namespace {

using recstore::SYSTEMTIME;
using recstore::tagDB_DATA_POS;
using recstore::tagSAVEPARAM;
using recstore::tagTEXT_HEADER;

constexpr uint16_t kRecordMarker = 0x0202;

}  // namespace

// Forgets the decoded key frame along with the picture, so the next step back onto a delta frame
// decodes its key again.
bool CSearchEngine::PreparePlayer() {
  player_.Clear();
  keyDecoded_ = false;
  lastKeyTime_ = {};
  playerText_.clear();
  return true;
}

// Reads the record at the database position into frame_ and text_. A text header that is too long
// is cleared, so callers then see a length of 0 and treat the frame as one without text.
bool CSearchEngine::ReadCurrent(tagTEXT_HEADER* text, tagDB_DATA_POS& position) {
  // Keeps the previous frame's text from showing when this one has none.
  text_[0] = '\0';
  uint32_t textCapacity = 0;
  if (text != nullptr && text->textLength > 0) {
    if (text->textLength >= kMaxTextBytes)
      *text = {};  // a text the buffer cannot hold is left out
    else
      textCapacity = text->textLength + 1;
  }
  return db_.GetCurrentData(frame_.data(), kFrameBufferBytes, textCapacity ? text_.data() : nullptr,
                            textCapacity, &position) != 0;
}

// Takes the picture bytes from frame_, so the frame that stored describes must have been read
// there last.
bool CSearchEngine::DecodeCurrent(const tagSAVEPARAM& stored, const tagDB_DATA_POS& position) {
  tagSEARCH_FRAME_HEADER header = FrameHeaderOf(stored, position);
  ToDecoderHeader(header);
  return player_.Prepare(header, frame_.data());
}

// The key frame the current frame follows, into the player decoder; false
// when there is no picture key frame to hand it.
bool CSearchEngine::DecodeKeyOfPosition() {
  tagSAVEPARAM key{};
  tagDB_DATA_POS position{};
  if (!db_.GetCurrentIFrameHeader(&key, nullptr) || key.keyFrame == 0 || key.marker != kRecordMarker ||
      key.audio != 0)
    return false;
  // This overwrites frame_, so callers decode the key before they call ReadCurrent for the frame
  // itself.
  if (!db_.GetCurrentIFrameData(frame_.data(), kFrameBufferBytes, nullptr, 0, &position)) return false;
  // The decoder's answer is not passed on: true means that the key was handed over.
  DecodeCurrent(key, position);
  return true;
}

// Uses what ReadCurrent left in text_. A text whose show flag is 0 is handled like no text and
// clears the kept one.
void CSearchEngine::KeepFrameText(const tagTEXT_HEADER& text) {
  if (text.textLength > 0 && text.show != 0)
    playerText_.assign(text_.data(), strnlen(text_.data(), kMaxTextBytes));
  else
    playerText_.clear();
  player_.SetFrameText(text, playerText_);
}

// Once a key frame is passed, a step back leads to frames of an earlier key, so the decoded mark
// is dropped.
void CSearchEngine::NotePictureKeyFrame(const tagSAVEPARAM& stored) {
  keyDecoded_ = false;
  lastKeyTime_ = stored.time;
}

bool CSearchEngine::SeekToSelection(int camera) {
  if (camera < 0) return false;
  return SeekToFrameTime(display_.header().time, camera);
}

// Finds a frame by its time: goes to the first record of that minute, then walks forward to the
// picture whose time key matches. Sound records with the same time are passed over.
bool CSearchEngine::SeekToFrameTime(const SYSTEMTIME& time, int camera) {
  if (!open_ || camera < 0) return false;
  uint8_t day[768];
  if (!db_.GetDateInformation(time.wYear, time.wMonth, time.wDay, day, recstore::kDayMapCameraMajor, 0))
    return false;
  tagSAVEPARAM stored{};
  tagTEXT_HEADER text{};
  if (!db_.MoveFirstPosition(0, camera, recstore::kFirstOfMinute, &time, &stored, &text)) return false;
  while (recstore::TimeKey(stored.time) != recstore::TimeKey(time) || stored.audio != 0) {
    if (db_.MoveNextPosition(&stored, &text) != recstore::kMoved) return false;
  }
  // Set only once the frame is found. Until then a negative value makes both step methods refuse.
  playerCamera_ = camera;
  // A delta frame needs its key in the decoder first.
  if (stored.keyFrame == 0) DecodeKeyOfPosition();
  tagDB_DATA_POS position{};
  if (!ReadCurrent(&text, position)) return false;
  const bool shown = DecodeCurrent(stored, position);
  if (shown) KeepFrameText(text);
  if (stored.keyFrame != 0) NotePictureKeyFrame(stored);
  return shown;
}

bool CSearchEngine::StepNext(int speed) {
  if (playerCamera_ < 0) return false;
  tagSAVEPARAM stored{};
  tagTEXT_HEADER text{};
  if (db_.MoveNextPosition(&stored, &text) != recstore::kMoved) return false;
  // Compared in whole seconds, so with an end of 10:00:05 a frame at 10:00:05.900 still belongs to
  // the range.
  if (LocalSeconds(stored.time) > LocalSeconds(end_)) {
    db_.MovePreviousPosition(&stored, &text);  // stays on the range's last frame
    CloseExport();
    return false;
  }
  tagDB_DATA_POS position{};
  if (!ReadCurrent(&text, position)) return false;
  bool shown = false;
  // Sound records are neither decoded nor paced, but a running export still gets them below.
  if (stored.audio == 0) {
    shown = DecodeCurrent(stored, position);
    if (shown) KeepFrameText(text);
    pacer_.PaceFrame(speed, stored.time);
  }
  // Has to follow ReadCurrent, whose buffers it writes out. It does not depend on the picture
  // having been decoded.
  if (exporting_) SaveExportFrame(stored, text);
  if (stored.audio == 0 && stored.keyFrame == 1) NotePictureKeyFrame(stored);
  return shown;
}

bool CSearchEngine::StepPrevious(int speed) {
  if (playerCamera_ < 0) return false;
  tagSAVEPARAM stored{};
  tagTEXT_HEADER text{};
  if (db_.MovePreviousPosition(&stored, &text) != recstore::kMoved) return false;
  if (LocalSeconds(stored.time) < LocalSeconds(start_)) {
    db_.MoveNextPosition(&stored, &text);  // stays on the range's first frame
    return false;
  }
  // The key is decoded once for a run of delta frames stepped back through. It comes before
  // ReadCurrent because both fill frame_.
  if (!keyDecoded_ && stored.keyFrame == 0 && DecodeKeyOfPosition()) keyDecoded_ = true;
  tagDB_DATA_POS position{};
  bool shown = false;
  if (ReadCurrent(&text, position) && stored.audio == 0) {
    shown = DecodeCurrent(stored, position);
    if (shown) KeepFrameText(text);
  }
  pacer_.PaceFrame(speed, stored.time);
  if (stored.audio == 0 && stored.keyFrame == 1) NotePictureKeyFrame(stored);
  return shown;
}

}  // namespace sifter
