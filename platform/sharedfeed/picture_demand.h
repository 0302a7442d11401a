#pragma once
// Whether another process reads a camera's pictures. A preview picture is the
// largest record the recorder publishes (every camera, every frame), and most
// of the time no reader looks at it: the writer copies a picture only while a
// reader has asked for one within kPictureDemandMs, or when its own process
// reads it where the feed holds it. A reader asking after a pause finds the
// slot behind the camera and waits, at most kCatchUpWaitMs, for the writer
// to publish the next picture (a board gives one every frame interval).
//
// Each side makes its mark before it looks at the other's, all sequentially
// consistent (the writer marks the slot behind once, at the first picture
// it leaves out; the reader's ask, made again when half of its time has
// passed, stands until then): either the reader sees that the writer left
// a picture out and waits, or the writer sees the reader's ask and copies
// the picture.

#include <cstdint>

#include "platform/sharedfeed/feed_layout.h"

namespace sharedfeed {

constexpr int64_t kPictureDemandMs = 2000;
constexpr int kCatchUpWaitMs = 100;

// Milliseconds of the system's monotonic clock (the same in every process).
int64_t MonotonicMs();

// Writer side, before copying a picture with data: marks the slot behind,
// and is true when a reader has asked for pictures lately.
bool PictureWanted(PictureDemand& demand, int64_t nowMs);
// After the writer published, or a reader's wait ran out: the slot holds
// the camera's latest picture for now.
void PictureCaughtUp(PictureDemand& demand);

// Reader side: asks for the camera's pictures for the next kPictureDemandMs,
// then waits until the slot has caught up, at most kCatchUpWaitMs. After
// that the slot holds the last picture published, and is taken as caught
// up: the next read does not wait again for a camera that has stopped.
void AskForPictures(PictureDemand& demand, int64_t nowMs);

}  // namespace sharedfeed
