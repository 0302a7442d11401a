/*
 * Works out where each cell of a split lies and which camera it shows. Init reads the rectangles
 * of all splits and screen sizes into memory; SetLayout then copies one set into cells_, and
 * SetPage sets the first camera. Both feed map_, the cell-to-camera table that the lookups by
 * cell, camera or point read. After a change of split, SetPage or ResetPage has to follow, since
 * the first camera is carried over from the former split. Points and cells are measured from the
 * screen rectangle's corner.
 */
#include "recorder/channel/screen_layout.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "platform/win/paths.h"
#include "platform/win/profile.h"
#include "recorder/channel/paging_table.h"

namespace channel {
namespace {

constexpr int kSplits[CScreenLayout::kSplitCount] = {1, 4, 6, 9, 10, 16, 33};
constexpr const char* kSizeWords[CScreenLayout::kScreenSizes] = {"SMALL", "LARGE", "FULL"};

// Reads up to `count` integers separated by commas and blanks, the way the
// files' "%d, %d, ..." lists are written; fields that are missing or not
// numbers stay 0, numbers beyond the int range are clamped.
template <size_t N>
std::array<int, N> ReadList(const std::string& text) {
  std::array<int, N> values{};
  const char* p = text.c_str();
  auto skipBlanks = [&p] {
    while (*p == ' ' || *p == '\t') ++p;
  };
  for (size_t i = 0; i < N; ++i) {
    skipBlanks();
    if (i > 0) {
      if (*p != ',') break;
      ++p;
      skipBlanks();
    }
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    // Reading stops at the first field that is no number: "10, 20, x, 5" gives 10, 20, 0, 0.
    if (end == p) break;
    values[i] = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    p = end;
  }
  return values;
}

bool Contains(const Rect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

}  // namespace

int CScreenLayout::SplitAt(int index) {
  return index >= 0 && index < kSplitCount ? kSplits[index] : -1;
}

int CScreenLayout::SplitIndex(int split) {
  for (int i = 0; i < kSplitCount; ++i)
    if (kSplits[i] == split) return i;
  return -1;
}

const char* CScreenLayout::PositionFileName(bool liveBoard, int videoStandard) {
  if (!liveBoard) return "position_cap.ini";
  return videoStandard ? "Position_QBPal.ini" : "Position_QBNTSC.ini";
}

void CScreenLayout::Init(int liveBoard, int videoStandard, int channelCount,
                         const std::filesystem::path& folder) {
  liveBoard_ = liveBoard;
  videoStandard_ = videoStandard;
  channels_ = channelCount;
  const std::string name = PositionFileName(liveBoard != 0, videoStandard);
  Load(folder.empty() ? win::ToNativePath(name) : win::ToNativePath((folder / name).string()));
  RebuildMap();
}

void CScreenLayout::Load(const std::filesystem::path& file) {
  for (int size = 0; size < kScreenSizes; ++size) {
    const std::string s = kSizeWords[size];
    const int x = win::GetPrivateProfileInt("GENERAL", s + "_X", 0, file);
    const int y = win::GetPrivateProfileInt("GENERAL", s + "_Y", 0, file);
    const auto wh = ReadList<2>(win::GetPrivateProfileString("GENERAL", s + "_SIZE", "0, 0", file));
    // The file holds a corner and a size: X 10 with SIZE "704, 480" gives a right edge of 714.
    screens_[size] = Rect{x, y, x + wh[0], y + wh[1]};
    for (int index = 0; index < kSplitCount; ++index) {
      const int split = kSplits[index];
      const std::string section = "SCREEN" + std::to_string(split);
      for (int cell = 0; cell < split && cell < kCells; ++cell) {
        const auto r = ReadList<4>(win::GetPrivateProfileString(
            section, s + "_SCR" + std::to_string(cell + 1), "0, 0, 0, 0", file));
        stored_[size][index][cell] = Rect{r[0], r[1], r[2], r[3]};
      }
      const auto o = ReadList<2>(win::GetPrivateProfileString(section, s + "_OFFSET", "0, 0", file));
      offsets_[size][index] = Offset{o[0], o[1]};
    }
  }
}

bool CScreenLayout::SetLayout(int screenSize, int split) {
  if (screenSize < 0 || screenSize >= kScreenSizes) return false;
  screen_ = screens_[screenSize];
  const int index = SplitIndex(split);
  if (index < 0) return false;
  screenSize_ = screenSize;
  // Cells beyond the split are emptied so that none keeps a rectangle of a larger split.
  for (int cell = 0; cell < kCells; ++cell)
    cells_[cell] = cell < split ? stored_[screenSize][index][cell] : Rect{};
  // The same split in another size keeps the map, and with it cameras exchanged by SwapCameras.
  if (split != split_) {
    split_ = split;
    RebuildMap();
  }
  return true;
}

int CScreenLayout::SetPage(int page) {
  const std::span<const int> row = PageRow(split_, channels_);
  if (!row.empty()) {
    if (page < 0 || page >= static_cast<int>(row.size())) page = 0;
    page_ = page;
    firstCamera_ = row[page];
    // The shared rows reach past small systems: with 8 channels and split 4, page 2 starts at
    // camera 8, so page 0 is shown.
    if (channels_ != 32 && firstCamera_ >= channels_) page_ = firstCamera_ = 0;
  } else {
    page_ = firstCamera_ = page;
  }
  // With 16 channels the second page moves from 8 to 7, so its nine cells show 7 to 15 without
  // wrapping.
  if (liveBoard_ && split_ == 9 && page_ == 1) --firstCamera_;
  RebuildMap();
  return firstCamera_;
}

void CScreenLayout::ResetPage() {
  page_ = firstCamera_ = 0;
  RebuildMap();
}

int CScreenLayout::MapCell(int s) const {
  const int n = channels_, f = firstCamera_;
  if (s >= split_ || n <= 0) return -1;
  // On the first page the ninth cell gets 8, past the last camera, instead of wrapping to camera
  // 0.
  if (split_ == 9 && n == 8) return f + s;
  int camera = f + s;
  if (split_ == 9 && !liveBoard_ && n != 32) {
    // The last cell of a page that runs out of cameras repeats the page's
    // first camera.
    if (page_ == 1 && camera >= n) camera = f;
    // Camera 8 opens the next page, so the ninth cell shows the first camera again instead.
    if (page_ == 0 && camera == 8) camera = f;
  }
  if (camera < 0) camera = 0;
  // With 16 channels, split 6 and first camera 12, the cells show 12, 13, 14, 15, 0, 1.
  return camera % n;
}

void CScreenLayout::RebuildMap() {
  for (int s = 0; s < kCells; ++s) map_[s] = MapCell(s);
}

int CScreenLayout::CellOfCamera(int camera) const {
  for (int s = 0; s < split_ && s < kCells; ++s)
    if (map_[s] == camera) return s;
  // The modulo in MapCell does not yield 32 with 32 channels, so camera 32 is tied to cell 32
  // here; in smaller splits that cell's rectangle is empty.
  return channels_ == 32 && camera == 32 ? 32 : -1;
}

int CScreenLayout::CameraOfCell(int cell) const {
  return cell >= 0 && cell < kCells ? map_[cell] : -1;
}

Rect CScreenLayout::CellRect(int cell) const {
  return cell >= 0 && cell < kCells ? cells_[cell] : Rect{};
}

std::optional<Rect> CScreenLayout::CameraRect(int camera) const {
  const int cell = CellOfCamera(camera);
  if (cell < 0) return std::nullopt;
  return cells_[cell];
}

int CScreenLayout::HitTest(int x, int y) const {
  for (int s = 0; s < split_ && s < kCells; ++s)
    if (Contains(cells_[s], x, y)) return map_[s];
  return -1;
}

int CScreenLayout::PageOfCamera(int camera) const {
  const std::span<const int> row = PageRow(split_, channels_);
  if (row.empty()) return 0;
  const int last = static_cast<int>(row.size()) - 1;
  // With 32 channels and split 9, camera 24 is on the pages from 18 and from 23; the later one,
  // page 3, is given.
  for (int p = 0; p < last; ++p)
    if (camera >= row[p] && camera < row[p + 1]) return p;
  return last;
}

void CScreenLayout::SwapCameras(int a, int b) {
  int cellA = -1, cellB = -1;
  // Both cells are found before either is written, or the second search could meet the camera just
  // placed. If only one of the two is on screen, the other takes its cell. The next RebuildMap
  // undoes the exchange.
  for (int s = 0; s < split_ && s < kCells; ++s) {
    if (cellA < 0 && map_[s] == a) cellA = s;
    if (cellB < 0 && map_[s] == b) cellB = s;
  }
  if (cellA >= 0) map_[cellA] = b;
  if (cellB >= 0) map_[cellB] = a;
}

int CScreenLayout::ValidCamera(int camera) const {
  for (int s = 0; s < channels_ && s < kCells; ++s) {
    // A -1 marks the end of the split; a camera not on screen is replaced by that of the first
    // cell.
    if (map_[s] == -1) break;
    if (map_[s] == camera) return camera;
  }
  return map_[0];
}

Rect CScreenLayout::ScreenRect(int size) const {
  return size >= 0 && size < kScreenSizes ? screens_[size] : Rect{};
}

Offset CScreenLayout::OffsetOf(int size, int splitIndex) const {
  if (size < 0 || size >= kScreenSizes || splitIndex < 0 || splitIndex >= kSplitCount) return {};
  return offsets_[size][splitIndex];
}

}  // namespace channel
