/*
 * Wraps the playback engine for callers that want bool results and one frame type. Pictures reach
 * them by two paths: the engine's callback, which hands each frame to the stored sink, and the
 * sound walk, which reads and decodes records itself and calls the sink given to it. Both build
 * their frames in the same helper. The sound walk uses the engine's own database and decoders, so
 * it moves the same read position and changes the same decoder state as seeks and steps.
 */
#include "replay/engine_adapter.h"

#include <algorithm>
#include <cstring>

#include "common/playback/image_size.h"

namespace replay {

namespace {

// Pictures of codecs 6 and 8 are marked top-down, those of every other codec bottom-up. The
// picture is handed over by pointer without a size, so a sink must use it before the next decode
// overwrites the buffer.
DecodedFrame MakeFrame(const tagSAVEPARAM& header, const uint8_t* picture, const tagTEXT_HEADER* textHeader,
                       const char* text, int width, int height, const tagDB_DATA_POS* position) {
  DecodedFrame frame;
  frame.header = header;
  frame.picture = picture;
  frame.bottomUp = header.codec != 6 && header.codec != 8;
  frame.width = width;
  frame.height = height;
  if (textHeader != nullptr) frame.textHeader = *textHeader;
  // Clamped after the header is copied, because the stored length may exceed the size of the text
  // buffer.
  frame.textHeader.textLength = std::min(frame.textHeader.textLength, kTextBufferBytes);
  frame.text = text;
  if (position != nullptr) frame.position = *position;
  return frame;
}

}  // namespace

CEngineAdapter::CEngineAdapter()
    : frame_(kFrameBufferBytes), picture_(kPictureBufferBytes), text_(kTextBufferBytes) {
  // The engine keeps this object's address for its callbacks, so the adapter must stay at one
  // address while the engine can call it.
  engine_.SetFrameCallback(this, &CEngineAdapter::OnEngineFrame);
}

CEngineAdapter::~CEngineAdapter() { engine_.CloseDatabase(); }

int CEngineAdapter::OnEngineFrame(void* user, const tagSAVEPARAM* header, const uint8_t* picture,
                                  const tagTEXT_HEADER* textHeader, const char* text, int width, int height,
                                  const tagDB_DATA_POS* position) {
  auto* self = static_cast<CEngineAdapter*>(user);
  if (!self->sink_ || header == nullptr) return 0;
  return self->sink_(MakeFrame(*header, picture, textHeader, text, width, height, position)) ? 1 : 0;
}

bool CEngineAdapter::OpenDatabase(const std::filesystem::path& path) {
  const std::string text = path.string();
  return engine_.OpenDatabase(text.empty() ? nullptr : text.c_str()) != 0;
}

void CEngineAdapter::CloseDatabase() { engine_.CloseDatabase(); }

bool CEngineAdapter::LoadMonthInformation(int year, int month, std::array<uint8_t, 31>& days) {
  return engine_.LoadMonthInformation(year, month, days.data(), 0) != 0;
}

int CEngineAdapter::LoadDateInformation(int year, int month, int day) {
  return engine_.LoadDateInformation(year, month, day, 0);
}

bool CEngineAdapter::HasRecordingAt(const win::SYSTEMTIME& time, int camera) {
  return engine_.HasRecordingAt(time, camera) != 0;
}

bool CEngineAdapter::LoadMinuteInformation(int hour, int camera, std::array<uint8_t, 60>& minutes) {
  if (camera < 0 || camera >= 32) return false;
  // The caller gives only the hour; the day is whichever one the engine currently stands on.
  const SYSTEMTIME day = engine_.GetCurrentDay();
  return engine_.LoadMinuteInformation(day.wYear, day.wMonth, day.wDay, hour, camera, minutes.data(), 0) != 0;
}

bool CEngineAdapter::MoveFirstAndShow(int first, int camera, int kind, const win::SYSTEMTIME& time) {
  tagSAVEPARAM header{};
  tagTEXT_HEADER text{};
  if (engine_.MoveFirst(first, camera, kind, &time, &header, &text) == 0) return false;
  // Cleared only after the move succeeded, so a failed move leaves the cameras' positions as they
  // were.
  engine_.ClearCameraPositions();
  return engine_.ShowCurrentFrame(&header, &text);
}

std::string CEngineAdapter::GetDiskFolder(int disk) {
  recstore::CMP4DB* db = engine_.GetDatabase();
  char folder[260] = {};
  if (db == nullptr || !engine_.IsOpen() || db->GetDirectory(disk, folder) == 0) return {};
  return std::string(folder, strnlen(folder, sizeof folder));
}

bool CEngineAdapter::MoveToStoredPosition(const recstore::tagDB_DATA_POS& place, tagSAVEPARAM* header) {
  // Here the positions are cleared before the move, so they are gone even if it fails.
  engine_.ClearCameraPositions();
  return engine_.MoveToStoredPosition(place.disk, place.volume, place.position, header);
}

bool CEngineAdapter::SeekToTime(const win::SYSTEMTIME& time, int camera, tagSAVEPARAM* header) {
  return engine_.SeekToTime(time, camera, header) != 0;
}

void CEngineAdapter::SetCameraList(const std::vector<int>& cameras) {
  engine_.SetCameraList(static_cast<int>(cameras.size()), cameras.data());
}

void CEngineAdapter::SetCameraPermissions(const PermissionTable& permission) {
  engine_.SetCameraPermissions(permission.data(), static_cast<int>(permission.size()));
}

bool CEngineAdapter::ImageSize(int sizeCode, int codec, int& width, int& height) const {
  // Flag 1 asks for the width the decoders use: size code 8 (720 x 480) gives 704 with codec 5 but
  // 720 with codec 6.
  GetImageSize(sizeCode, &width, &height, 1, codec);
  return true;
}

bool CEngineAdapter::ChangeMoveFirstPosition(int selector, int camera) {
  recstore::CMP4DB* db = engine_.GetDatabase();
  if (db == nullptr || !engine_.IsOpen()) return false;
  tagSAVEPARAM header{};
  tagTEXT_HEADER text{};
  return db->ChangeMoveFirstPosition(selector, camera, &header, &text) != 0;
}

// A moveResult of 0 means the walk can go on, even when the step carries neither sound nor a
// picture, as for a hidden camera or a record whose data could not be read.
SoundWalkStep CEngineAdapter::SoundWalkNext(const FrameSink& pictures) {
  SoundWalkStep step;
  recstore::CMP4DB* db = engine_.GetDatabase();
  if (db == nullptr || !engine_.IsOpen()) {
    step.moveResult = 1;
    return step;
  }
  tagTEXT_HEADER text{};
  step.moveResult = db->MoveNextPosition(&step.header, &text);
  if (step.moveResult != 0) return step;
  const tagSAVEPARAM& h = step.header;
  // Bounds both the read into frame_ and the sound copied out of it.
  const uint32_t length = std::min(h.dataLength, kFrameBufferBytes);
  tagDB_DATA_POS place{};
  if (db->GetCurrentData(frame_.data(), length, text_.data(), kTextBufferBytes, &place) == 0) return step;
  if (h.audio == 1) {
    step.sound.assign(frame_.begin(), frame_.begin() + length);
    return step;
  }
  if (!engine_.IsCameraShown(h.camera)) return step;  // pictures of cameras not permitted stay hidden
  int width = 0, height = 0;
  // Decode must stay the first operand: a key frame stored again (keyFrame 2) is not shown, but
  // the decoder still has to take it in.
  if (engine_.decoders().Decode(&h, frame_.data(), picture_.data(), &width, &height, nullptr) <= 0 ||
      h.keyFrame == 2) {
    return step;
  }
  if (pictures && !pictures(MakeFrame(h, picture_.data(), &text, text_.data(), width, height, &place))) {
    // The move itself succeeded; 2 tells the caller that the sink asked to stop.
    step.moveResult = 2;
  }
  return step;
}

}  // namespace replay
