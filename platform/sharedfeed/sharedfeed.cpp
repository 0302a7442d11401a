/*
 * Turns plain function calls into calls on one writer and one reader object shared by the whole
 * process. Each object is made by the first call that needs it, for the system folder of that
 * moment, and kept until SHF_Close. Write functions turn a null record away before they ask for
 * the writer, so such a call returns 0 without opening the feed. Read functions pass their
 * arguments on unchecked and return the reader's own answer.
 */
#include "platform/sharedfeed/sharedfeed.h"

#include <memory>
#include <mutex>

#include "platform/sharedfeed/feed_reader.h"
#include "platform/sharedfeed/feed_writer.h"
#include "platform/win/paths.h"

namespace {

using sharedfeed::FeedReader;
using sharedfeed::FeedWriter;

// Guards the two pointers below, not the calls made through them: a long copy or wait holds up no
// other thread here.
std::mutex g_mutex;
std::shared_ptr<FeedWriter> g_writer;
std::shared_ptr<FeedReader> g_reader;

// Opening happens under the lock, so two capture threads that both come first share one writer;
// otherwise the second would find the feed taken and get null. A failed open leaves the pointer
// null, and the next write tries again.
std::shared_ptr<FeedWriter> Writer() {
  std::lock_guard lock(g_mutex);
  if (!g_writer) g_writer = FeedWriter::Open(win::SystemRoot());
  return g_writer;
}

// Returns a copy of the pointer, which keeps the reader alive through the caller's whole
// expression, even when SHF_Close runs meanwhile.
std::shared_ptr<FeedReader> Reader() {
  std::lock_guard lock(g_mutex);
  if (!g_reader) g_reader = std::make_shared<FeedReader>(win::SystemRoot());
  return g_reader;
}

}  // namespace

int SHF_WriteCurrentImageInfoEx(int camera, const tagLIVE_IMAGE_INFO* info, const void* data,
                                uint32_t length, const void* text, uint32_t textLength,
                                sharedfeed::PublishedPicture* published) {
  // Emptied first, so that a null record or a missing writer leaves the caller no earlier picture.
  if (published) *published = {};
  auto writer = info ? Writer() : nullptr;
  return writer && writer->WriteImage(camera, *info, data, length, text, textLength, published);
}

int SHF_WriteCurrentEncodeInfoEx(int camera, const tagLIVE_ENCODE_INFO* info, const void* data,
                                 uint32_t length, const void* text, uint32_t textLength) {
  auto writer = info ? Writer() : nullptr;
  return writer && writer->WriteEncode(camera, *info, data, length, text, textLength);
}

// Wakes waiting readers, so the frame is to be written before it: a reader woken too soon fetches
// the previous one.
int SHF_WriteEncodeInfoHeader(int camera, uint32_t sequence) {
  auto writer = Writer();
  return writer && writer->WriteEncodeSequence(camera, sequence);
}

int SHF_WriteMotionInfo(int camera, const win::SYSTEMTIME* time, const void* data,
                        uint32_t length) {
  auto writer = time ? Writer() : nullptr;
  return writer && writer->WriteMotion(camera, *time, data, length);
}

int SHF_WriteTextInfo(const tagLIVE_TEXT_INFO* info, const void* text, uint32_t textLength,
                      const void* data, uint32_t dataLength) {
  auto writer = info ? Writer() : nullptr;
  return writer && writer->WriteText(*info, text, textLength, data, dataLength);
}

int SHF_WriteDBPosInfo(const win::SYSTEMTIME* oldest) {
  auto writer = oldest ? Writer() : nullptr;
  return writer && writer->WriteDBPosition(*oldest);
}

int SHF_WriteIOState(const tagIO_STATE* state) {
  auto writer = state ? Writer() : nullptr;
  return writer && writer->WriteIOState(*state);
}

int SHF_WriteSpeakOutState(const tagSPEAKOUT_STATE* state) {
  auto writer = state ? Writer() : nullptr;
  return writer && writer->WriteSpeakOutState(*state);
}

int SHF_ReadCurrentEncodeInfoEx(int camera, int mode, tagLIVE_ENCODE_INFO* info, void* buffer,
                                uint32_t size, void* text, uint32_t textSize) {
  return Reader()->ReadEncode(camera, mode, info, buffer, size, text, textSize);
}

int SHF_ReadCurrentImageInfoEx(int camera, tagLIVE_IMAGE_INFO* info, void* buffer, uint32_t size,
                               void* text, uint32_t textSize) {
  return Reader()->ReadImage(camera, info, buffer, size, text, textSize);
}

int SHF_ReadEncodeInfoHeader(uint32_t* sequences, int count) {
  return Reader()->ReadEncodeSequences(sequences, count);
}

int SHF_ReadFrameNotice(uint32_t* notice) { return Reader()->ReadFrameNotice(notice); }

// Sleeps outside the lock, so other threads go on reading and writing meanwhile.
int SHF_WaitFrameNotice(uint32_t seen, int timeoutMs) {
  return Reader()->WaitForFrame(seen, timeoutMs);
}

void SHF_InterruptFrameWaits() { Reader()->InterruptWaits(); }

int SHF_ReadMotionInfo(int camera, win::SYSTEMTIME* time, void* buffer, uint32_t size,
                       uint32_t* length) {
  return Reader()->ReadMotion(camera, time, buffer, size, length);
}

int SHF_ReadTextInfo(tagLIVE_TEXT_INFO* info, void* text, uint32_t textSize, void* data,
                     uint32_t dataSize) {
  return Reader()->ReadText(info, text, textSize, data, dataSize);
}

int SHF_ReadDBPosInfo(tagLIVE_DBPOS_INFO* position) { return Reader()->ReadDBPosition(position); }

int SHF_ReadIOState(tagIO_STATE* state) { return Reader()->ReadIOState(state); }

int SHF_ReadSpeakOutState(tagSPEAKOUT_STATE* state) { return Reader()->ReadSpeakOutState(state); }

// A call still running holds its own copy, and the object then goes when that call returns.
void SHF_Close() {
  std::shared_ptr<FeedWriter> writer;
  std::shared_ptr<FeedReader> reader;
  {
    std::lock_guard lock(g_mutex);
    // Only swapped out here: the destructors run after the lock is released, at the function's
    // end.
    writer.swap(g_writer);
    reader.swap(g_reader);
  }
}
