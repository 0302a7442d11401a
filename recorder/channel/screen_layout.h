#pragma once
// CScreenLayout: where each camera shows on the split screen. For the current
// screen size (small, large or full) and split (1, 4, 6, 9, 10, 16 or 33
// cells) it keeps the cell rectangles read from the position file, the page
// shown and the camera each cell shows. No window: the core lays its views
// out from it, under its layout lock.

#include <array>
#include <filesystem>
#include <optional>

#include "common/config/camera_config.h"

namespace channel {

using Rect = dvr::config::tagRECT;

struct Offset {
  int x = 0, y = 0;
  bool operator==(const Offset&) const = default;
};

class CScreenLayout {
 public:
  static constexpr int kCells = 33;
  static constexpr int kSplitCount = 7;
  static constexpr int kScreenSizes = 3;  // 0 small, 1 large, 2 full

  // The split of index 0..6, or -1.
  static int SplitAt(int index);
  // The index of a split in the split table, or -1.
  static int SplitIndex(int split);
  // The position file this layout reads: "position_cap.ini" without the
  // live-video board, "Position_QBPal.ini" / "Position_QBNTSC.ini" with it.
  static const char* PositionFileName(bool liveBoard, int videoStandard);

  // Keeps the facts and loads the position file from `folder` (the current
  // directory when empty). A missing file leaves every rectangle empty.
  void Init(int liveBoard, int videoStandard, int channelCount,
            const std::filesystem::path& folder = {});

  // Makes the screen size current and, for a split of the table, lays its
  // cells out. False, changing nothing, for a size outside 0..2; false for
  // a split outside the table (the size's screen rectangle is current all the
  // same).
  bool SetLayout(int screenSize, int split);

  // Makes a page current and gives its first camera.
  int SetPage(int page);
  int NextPage() { return SetPage(page_ + 1); }
  void ResetPage();

  // The first cell below the split that shows the camera; 32 for camera 32
  // in a 32-channel system (the spare view); else -1.
  int CellOfCamera(int camera) const;
  // The camera of a cell 0..32, -1 for an empty or unknown cell.
  int CameraOfCell(int cell) const;
  Rect CellRect(int cell) const;
  std::optional<Rect> CameraRect(int camera) const;
  // The camera of the first cell below the split that holds the point, or -1.
  int HitTest(int x, int y) const;
  int PageOfCamera(int camera) const;
  // The two cameras trade cells (a camera not shown takes the other's cell).
  void SwapCameras(int a, int b);
  // The camera when one of the first channel-count cells before an empty one
  // shows it, else the camera of cell 0.
  int ValidCamera(int camera) const;

  int split() const { return split_; }
  int page() const { return page_; }
  int firstCamera() const { return firstCamera_; }
  int screenSize() const { return screenSize_; }
  int channelCount() const { return channels_; }
  const Rect& screenRect() const { return screen_; }
  Rect ScreenRect(int size) const;
  Offset OffsetOf(int size, int splitIndex) const;
  const std::array<int, kCells>& map() const { return map_; }

 private:
  void Load(const std::filesystem::path& file);
  void RebuildMap();
  int MapCell(int cell) const;

  std::array<Rect, kCells> cells_{};
  Rect stored_[kScreenSizes][kSplitCount][kCells] = {};
  Rect screen_{};
  std::array<Rect, kScreenSizes> screens_{};
  Offset offsets_[kScreenSizes][kSplitCount] = {};
  int split_ = 0;
  int page_ = 0;
  int firstCamera_ = 0;
  int channels_ = 16;
  int liveBoard_ = 0;
  int videoStandard_ = 0;
  int screenSize_ = 0;
  std::array<int, kCells> map_ = MakeEmptyMap();

  static std::array<int, kCells> MakeEmptyMap() {
    std::array<int, kCells> m{};
    m.fill(-1);
    return m;
  }
};

}  // namespace channel
