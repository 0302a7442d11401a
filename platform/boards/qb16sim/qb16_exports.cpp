// The QB16_ entry points of the simulated overlay board. QB16_CreateWindow
// makes a Qt child widget of the given parent into whose cells, one per
// camera of the division it was told, a moving test picture with the camera
// number is drawn while the video runs; the owner paints the key colour
// first, so the pictures stand where the key colour was. Every value given
// is kept and read back with QB16_GetBoardState. Built as both generations:
// QB16SIM_SECOND_GENERATION leaves the first-only entries out and spells the
// division entries the second library's way; QB16SIM_WITHOUT_OSD_COLOR
// leaves QB16_GetOSDColor out of the first.

#include <algorithm>
#include <array>
#include <cstring>

#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/boards/qb16board_abi.h"
#include "platform/boards/surfsim/surface_cells.h"

namespace {

constexpr int kDivisionSplits[] = {1, 4, 6, 9, 10, 16, 33};
constexpr int kFrameMs = 100;

struct Board {
  tagQB16_BOARD_STATE state{};
  QPointer<QWidget> window;
};

Board& State() {
  static Board board;
  return board;
}

bool ValidCamera(int camera) { return camera >= 0 && camera < QB16_CAMERAS; }

int SplitOfDivision(int division) {
  return division >= 0 && division < int(std::size(kDivisionSplits)) ? kDivisionSplits[division]
                                                                      : 1;
}

// The camera a cell shows: splits 6 and 10 are told their page's first
// camera, the others their page number.
int CameraOfCell(int split, int start, int cell) {
  const int first = split == 6 || split == 10 ? start : start * split;
  return (first + cell) % QB16_CAMERAS;
}

void DrawTestPicture(QPainter& painter, const QRect& cell, int camera, int frame) {
  const int hue = (camera * 23) % 360;
  painter.fillRect(cell, QColor::fromHsv(hue, 90, 70));
  // A bar that moves across the cell, one step a frame.
  const int bar = std::max(4, cell.width() / 8);
  const int x = cell.left() + (frame * 6) % std::max(1, cell.width() - bar + 1);
  painter.fillRect(QRect(x, cell.top(), bar, cell.height()), QColor::fromHsv(hue, 160, 200));
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(std::clamp(cell.height() / 4, 8, 72));
  painter.setFont(font);
  painter.drawText(cell, Qt::AlignCenter, QString::number(camera + 1));
}

class BoardWindow : public QWidget {
 public:
  explicit BoardWindow(QWidget* parent) : QWidget(parent) {
    timer_.setInterval(kFrameMs);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      ++State().state.frames;
      update();
    });
  }
  void SetRunning(bool running) {
    if (running)
      timer_.start();
    else
      timer_.stop();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const tagQB16_BOARD_STATE& s = State().state;
    if (!s.started) return;
    QPainter painter(this);
    const int split = SplitOfDivision(s.division);
    for (int cell = 0; cell < split && cell < QB16_CAMERAS; ++cell) {
      const tagSURF_RECT r = surfsim::CellOf(split, cell, width(), height());
      DrawTestPicture(painter, QRect(r.left, r.top, r.right - r.left, r.bottom - r.top),
                      CameraOfCell(split, s.start, cell), s.frames);
    }
  }

 private:
  QTimer timer_;
};

BoardWindow* Window() { return static_cast<BoardWindow*>(State().window.data()); }

int SetColour(int32_t (&values)[QB16_CAMERAS], int camera, int value) {
  if (!ValidCamera(camera)) return 0;
  values[camera] = value;
  return 1;
}

int GetColour(const int32_t (&values)[QB16_CAMERAS], int camera) {
  return ValidCamera(camera) ? values[camera] : -1;
}

int SetDivision(int division, int start) {
  tagQB16_BOARD_STATE& s = State().state;
  if (division < 0 || division >= int(std::size(kDivisionSplits)) || start < 0) return 0;
  s.division = division;
  s.start = start;
  if (BoardWindow* w = Window()) w->update();
  return 1;
}

}  // namespace

extern "C" {

QB16_HANDLE QB16_CreateWindow(const char* name, uint32_t style, const tagQB16_RECT* rect,
                              QB16_HANDLE parent, int videoSort) {
  Board& b = State();
  if (!parent || b.window) return nullptr;
  auto* window = new BoardWindow(static_cast<QWidget*>(parent));
  if (name) {
    window->setObjectName(QString::fromLatin1(name));
    std::strncpy(b.state.windowName, name, sizeof b.state.windowName - 1);
  }
  if (rect) window->setGeometry(rect->left, rect->top, rect->right - rect->left,
                                rect->bottom - rect->top);
  if (style & 0x10000000u) window->show();
  b.window = window;
  b.state.windowCreated = 1;
  b.state.videoSort = videoSort;
  return window;
}

int QB16_StartVideo(void) {
  State().state.started = 1;
  if (BoardWindow* w = Window()) w->SetRunning(true);
  return 1;
}

int QB16_StopVideo(void) {
  State().state.started = 0;
  if (BoardWindow* w = Window()) {
    w->SetRunning(false);
    w->update();
  }
  return 1;
}

int QB16_UpdateWindow(QB16_HANDLE window) {
  if (!window || window != State().window.data()) return 0;
  ++State().state.updates;
  Window()->update();
  return 1;
}

int QB16_SetBrightness(int camera, int value) { return SetColour(State().state.brightness, camera, value); }
int QB16_SetContrast(int camera, int value) { return SetColour(State().state.contrast, camera, value); }
int QB16_SetHue(int camera, int value) { return SetColour(State().state.hue, camera, value); }
int QB16_SetSaturation_U(int camera, int value) { return SetColour(State().state.saturationU, camera, value); }
int QB16_SetSaturation_V(int camera, int value) { return SetColour(State().state.saturationV, camera, value); }
int QB16_SetSharpness(int camera, int value) { return SetColour(State().state.sharpness, camera, value); }
int QB16_GetBrightness(int camera) { return GetColour(State().state.brightness, camera); }
int QB16_GetContrast(int camera) { return GetColour(State().state.contrast, camera); }
int QB16_GetHue(int camera) { return GetColour(State().state.hue, camera); }
int QB16_GetSaturation_U(int camera) { return GetColour(State().state.saturationU, camera); }
int QB16_GetSaturation_V(int camera) { return GetColour(State().state.saturationV, camera); }
int QB16_GetSharpness(int camera) { return GetColour(State().state.sharpness, camera); }
// Every camera has a picture.
int QB16_GetVideoStatus(int camera) { return ValidCamera(camera) ? 1 : 0; }
int QB16_SetHWReset(void) { return 1; }

#ifdef QB16SIM_SECOND_GENERATION
int QB16_SetVieoDivision(int division, int start) { return SetDivision(division, start); }
int QB16_GetVieoDivision(void) { return State().state.division; }
#else
int QB16_SetVideoDivision(int division, int start) { return SetDivision(division, start); }
int QB16_GetVideoDivision(void) { return State().state.division; }

int QB16_InitColorCtrls(void) { return 1; }
int QB16_SetBorderColor(uint32_t) { return 1; }
int QB16_SetBorderType(int) { return 1; }
int QB16_SetOSDColor(uint32_t) { return 1; }
int QB16_SetOSDClear(void) { return 1; }
uint32_t QB16_GetBorderColor(void) { return 0; }
int QB16_GetBorderType(void) { return 0; }
#ifndef QB16SIM_WITHOUT_OSD_COLOR
uint32_t QB16_GetOSDColor(void) { return 0; }
#endif
#endif

int QB16_GetBoardState(tagQB16_BOARD_STATE* state) {
  if (!state) return 0;
  *state = State().state;
  state->windowCreated = State().window ? 1 : 0;
  return 1;
}

}  // extern "C"
