#pragma once
// CImageStack: the picture of one view being improved, its unchanged copy
// and the ordered steps applied to it. Undo rebuilds the picture from the
// unchanged copy and the steps that remain; brightness is applied to the
// unchanged copy and is not a step.

#include <cstddef>
#include <vector>

#include "replay/image_filters.h"

namespace replay {

// The largest picture the stack takes (bytes of the unchanged copy).
inline constexpr size_t kMaxImageBytes = 1'693'440;

class CImageStack {
 public:
  enum class Kind { kBlur = 1, kSharpen = 2, kZoom = 3, kGrey = 4 };
  struct Step {
    Kind kind;
    PixelRect rect;  // for a zoom
  };

  // Takes a picture; false, and nothing loaded, for an empty one or one of
  // more than kMaxImageBytes. The steps applied before stay listed.
  bool Load(const PixelPicture& picture);
  bool loaded() const { return loaded_; }
  const PixelPicture& picture() const { return working_; }
  const PixelPicture& unchanged() const { return unchanged_; }
  const std::vector<Step>& steps() const { return steps_; }
  int brightness() const { return brightness_; }

  // Each false when nothing is loaded (a zoom also for a refused rectangle);
  // with `record` the step joins the list.
  bool Sharpen(bool record);
  bool Blur(bool record);
  bool Grey(bool record);
  bool Zoom(const PixelRect& rect, bool record);
  // Drops the last step and applies the others again to the unchanged copy.
  bool Undo();
  // Back to the unchanged picture, no steps.
  bool Reset();
  // Five percent brighter (or darker) than the unchanged picture.
  bool ChangeBrightness(bool up);

 private:
  bool Apply(const Step& step);
  bool Run(const Step& step, bool record);

  bool loaded_ = false;
  PixelPicture working_, unchanged_;
  std::vector<Step> steps_;
  int brightness_ = 0;
};

}  // namespace replay
