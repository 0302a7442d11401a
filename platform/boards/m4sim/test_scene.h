#pragma once
// The simulated cameras' test scene: colour bars over a grid (so that a
// flipped or mirrored picture shows), a clock at the bottom left, the camera
// label at the bottom centre (clear of the title a recorder draws at the top
// left) and a box that sweeps to and fro across the lower half, once a loop,
// so that the loop repeats without a jump. While motion is set in a region, a
// patch moves to and fro inside it as well. The encoded pictures also carry a
// camera's texture and grain, so that the streams have a camera's size.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/boards/m4sim/canvas.h"
#include "platform/codecs/mpeg4_encoder.h"

namespace m4sim {

// A rectangle in picture pixels.
struct Region {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Region&) const = default;
};

// The region as it falls on a picture scaled from `fromWidth` x `fromHeight`
// to `toWidth` x `toHeight`.
Region ScaleRegion(const Region& region, int fromWidth, int fromHeight, int toWidth,
                   int toHeight);

// A picture holding the scene's still part.
struct Background {
  codecs::PixelLayout layout;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
};
Background MakeBackground(codecs::PixelLayout layout, int width, int height);

// Draws the moving box at phase 0..1 of the loop, the motion patch when
// there is a region (in the canvas's pixels), the camera label ("CAM 01" for
// camera 0) and the clock text onto a canvas holding the background.
void DrawSceneParts(Canvas& canvas, int camera, double phase, const std::string& clock,
                    const std::optional<Region>& motion);

// What a channel's pre-rendered loop depends on.
struct LoopParams {
  int camera = 0;
  int width = 352;
  int height = 240;
  int frameRate = 30;
  int keyInterval = 30;  // frames
  int frames = 60;       // a multiple of keyInterval
  int quantizer = 7;
  std::optional<Region> motion;  // where the patch moves
  bool operator==(const LoopParams&) const = default;
};

// The loop's frames, encoded once; frame 0 and every keyInterval-th frame
// are key frames.
struct EncodedLoop {
  LoopParams params;
  std::vector<codecs::EncodedFrame> frames;
};

// Null when the encoder refuses the parameters.
std::shared_ptr<const EncodedLoop> RenderLoop(const LoopParams& params);

// Frames in a loop of about `seconds` that holds whole key intervals.
int LoopFrames(int frameRate, int seconds, int keyInterval);

}  // namespace m4sim
