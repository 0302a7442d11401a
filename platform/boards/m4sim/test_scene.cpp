#include "platform/boards/m4sim/test_scene.h"

#include <algorithm>
#include <cstdio>

namespace m4sim {
namespace {

constexpr Rgb kBars[] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235}, {16, 235, 16},
                         {235, 16, 235},  {235, 16, 16},  {16, 16, 235},  {16, 16, 16}};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kGround{48, 48, 64};
constexpr Rgb kGrid{96, 96, 112};
constexpr Rgb kBox{255, 200, 0};

int TextScale(int height) { return std::max(1, height / 120); }

// What a camera sees is never flat and never still: the encoded pictures get
// a fine texture over their still part (detail, which makes the key frames
// as large as a camera's) and grain in patches of 4 x 4 pixels that changes
// in every frame (a sensor's noise, which makes the inter frames so). A CIF
// stream at the default quality comes to about 19 KB a key frame and 2.4 KB
// an inter frame.
constexpr int kTexture = 40;     // luma levels either way, fixed per pixel
constexpr int kGrain = 12;       // luma levels either way, new every frame
constexpr int kGrainPatch = 4;   // pixels a side of one grain patch

void AddNoise(uint8_t* luma, int width, int height, uint32_t seed, int amplitude, int patchSize) {
  uint32_t state = seed * 2654435761u + 1;
  const int columns = (width + patchSize - 1) / patchSize;
  std::vector<int> patch(static_cast<size_t>(columns));
  for (int y = 0; y < height; ++y) {
    if (y % patchSize == 0) {
      for (int& level : patch) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        level = static_cast<int>(state % (2 * amplitude + 1)) - amplitude;
      }
    }
    uint8_t* row = luma + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x)
      row[x] = static_cast<uint8_t>(std::clamp(row[x] + patch[x / patchSize], 0, 255));
  }
}

}  // namespace

Background MakeBackground(codecs::PixelLayout layout, int width, int height) {
  Background bg{layout, width, height,
                std::vector<uint8_t>(codecs::PictureBytes(layout, width, height))};
  Canvas c(layout, width, height, bg.pixels.data());
  const int bars = static_cast<int>(std::size(kBars));
  for (int i = 0; i < bars; ++i)
    c.Fill(i * width / bars, 0, (i + 1) * width / bars - i * width / bars, height / 2, kBars[i]);
  c.Fill(0, height / 2, width, height - height / 2, kGround);
  const int step = std::max(8, height / 8);
  for (int x = 0; x < width; x += step) c.Fill(x, height / 2, 2, height - height / 2, kGrid);
  for (int y = height / 2; y < height; y += step) c.Fill(0, y, width, 2, kGrid);
  return bg;
}

Region ScaleRegion(const Region& r, int fromWidth, int fromHeight, int toWidth, int toHeight) {
  if (fromWidth <= 0 || fromHeight <= 0) return r;
  return {r.x * toWidth / fromWidth, r.y * toHeight / fromHeight, r.w * toWidth / fromWidth,
          r.h * toHeight / fromHeight};
}

namespace {

// What the still scene shows at a point: a bar in the upper half, the
// ground below.
Rgb SceneColourAt(int x, int y, int width, int height) {
  if (y >= height / 2 || width <= 0) return kGround;
  const int bars = static_cast<int>(std::size(kBars));
  return kBars[std::clamp(x * bars / width, 0, bars - 1)];
}

// A patch of half the region's smaller side that sweeps to and fro along
// the region's longer side, kept inside the region (clipped to the picture):
// black on a bright part of the scene and white on a dark one.
void DrawPatch(Canvas& canvas, const Region& region, double sweep) {
  const int x0 = std::clamp(region.x, 0, canvas.width());
  const int y0 = std::clamp(region.y, 0, canvas.height());
  const int w = std::clamp(region.x + region.w, 0, canvas.width()) - x0;
  const int h = std::clamp(region.y + region.h, 0, canvas.height()) - y0;
  const int side = std::min(w, h) / 2;
  if (side < 1) return;
  const int x = w >= h ? x0 + static_cast<int>(sweep * (w - side)) : x0 + (w - side) / 2;
  const int y = w >= h ? y0 + (h - side) / 2 : y0 + static_cast<int>(sweep * (h - side));
  const Rgb under = SceneColourAt(x0 + w / 2, y0 + h / 2, canvas.width(), canvas.height());
  canvas.Fill(x, y, side, side, under.r + 2 * under.g + under.b > 512 ? kBlack : kWhite);
}

}  // namespace

void DrawSceneParts(Canvas& canvas, int camera, double phase, const std::string& clock,
                    const std::optional<Region>& motion) {
  const int w = canvas.width(), h = canvas.height();
  const int s = TextScale(h);
  const int box = std::max(8, h / 6);
  const double sweep = phase < 0.5 ? phase * 2 : 2 - phase * 2;
  canvas.Fill(static_cast<int>(sweep * (w - box)), h * 5 / 8, box, box, kBox);
  if (motion) DrawPatch(canvas, *motion, sweep);

  const int y = h - 13 * s;
  canvas.Fill(4 * s, y, Canvas::TextWidth(s, clock) + 4 * s, 11 * s, kBlack);
  canvas.Text(6 * s, y + 2 * s, s, clock, kWhite);
  char label[16];
  std::snprintf(label, sizeof label, "CAM %02d", camera + 1);
  const int labelWidth = Canvas::TextWidth(s, label) + 4 * s;
  const int x = std::max((w - labelWidth) / 2, 8 * s + Canvas::TextWidth(s, clock));
  canvas.Fill(x, y, labelWidth, 11 * s, kBlack);
  canvas.Text(x + 2 * s, y + 2 * s, s, label, kWhite);
}

int LoopFrames(int frameRate, int seconds, int keyInterval) {
  const int wanted = std::max(1, frameRate * seconds);
  const int gop = std::max(1, keyInterval);
  return (wanted + gop - 1) / gop * gop;
}

std::shared_ptr<const EncodedLoop> RenderLoop(const LoopParams& p) {
  codecs::Mpeg4EncoderSettings settings;
  settings.width = p.width;
  settings.height = p.height;
  settings.frameRate = p.frameRate;
  settings.keyInterval = std::max(1, p.keyInterval);
  auto encoder = codecs::Mpeg4Encoder::Create(settings);
  if (!encoder || p.frames < 1) return nullptr;

  Background bg = MakeBackground(codecs::PixelLayout::Yuv420p, p.width, p.height);
  AddNoise(bg.pixels.data(), p.width, p.height, static_cast<uint32_t>(p.camera + 1), kTexture, 1);
  std::vector<uint8_t> picture(bg.pixels.size());
  auto loop = std::make_shared<EncodedLoop>();
  loop->params = p;
  loop->frames.resize(p.frames);
  for (int i = 0; i < p.frames; ++i) {
    picture = bg.pixels;
    Canvas canvas(codecs::PixelLayout::Yuv420p, p.width, p.height, picture.data());
    char clock[32];
    std::snprintf(clock, sizeof clock, "T %02d.%d", i / p.frameRate,
                  (i % p.frameRate) * 10 / p.frameRate);
    DrawSceneParts(canvas, p.camera, static_cast<double>(i) / p.frames, clock, p.motion);
    AddNoise(picture.data(), p.width, p.height, static_cast<uint32_t>(p.camera * 100003 + i + 7),
             kGrain, kGrainPatch);
    const auto view = codecs::ViewOf(codecs::PixelLayout::Yuv420p, p.width, p.height,
                                     picture.data());
    if (!encoder->Encode(view, i % settings.keyInterval == 0, p.quantizer, loop->frames[i]))
      return nullptr;
  }
  return loop;
}

}  // namespace m4sim
