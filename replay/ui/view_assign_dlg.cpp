/*
 * Lets the user edit a copy of the display's camera order and gives it back only on OK. The
 * constructor fills one camera menu, copies the split count and the order, and builds a button for
 * each view. A click on a button notes its view in menuView_ and opens the shared menu; the chosen
 * action goes through Choose, which changes table_ and refreshes the captions. Cancel just closes
 * the dialog, so the display keeps its old order.
 */
#include "replay/ui/view_assign_dlg.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstdio>

#include "platform/facekit/facekit.h"
#include "platform/facekit/skin_access.h"
#include "platform/win/message_box.h"
#include "replay/ui/replay_dlg.h"
#include "replay/view_assignment.h"

namespace replay {

namespace {

// Bases of the numbers: the action for camera 2 carries 3402, and the menu handler subtracts 3400
// to get the camera back. The button of view 2 has the id 3302.
constexpr int kFirstCameraCommand = 3400, kFirstViewId = 3300;
constexpr int kTextShownTwice = 75;
constexpr int kDragStripHeight = 25;
const char kMissingImages4[] = "Błąd zasobów, sprawdź plik *.BMP                           ";
const char kMissingImages9[] = "Błąd zasobów  ";

// Cameras count from 0 in the code and from 1 on screen, so camera 0 reads "KAM 01".
QString CameraEntry(int camera) {
  char text[16];
  std::snprintf(text, sizeof text, "KAM %02d", camera + 1);
  return QString::fromLatin1(text);
}

}  // namespace

CViewAssignDlg::CViewAssignDlg(CReplayDlg& main, CDisplayManager& display, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), main_(main), display_(display), menu_(this) {
  setObjectName("ViewAssignDlg");
  setWindowTitle(kWindowTitle);
  QRect back;
  facekit::GetItemRect(kItemAssignBack, back);
  resize(back.size());
  if (parent != nullptr) move(parent->geometry().center() - QPoint(width() / 2, height() / 2));
  const int channels = main.channelCount();
  for (int camera = 0; camera < channels && camera < 32; ++camera) {
    menu_.addAction(CameraEntry(camera))->setData(kFirstCameraCommand + camera);
  }
  // With 8 channels the loop stops at "KAM 08"; this adds "KAM 09", so that a 3 x 3 split has nine
  // different cameras to choose from.
  if (channels == 8) menu_.addAction(CameraEntry(8))->setData(kFirstCameraCommand + 8);
  QObject::connect(&menu_, &QMenu::triggered, this, [this](QAction* action) {
    Choose(menuView_, action->data().toInt() - kFirstCameraCommand);
  });
  views_ = display.splitCount();
  table_ = display.cameraOrder();
  BuildButtons();
}

CViewAssignDlg::~CViewAssignDlg() = default;

// Makes the view buttons from the skin. For another split count, or when the skin picture cannot
// be had, buttons_ stays empty and viewButton returns null.
void CViewAssignDlg::BuildButtons() {
  if (views_ != 4 && views_ != 9) return;  // only the 4- and 9-screen buttons open this dialog
  const int item = views_ == 4 ? kItemAssignButtons4 : kItemAssignButtons9;
  const int grid = views_ == 4 ? kItemAssignGrid4 : kItemAssignGrid9;
  skin_ = facekit::GetSkinBitmap(item);
  if (skin_.isNull()) {
    win::MessageBox(views_ == 4 ? kMissingImages4 : kMissingImages9, kWindowTitle, win::MB_OK);
    return;
  }
  QRect normal, pressed, cell, area;
  facekit::GetItemImageRect(item, facekit::kImageNormal, normal);
  facekit::GetItemImageRect(item, facekit::kImagePressed, pressed);
  facekit::GetItemRect(item, cell);
  facekit::GetItemRect(grid, area);
  const int columns = views_ == 4 ? 2 : 3;
  CCellGrid layout;
  layout.Allocate(views_, columns);
  layout.SetCellSize(cell.width(), cell.height());
  // The width left over by the cells is shared among the gaps between columns: an area of 400 with
  // three cells of 100 leaves 100, so each gap is 50. Cells too wide for the area give a gap of 0,
  // not a negative one.
  layout.SetGap(std::max(0, (area.width() - columns * cell.width()) / std::max(1, columns - 1)));
  layout.SetOrigin(area.left(), area.top());
  layout.Compute();
  facekit::LogFont font;
  facekit::GetItemFont(kItemAssignFont, font);
  facekit::ColorRef text = 0xFFFFFF, background = 0;
  facekit::GetItemColors(kItemAssignFont, text, background);
  for (int view = 0; view < views_; ++view) {
    QRect place;
    layout.GetRect(view, place);
    auto button = std::make_unique<skinctl::CSkinButton>();
    button->Create(QString(), place, this, kFirstViewId + view);
    button->SetBitmaps(skin_, &normal, &pressed, nullptr, nullptr, nullptr, nullptr, skinctl::kFitStretch);
    button->SetFont(font, false);
    button->SetTextColors(&text, nullptr);
    // The handler finds its button by view number, which works because buttons are appended in
    // view order. menuView_ is set before popup(), which returns at once; the choice arrives later
    // through the menu's triggered signal.
    QObject::connect(button.get(), &QAbstractButton::clicked, this, [this, view] {
      menuView_ = view;
      const QWidget* b = buttons_[static_cast<size_t>(view)].get();
      menu_.popup(b->mapToGlobal(QPoint(0, b->height())));
    });
    buttons_.push_back(std::move(button));
  }
  ShowCameras();
}

skinctl::CSkinButton* CViewAssignDlg::viewButton(int view) const {
  return view >= 0 && view < static_cast<int>(buttons_.size()) ? buttons_[static_cast<size_t>(view)].get() : nullptr;
}

// Rewrites every caption, since one choice can change two views.
void CViewAssignDlg::ShowCameras() {
  for (size_t view = 0; view < buttons_.size(); ++view) buttons_[view]->setText(QString::number(table_[view] + 1));
}

void CViewAssignDlg::Choose(int view, int camera) {
  AssignCamera(table_, view, camera);
  ShowCameras();
}

void CViewAssignDlg::Reset() {
  table_ = DefaultCameraOrder();
  ShowCameras();
}

// Only the first views_ entries are passed for checking, so a repeat among hidden views does not
// block OK. If camera 2 is repeated the message starts with "CAM3", and the dialog stays open with
// the table as it was.
bool CViewAssignDlg::OnOK() {
  if (const std::optional<int> twice = RepeatedCamera(table_, views_)) {
    char text[600];
    std::snprintf(text, sizeof text, "CAM%d %s", *twice + 1, facekit::GetSkinText(kTextShownTwice).c_str());
    win::MessageBox(text, kWindowTitle, win::MB_OK);
    return false;
  }
  display_.SetCameraOrder(table_);
  accept();
  return true;
}

void CViewAssignDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  facekit::DrawItem(kItemAssignBack, painter);
  skinButtons_.Paint(painter);
}

// The skin buttons get the press first; only a press they do not take, in the top 25 pixels,
// starts a drag. The window has no frame, so this strip stands in for a title bar. The offset from
// window corner to cursor is kept so that the window does not jump on the first move.
void CViewAssignDlg::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (skinButtons_.Press(point)) {
    update();
  } else if (point.y() < kDragStripHeight) {
    dragOffset_ = event->globalPosition().toPoint() - pos();
  }
}

void CViewAssignDlg::mouseMoveEvent(QMouseEvent* event) {
  if (dragOffset_) move(event->globalPosition().toPoint() - *dragOffset_);
}

// The drag ends on any release, before the buttons are asked which item, if any, was completed.
void CViewAssignDlg::mouseReleaseEvent(QMouseEvent* event) {
  dragOffset_.reset();
  const int item = skinButtons_.Release(event->position().toPoint());
  update();
  if (item == kItemAssignOk) OnOK();
  if (item == kItemAssignCancel) reject();
  if (item == kItemAssignReset) Reset();
}

}  // namespace replay
