#pragma once
// SharedFeed: the live state that the recorder publishes for the other
// programs of the system folder ($DVR_ROOT): per camera 0..31 the latest raw
// picture, the latest encoded frame and key frame with their sequence, the
// motion data; the overlay text items; the I/O, speaker-out and oldest
// recording records. Non-zero is success. The writer functions are the
// recorder's; the first one called makes this process the feed's writer.
// Readers in any process get whole records, or 0 when there is nothing to
// read (no recorder running, nothing published, buffer too small).

#include <cstdint>

#include "platform/sharedfeed/published_picture.h"
#include "platform/sharedfeed/shf_records.h"

// Writers. `published`, when given, is where the feed now holds the
// picture, for the writer's own process to read it there.
int SHF_WriteCurrentImageInfoEx(int camera, const tagLIVE_IMAGE_INFO* info, const void* data,
                                uint32_t length, const void* text, uint32_t textLength,
                                sharedfeed::PublishedPicture* published = nullptr);
int SHF_WriteCurrentEncodeInfoEx(int camera, const tagLIVE_ENCODE_INFO* info, const void* data,
                                 uint32_t length, const void* text, uint32_t textLength);
int SHF_WriteEncodeInfoHeader(int camera, uint32_t sequence);
int SHF_WriteMotionInfo(int camera, const win::SYSTEMTIME* time, const void* data, uint32_t length);
int SHF_WriteTextInfo(const tagLIVE_TEXT_INFO* info, const void* text, uint32_t textLength,
                      const void* data, uint32_t dataLength);
int SHF_WriteDBPosInfo(const win::SYSTEMTIME* oldest);
int SHF_WriteIOState(const tagIO_STATE* state);
int SHF_WriteSpeakOutState(const tagSPEAKOUT_STATE* state);

// Readers. Mode 1 reads the current key frame, mode 0 the latest frame.
int SHF_ReadCurrentEncodeInfoEx(int camera, int mode, tagLIVE_ENCODE_INFO* info, void* buffer,
                                uint32_t size, void* text, uint32_t textSize);
int SHF_ReadCurrentImageInfoEx(int camera, tagLIVE_IMAGE_INFO* info, void* buffer, uint32_t size,
                               void* text, uint32_t textSize);
int SHF_ReadEncodeInfoHeader(uint32_t* sequences, int count);
// Waiting for new frames instead of polling the sequences: read the frame
// notice, then the sequences, and when nothing is new wait with the notice
// read. The wait ends when the recorder publishes a sequence, another
// reader interrupts the waits, or the time runs out (0; also at once when
// no recorder runs).
int SHF_ReadFrameNotice(uint32_t* notice);
int SHF_WaitFrameNotice(uint32_t seen, int timeoutMs);
// Ends every wait for the frame notice, in every process (they look again).
void SHF_InterruptFrameWaits();
int SHF_ReadMotionInfo(int camera, win::SYSTEMTIME* time, void* buffer, uint32_t size,
                       uint32_t* length);
// Each call takes the next text item, oldest first; each item is read once.
int SHF_ReadTextInfo(tagLIVE_TEXT_INFO* info, void* text, uint32_t textSize, void* data,
                     uint32_t dataSize);
int SHF_ReadDBPosInfo(tagLIVE_DBPOS_INFO* position);
int SHF_ReadIOState(tagIO_STATE* state);
int SHF_ReadSpeakOutState(tagSPEAKOUT_STATE* state);

// Ends this process's use of the feed: a writer removes its feed (readers see
// "nothing there" until a writer starts again), a reader lets go of it. The
// next call starts afresh with the current system folder.
void SHF_Close();
