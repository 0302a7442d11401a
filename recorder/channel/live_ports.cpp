/*
 * Passes a channel's feed, database and clock calls on to the platform. The feed's integer results
 * become bool, while the database's are returned as they come. Reading an encoded frame and
 * telling the time do more than forward: the first sizes the caller's buffer around the read, the
 * second keeps the last converted second for each thread.
 */
#include "recorder/channel/live_ports.h"

#include <time.h>

#include <ctime>

#include "platform/sharedfeed/feed_layout.h"
#include "platform/sharedfeed/sharedfeed.h"
#include "platform/win/systime.h"

namespace channel {

bool SharedFeedPort::WriteImage(int camera, const tagLIVE_IMAGE_INFO& info, const void* data,
                                uint32_t length, const void* text, uint32_t textLength,
                                sharedfeed::PublishedPicture* published) {
  return SHF_WriteCurrentImageInfoEx(camera, &info, data, length, text, textLength, published) !=
         0;
}

bool SharedFeedPort::WriteEncode(int camera, const tagLIVE_ENCODE_INFO& info, const void* data,
                                 uint32_t length, const void* text, uint32_t textLength) {
  return SHF_WriteCurrentEncodeInfoEx(camera, &info, data, length, text, textLength) != 0;
}

bool SharedFeedPort::WriteEncodeSequence(int camera, uint32_t sequence) {
  return SHF_WriteEncodeInfoHeader(camera, sequence) != 0;
}

bool SharedFeedPort::WriteMotion(int camera, const SYSTEMTIME& time, const void* data,
                                 uint32_t length) {
  return SHF_WriteMotionInfo(camera, &time, data, length) != 0;
}

bool SharedFeedPort::WriteText(const tagLIVE_TEXT_INFO& info, const void* text,
                               uint32_t textLength, const void* data, uint32_t dataLength) {
  return SHF_WriteTextInfo(&info, text, textLength, data, dataLength) != 0;
}

bool SharedFeedPort::ReadEncodedFrame(int camera, int mode, tagLIVE_ENCODE_INFO* info,
                                      std::string* frame) {
  // Room for the largest frame the feed holds; cut back to the frame after.
  frame->resize(sharedfeed::kFrameCapacity);
  // A reported length beyond the buffer counts as a failed read; without that check the resize
  // below would pad the frame with zero bytes and pass it off as whole.
  if (!SHF_ReadCurrentEncodeInfoEx(camera, mode, info, frame->data(),
                                   static_cast<uint32_t>(frame->size()), nullptr, 0) ||
      info->dataLength > frame->size()) {
    // A caller that ignores the result finds an empty frame, not a buffer full of filler.
    frame->clear();
    return false;
  }
  // Shrinking a string keeps its storage, so a caller that passes the same string for each frame
  // spares the next read an allocation.
  frame->resize(info->dataLength);
  return true;
}

int DatabasePort::SaveImageToDB(const tagSAVEPARAM* header, const void* data,
                                const tagTEXT_HEADER* textHeader, const char* text) {
  return database_.SaveImageToDB(header, data, textHeader, text);
}

int DatabasePort::SaveImageToDB_POS(const tagSAVEPARAM* header, const void* data, char* path,
                                    uint32_t* position, const tagTEXT_HEADER* textHeader,
                                    const char* text) {
  return database_.SaveImageToDB_POS(header, data, path, position, textHeader, text);
}

SYSTEMTIME SystemClock::Now() {
  // Each thread turns the clock into local time once a second: the frames of
  // a second share the date and time, and only their milliseconds differ
  // (a conversion takes the C library's time-zone lock).
  thread_local std::time_t second = -1;
  thread_local SYSTEMTIME local{};
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // The test is for a different second, not a later one, so a clock set back is converted again
  // too. The starting -1 makes a thread's first call convert.
  if (now.tv_sec != second) {
    local = win::SystemTimeFromTimeT(now.tv_sec);
    second = now.tv_sec;
  }
  SYSTEMTIME st = local;
  // Whole milliseconds, rounded down: 250999999 ns gives 250, and the result stays within 0 to
  // 999.
  st.wMilliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
  return st;
}
uint32_t SystemClock::Tick() { return win::GetTickCount(); }
void SystemClock::Sleep(uint32_t milliseconds) { win::Sleep(milliseconds); }

SystemClock& SystemClock::Instance() {
  // Built on the first call, which C++ makes safe when several threads arrive together; every
  // caller shares this one object.
  static SystemClock clock;
  return clock;
}

}  // namespace channel
