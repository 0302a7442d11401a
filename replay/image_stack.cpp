/*
 * Keeps two copies of one picture: filters alter the working copy, while the unchanged one is the
 * base for undo, reset and brightness. The filter calls share one path that refuses work before a
 * load and records a step only after it has succeeded, so an undo replays steps that were accepted
 * before.
 */
#include "replay/image_stack.h"

namespace replay {

bool CImageStack::Load(const PixelPicture& picture) {
  const size_t bytes = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3;
  // The byte count must match the dimensions exactly, because the filters compute pixel addresses
  // from width and height without checking them.
  if (picture.empty() || bytes > kMaxImageBytes || picture.bytes.size() != bytes) {
    loaded_ = false;
    return false;
  }
  working_ = unchanged_ = picture;
  loaded_ = true;
  brightness_ = 0;
  return true;
}

bool CImageStack::Apply(const Step& step) {
  switch (step.kind) {
    case Kind::kBlur: BoxBlur3(working_); return true;
    case Kind::kSharpen: Sharpen3(working_); return true;
    case Kind::kGrey: GreyFromBlue(working_); return true;
    case Kind::kZoom: return ZoomRect(working_, step.rect);
  }
  return false;
}

bool CImageStack::Run(const Step& step, bool record) {
  if (!loaded_ || !Apply(step)) return false;
  if (record) steps_.push_back(step);
  return true;
}

bool CImageStack::Sharpen(bool record) { return Run({Kind::kSharpen, {}}, record); }
bool CImageStack::Blur(bool record) { return Run({Kind::kBlur, {}}, record); }
bool CImageStack::Grey(bool record) { return Run({Kind::kGrey, {}}, record); }
bool CImageStack::Zoom(const PixelRect& rect, bool record) { return Run({Kind::kZoom, rect}, record); }

bool CImageStack::Undo() {
  if (!loaded_ || steps_.empty()) return false;
  steps_.pop_back();
  working_ = unchanged_;
  for (const Step& step : steps_) Apply(step);
  return true;
}

bool CImageStack::Reset() {
  if (!loaded_) return false;
  working_ = unchanged_;
  steps_.clear();
  return true;
}

bool CImageStack::ChangeBrightness(bool up) {
  if (!loaded_) return false;
  brightness_ += up ? 5 : -5;
  // Works from the unchanged copy with the running total, so two presses up give 10 percent, not 5
  // percent applied twice.
  Brighten(unchanged_, brightness_, working_);
  return true;
}

}  // namespace replay
