/*
 * Shows one channel's picture in a Qt cell with its title, masks, texts and status, and turns
 * mouse drags into camera movement. A new picture is first taken into taken_, then the renderer's
 * pacer is asked for a drawing, and DrawTaken swaps it into shown_ and paints it into the window's
 * backing store or asks Qt for a repaint. Draw instead renders into cell_ at once, from the given
 * or the held picture. lock_ guards the pictures and the cell, and cellCurrent_ tells whether
 * cell_ already holds the newest one. A second view can repeat this one through the mirror_ and
 * mirroredFrom_ links.
 */
#include "recorder/channel/channel_view.h"

#include <optional>

#include <QBackingStore>
#include <QMetaObject>
#include <QPaintEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "platform/facekit/skin_access.h"
#include "platform/win/systime.h"
#include "recorder/channel/cell_marks.h"
#include "recorder/channel/overlay_text_drawing.h"
#include "recorder/channel/ptz_cursors.h"
#include "recorder/channel/ptz_drag.h"
#include "recorder/channel/renderer.h"

namespace channel {
namespace {

// The default covers every state but 1 to 3, so an unknown value also reads as a failed
// connection.
const char* ConnectionText(int state) {
  switch (state) {
    case 1: return "CONNECTING";
    case 2: return "CONNECTED";
    case 3: return "DISCONNECTED";
    default: return "FAIL TO CONNECT";
  }
}

// The titles' and texts' size for a cell of that height.
int MarkPixelSize(int height) { return std::clamp(height / 12, 10, 16); }

// The skin's own wording wins; an empty skin text falls back to the fixed English one.
QString NoVideoText() {
  const std::string text = facekit::GetSkinText(CChannelView::kNoVideoText);
  return QString::fromStdString(text.empty() ? "NO VIDEO" : text);
}

// The rows of `area` in a window's backing store, as the cell's own
// picture holds its pixels; a null image when the store is not such an
// image or `area` is not wholly in it.
QImage CellIn(QPaintDevice* device, const QRect& area) {
  // The device type is tested first because the static_cast below checks nothing itself.
  if (!device || device->devType() != QInternal::Image) return {};
  auto* image = static_cast<QImage*>(device);
  // Both formats use four bytes a pixel, which the offset below relies on. A pixel ratio other
  // than 1 would make widget coordinates differ from image pixels.
  if ((image->format() != QImage::Format_RGB32 &&
       image->format() != QImage::Format_ARGB32_Premultiplied) ||
      image->devicePixelRatio() != 1.0 || !image->rect().contains(area))
    return {};
  // The image returned wraps the store's memory and owns none of it, so it may be used only while
  // the store's image lives. With 2880 bytes a row, an area at left 10, top 2 starts at byte 2 *
  // 2880 + 10 * 4 = 5800.
  return QImage(image->bits() + area.top() * image->bytesPerLine() + area.left() * 4,
                area.width(), area.height(), image->bytesPerLine(), QImage::Format_RGB32);
}

}  // namespace

CChannelView::CChannelView(QWidget* parent, CChannelRecorder& recorder, CRenderer* renderer,
                           IViewHost* host)
    : QWidget(parent), recorder_(recorder), renderer_(renderer), host_(host) {
  // Qt then skips erasing the background before a paint, so paintEvent has to cover the cell
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::ArrowCursor);
  ptzTimer_.setInterval(kPtzTimerMs);
  connect(&ptzTimer_, &QTimer::timeout, this, [this] { OnPtzTimer(); });
  if (renderer_) renderer_->pacer().Add(this);
}

// Leaves the pacer, which holds a pointer to this view, and unlinks the spare view, whose
// mirroredFrom_ would otherwise point to a destroyed object.
CChannelView::~CChannelView() {
  if (renderer_) renderer_->pacer().Remove(this);
  SetMirror(nullptr);
}

// The recorder whose state is drawn: the repeated view's while this one is a mirror, else its own.
// The link is read once into a local, as another thread may clear it between a test and a use.
CChannelRecorder& CChannelView::Shown() {
  CChannelView* from = mirroredFrom_;
  return from ? from->recorder_ : recorder_;
}

bool CChannelView::ShownWithoutRight() const {
  const CChannelView* from = mirroredFrom_;
  return from ? from->noRight_.load() : noRight_.load();
}

// Later tests override earlier ones, so the order is the priority. A channel with loss state 1 and
// connection state 3 shows the connection text, not the loss; a channel that is store-only, off or
// disabled shows neither.
uint16_t CChannelView::StatusToDraw() {
  CChannelRecorder& r = Shown();
  uint16_t status = r.displayStatus();
  if (status == kStatusUnset) status = kStatusNothing;
  if (r.lossState()) status = kStatusLoss;
  if (r.connectionState()) status = kStatusConnection;
  if (r.storeOnly() || !r.cameraOn() || !r.enabled()) status = kStatusNothing;
  return status;
}

// Moves the cell and rebuilds its bitmap for the new size. A null rect or visible false gives the
// default rectangle, and an empty area leaves cell_ null, which the drawing code takes as nothing
// to draw.
void CChannelView::Place(const Rect* rect, int cameraNumber, int position, bool visible) {
  rect_ = rect && visible ? *rect : Rect{};
  // QRect built from two points includes both corners, hence the minus 1: left 0 and right 352
  // give corners 0 and 351, a width of 352.
  const QRect area(QPoint(rect_.left, rect_.top), QPoint(rect_.right - 1, rect_.bottom - 1));
  setGeometry(area);
  if (recorder_.camera() && recorder_.camera()->type > 0 && host_)
    host_->SetStreamSize(cameraNumber, area.width(), area.height());
  {
    std::lock_guard guard(lock_);
    cell_ = area.isEmpty() ? QImage()
            : renderer_    ? renderer_->CreateViewBitmap(area.width(), area.height())
                           : QImage(area.size(), QImage::Format_RGB32);
    cameraNumber_ = cameraNumber;
    position_ = position;
  }
  recorder_.SetCameraNumber(cameraNumber);
  setVisible(visible && !area.isEmpty());
  // Placing a view ends its mirroring, so a spare view has to be linked again afterwards. The new
  // bitmap is then filled from the held picture.
  SetMirror(nullptr);
  Draw(lastSource_, nullptr, 0, 0, 0, 0);
}

void CChannelView::SetEnabled(bool enabled) {
  recorder_.SetEnabled(enabled);
  Draw(lastSource_, nullptr, 0, 0, 0, 0);  // the mirror with it
}

void CChannelView::SetStoreOnly(bool storeOnly) { recorder_.SetStoreOnly(storeOnly); }

// Keeps the link one to one: the former spare forgets this view, and a view that the new spare
// repeated before loses its mirror. Null only unlinks.
void CChannelView::SetMirror(CChannelView* spare) {
  if (CChannelView* old = mirror_.exchange(spare)) old->mirroredFrom_ = nullptr;
  if (!spare) return;
  if (CChannelView* previous = spare->mirroredFrom_.exchange(this); previous && previous != this)
    previous->mirror_ = nullptr;
  std::lock_guard guard(spare->lock_);
  // TitleOf numbers a title by the drawing view's own cameraNumber_, so the spare needs this
  // view's number to show the same title.
  spare->cameraNumber_ = cameraNumber_;
}

// Switching on is refused while the shown channel has lost its video; switching off is always let
// through. Only a real change costs a redraw.
void CChannelView::SetHighlight(bool on) {
  if (on && Shown().lossState()) return;
  if (highlight_.exchange(on) != on) Draw(lastSource_, nullptr, 0, 0, 0, 0);
}

void CChannelView::SetNoRight(bool noRight) {
  if (noRight_.exchange(noRight) != noRight) Draw(lastSource_, nullptr, 0, 0, 0, 0);
}

bool CChannelView::OnPreviewFrame(int loss, int width, int height, int pixelFormat,
                                  uint32_t length, uint8_t* data, bool keep, int connectionState,
                                  const QuadPart& part, bool writable) {
  // A picture that may not be written into is the caller's own, which the
  // view takes where the feed holds it; one it may is handed over whole.
  const bool draw = recorder_.OnPreviewFrame(loss, width, height, pixelFormat, length, data,
                                             connectionState, part, writable,
                                             !writable && Taking());
  // Keeps a copy for Draw calls that bring no picture, such as after a move or a highlight change.
  // During a loss nothing is copied, so the last good picture stays held.
  if (!recorder_.lossState() && pixelFormat == 0 && data && keep) {
    std::lock_guard guard(lock_);
    held_.width = width;
    held_.height = height;
    held_.pixelFormat = pixelFormat;
    held_.data.assign(data, data + length);
  }
  return draw;
}

// A hidden view still takes pictures when its mirror is on screen, because the mirror gets them
// only through this view's DrawTaken.
bool CChannelView::Taking() const {
  const CChannelView* mirror = mirror_;
  return onScreen_ || (mirror && mirror->onScreen_);
}

template <typename Fill>
void CChannelView::TakeInto(int width, int height, int pixelFormat, Fill&& fill) {
  // Set even when the picture is dropped, so later redraws pass source 0.
  lastSource_ = 0;
  if (!Taking()) return;
  {
    std::lock_guard guard(lock_);
    taken_.width = width;
    taken_.height = height;
    taken_.pixelFormat = pixelFormat;
    // The lock covers the fields and the bytes together, so DrawTaken never sees a new size with
    // old data. A picture taken before the last one was drawn replaces it.
    fill(taken_);
    pictureTaken_ = true;
  }
  if (renderer_) renderer_->pacer().Request();
}

void CChannelView::TakePicture(std::vector<uint8_t>& picture, int width, int height,
                               int pixelFormat) {
  TakeInto(width, height, pixelFormat, [&](HeldPicture& held) {
    // The feed reference is dropped so that it cannot stand in for the new bytes. The swap avoids
    // a copy and hands the caller the previous buffer, whose content and size are left over from
    // an earlier picture.
    held.fed = {};
    held.data.swap(picture);
  });
}

void CChannelView::TakePicture(const uint8_t* picture, uint32_t length, int width, int height,
                               int pixelFormat) {
  // The picture the recorder has just published is read where the feed
  // holds it; one the feed does not hold as it is here is copied.
  sharedfeed::PublishedPicture fed;
  if (Taking()) fed = recorder_.LastPublished();
  // The feed's picture is used only if length, size and format all match. A 352 x 288 picture
  // handed in after a 720 x 576 one was published is therefore copied.
  if (fed && (fed.length() != length || fed.width() != width || fed.height() != height ||
              fed.pixelFormat() != pixelFormat))
    fed = {};
  TakeInto(width, height, pixelFormat, [&](HeldPicture& held) {
    held.fed = std::move(fed);
    if (!held.fed) held.data.assign(picture, picture + length);
  });
}

bool CChannelView::HasTaken() const {
  std::lock_guard guard(lock_);
  return pictureTaken_;
}

// Draws the waiting picture once; false means none was waiting. pictureTaken_ is cleared under the
// lock, so a picture arriving during the painting sets it again and is not lost.
bool CChannelView::DrawTaken() {
  CChannelView* mirror = mirror_;
  {
    std::lock_guard guard(lock_);
    if (!pictureTaken_) return false;
    pictureTaken_ = false;
    // The cell shows it, and so does the spare view repeating it, each
    // painting it straight into the window where it can, else when it
    // paints.
    std::swap(shown_, taken_);
    cellCurrent_ = false;
    if (mirror) {
      // The spare's lock is taken while this view's is held, the same order as in Draw. Taking
      // them the other way round elsewhere could deadlock.
      std::lock_guard spare(mirror->lock_);
      mirror->shown_ = shown_;
      mirror->cellCurrent_ = false;
    }
  }
  // What the spare paints straight goes to the screen with this pacer's
  // flush: only when the spare is drawn by the same pacer.
  if (mirror && !(mirror->renderer_ == renderer_ && mirror->PaintIntoWindow())) mirror->update();
  // Comes after the block that holds lock_, because PaintIntoWindow locks it again and would
  // otherwise block on itself.
  if (!PaintIntoWindow()) update();
  return true;
}

// Paints shown_ past Qt's paint events. False means the window was not painted and the caller must
// use update(). cellCurrent_ stays false on success, since cell_ itself was not touched, so a
// later paint event or CellPicture draws from shown_ again.
bool CChannelView::PaintIntoWindow() {
  QWidget* top = window();
  QWindow* handle = top->windowHandle();
  QBackingStore* store = top->backingStore();
  // Needs an exposed window and a store of the window's present size; during a resize the two can
  // differ, and the cell's position in the store would not hold.
  if (!renderer_ || !isVisible() || !handle || !handle->isExposed() || !store ||
      store->size() != top->size() || !Uncovered())
    return false;
  const QRect area(mapTo(top, QPoint(0, 0)), size());
  std::lock_guard guard(lock_);
  // The bitmap and the widget can differ in size, for instance when cell_ is null; drawing then
  // would not fit the area.
  if (cell_.size() != size()) return false;
  store->beginPaint(QRegion(area));
  QImage window = CellIn(store->paintDevice(), area);
  if (!window.isNull()) {
    // Declared inside this block so that the painter is finished before endPaint below. It is
    // opened on first need and reused if DrawShown draws again.
    std::optional<QPainter> painter;
    auto open = [&]() -> QPainter& { return painter ? *painter : painter.emplace(&window); };
    DrawShown([&](const uint8_t* data, int width, int height, int pixelFormat, uint32_t length) {
      DrawCell(window, data, width, height, pixelFormat, length, open, true);
    });
  }
  // Called even when CellIn gave no image, as each beginPaint needs its endPaint.
  store->endPaint();
  if (window.isNull()) return false;
  // The pixels are only in the backing store so far; the pacer's flush carries this area to the
  // screen.
  renderer_->pacer().flush().Add(store, handle, area);
  return true;
}

// Checks by hand what Qt's repaint manager would check before a paint event: visible children,
// clipping by a parent's edge, and overlapping siblings, at each level up to the window. Any doubt
// gives false, which leads to an ordinary repaint.
bool CChannelView::Uncovered() const {
  for (const QObject* child : children())
    if (child->isWidgetType() && static_cast<const QWidget*>(child)->isVisible()) return false;
  for (const QWidget* level = this; !level->isWindow(); level = level->parentWidget()) {
    const QWidget* parent = level->parentWidget();
    if (level->testAttribute(Qt::WA_NativeWindow) || !parent->rect().contains(level->geometry()))
      return false;
    const QObjectList& siblings = parent->children();
    // Qt keeps children in stacking order, the later ones on top, so only siblings after this
    // level can cover it.
    for (auto at = siblings.begin() + siblings.indexOf(level) + 1; at != siblings.end(); ++at) {
      if (!(*at)->isWidgetType()) continue;
      const auto* sibling = static_cast<const QWidget*>(*at);
      if (sibling->isVisible() && !sibling->isWindow() &&
          sibling->geometry().intersects(level->geometry()))
        return false;
    }
  }
  return true;
}

// Renders into cell_ at once, unlike TakePicture, which waits for the pacer. Without data the held
// picture is used, and if that is empty too the cell gets its background and marks only.
void CChannelView::Draw(int source, const uint8_t* data, int width, int height, int pixelFormat,
                        uint32_t length) {
  lastSource_ = source;
  CChannelView* mirror = mirror_;
  {
    std::lock_guard guard(lock_);
    if (data) {
      DrawCell(cell_, data, width, height, pixelFormat, length);
    } else {
      DrawCell(cell_, held_.data.empty() ? nullptr : held_.data.data(), held_.width, held_.height,
               held_.pixelFormat, static_cast<uint32_t>(held_.data.size()));
    }
    cellCurrent_ = true;
    // The spare view repeats the same picture.
    if (mirror) {
      const uint8_t* shown = data ? data : (held_.data.empty() ? nullptr : held_.data.data());
      std::lock_guard spare(mirror->lock_);
      mirror->DrawCell(mirror->cell_, shown, data ? width : held_.width,
                       data ? height : held_.height, data ? pixelFormat : held_.pixelFormat,
                       data ? length : static_cast<uint32_t>(held_.data.size()));
      mirror->cellCurrent_ = true;
    }
  }
  // Requested after lock_ is released, and queued, so Draw may run on a thread other than the
  // widgets'.
  if (mirror) mirror->RequestRepaint();
  RequestRepaint();
}

// Uses renderer_ without a test: both callers have checked it.
void CChannelView::DrawNoRight(QPainter& painter, const QRect& target) {
  renderer_->DrawCenteredText(painter, target, kNoRightText, QColor(160, 160, 160),
                              Qt::AlignCenter | Qt::TextSingleLine, 0x000000);
  renderer_->DrawBorder(painter, target);
}

// Draws first and checks afterwards whether the feed overwrote the bytes meanwhile, so no lock on
// the feed is needed. The picture is drawn at most four times (redraw 0 to 3); if it changed even
// then, a last call draws the cell without one.
template <typename DrawPicture>
void CChannelView::DrawShown(DrawPicture&& draw) {
  constexpr int kRedraws = 3;
  for (int redraw = 0;; ++redraw) {
    draw(shown_.bytes(), shown_.width, shown_.height, shown_.pixelFormat, shown_.length());
    if (!shown_.fed || shown_.fed.Unchanged()) return;
    // The feed wrote over the picture while or before it was drawn (a
    // cell drawn two pictures late): drawn again from the feed's newest,
    // or without a picture when the feed holds none whole.
    shown_.fed = redraw < kRedraws ? shown_.fed.Newest() : sharedfeed::PublishedPicture{};
    if (!shown_.fed) {
      // Cleared as well, so that an older copied picture does not reappear at the next drawing
      // from shown_.
      shown_.data.clear();
      draw(nullptr, shown_.width, shown_.height, shown_.pixelFormat, 0);
      return;
    }
    shown_.width = shown_.fed.width();
    shown_.height = shown_.fed.height();
    shown_.pixelFormat = shown_.fed.pixelFormat();
  }
}

// The painter lives in this call only and is opened on the cell itself, so it has ended before the
// cell is used again.
void CChannelView::DrawCell(QImage& cell, const uint8_t* data, int width, int height,
                            int pixelFormat, uint32_t length) {
  std::optional<QPainter> own;
  DrawCell(cell, data, width, height, pixelFormat, length,
           [&]() -> QPainter& { return own.emplace(&cell); }, false);
}

void CChannelView::DrawCell(QImage& cell, const uint8_t* data, int width, int height,
                            int pixelFormat, uint32_t length,
                            const std::function<QPainter&()>& open, bool intoWindow) {
  // A view not yet given a position draws nothing, and without a renderer there is nothing to draw
  // with.
  if (position_ < 0 || cell.isNull() || !renderer_) return;
  const auto* system = Shown().system();
  const uint16_t status = StatusToDraw();
  const bool boardDraws = system && system->overlayBoard;
  // The picture goes straight into the cell; where there is none, the
  // background (the key colour in overlay mode). A painter is opened only
  // once the picture is in, and only for marks that need one. The title's
  // stamp is asked for first: its lines come while the picture converts.
  if (status == kStatusPicture) titleStamp_.Prefetch();
  // The window's rows go past the caches, but for those the title and the
  // border are drawn over next.
  const codecs::StreamedRows streamed =
      intoWindow ? codecs::StreamedRows{titleStamp_.image.height(), cell.height() - 1}
                 : codecs::StreamedRows{};
  // False also when the converter refuses the picture; the background then fills the cell before
  // the marks, so no earlier picture shows through.
  const bool drawn = !ShownWithoutRight() && status == kStatusPicture && !boardDraws && data &&
                     renderer_->DrawPicture(cell, recorder_.channel(), position_, pixelFormat,
                                            data, width, height, length, streamed);
  // The quick way: when the title and border are all the marks there are, they go straight into
  // the pixels and no painter is opened.
  if (drawn && DrawPlainMarks(cell, status)) return;
  QPainter& painter = open();
  const QRect target = cell.rect();
  if (ShownWithoutRight()) {
    DrawNoRight(painter, target);
    return;
  }
  if (!drawn) renderer_->PaintBackground(painter, &target);
  DrawMarks(painter, target, status);
}

// Draws the marks alone, without picture or background, over whatever the painter's target already
// shows.
void CChannelView::DrawOverBoard(QPainter& painter, const QRect& target) {
  std::lock_guard guard(lock_);
  if (position_ < 0 || !renderer_) return;
  if (ShownWithoutRight())
    DrawNoRight(painter, target);
  else
    DrawMarks(painter, target, StatusToDraw());
}

void CChannelView::DrawMarks(QPainter& painter, const QRect& target, uint16_t status) {
  CChannelRecorder& shown = Shown();
  const auto* camera = shown.camera();
  const auto* system = shown.system();
  const bool beyond = shown.beyondChannels();
  const bool boardDraws = system && system->overlayBoard;
  const int pixelSize = MarkPixelSize(target.height());
  // The font is rebuilt only when the size changes. A cell 150 high gives 150 / 12 = 12; one 96
  // high gives 8, raised to 10; one 576 high gives 48, cut to 16.
  if (markFont_.pixelSize() != pixelSize) {
    markFont_ = painter.font();
    markFont_.setPixelSize(pixelSize);
  }
  painter.setFont(markFont_);

  // Masks go over the picture, never under it.
  if (camera && !beyond && status != kStatusNothing) {
    // A mask is stored in the coordinates of maskWidth by maskHeight and scaled to the cell; one
    // for which ScaleMask gives no rectangle is skipped.
    for (const auto& mask : camera->masks)
      if (auto r = ScaleMask(mask, camera->maskWidth, camera->maskHeight, target.width(),
                             target.height()))
        renderer_->FillMask(painter, *r);
  }

  QString title;
  if (status != kStatusNothing)
    title = TitleOf(camera);
  switch (status) {
    case kStatusPicture:
      if (DrawsTextOver(boardDraws)) DrawOverlayText(painter, target, *text_);
      if (highlight_) renderer_->DrawHighlight(painter, target, true);
      break;
    case kStatusConnection:
      renderer_->DrawCenteredText(painter, target, ConnectionText(shown.connectionState()),
                                  QColor(255, 0, 0), Qt::AlignCenter | Qt::TextSingleLine,
                                  0x000000);
      break;
    case kStatusLoss:
      renderer_->DrawNoVideo(painter, target, NoVideoText(), false);
      break;
    default:
      if (!beyond) {
        // Camera numbers count from 0 but are shown from 1, so number 4 appears as "5". A number
        // beyond the channels leaves the title empty, and only the border is drawn.
        title = QString::number(cameraNumber_ + 1);
        renderer_->DrawLogo(painter, shown.channel(), target);
      }
      break;
  }
  if (!title.isEmpty())
    renderer_->DrawTitle(painter, target, title,
                         status == kStatusPicture && shown.recordingIndicator() >= 1, true,
                         titleStamp_);
  renderer_->DrawBorder(painter, target);
}

// Rebuilds the source text on each call but converts it only when it changed. The isNull test
// covers the first call, when an empty title would equal the still empty titleSource_. The
// reference returned is valid until the next change.
const QString& CChannelView::TitleOf(const dvr::config::tagCAMERA_CONFIG* camera) {
  std::string title =
      CameraTitle(cameraNumber_, camera ? camera->name : nullptr, camera ? sizeof camera->name : 0);
  if (title != titleSource_ || title_.isNull()) {
    titleSource_ = std::move(title);
    title_ = QString::fromStdString(titleSource_);
  }
  return title_;
}

// Burnt text is already part of the picture's pixels and would appear twice, except where the
// board draws the picture; there the view writes it.
bool CChannelView::DrawsTextOver(bool boardDraws) const {
  return text_ && (boardDraws || text_->OverlayMode() != COverlayTextManager::kOverlayBurnt);
}

// Gives false as soon as something needs a painter: a highlight, masks, overlay text or another
// pixel format. All these tests come before the first pixel is written, since on false DrawMarks
// paints the full set.
bool CChannelView::DrawPlainMarks(QImage& cell, uint16_t status) {
  if (status != kStatusPicture || highlight_ || cell.format() != QImage::Format_RGB32) return false;
  CChannelRecorder& shown = Shown();
  const auto* camera = shown.camera();
  const auto* system = shown.system();
  if (camera && !shown.beyondChannels() && !camera->masks.empty()) return false;
  if (DrawsTextOver(system && system->overlayBoard) && text_->HasText()) return false;
  if (!renderer_->StampTitle(cell, TitleOf(camera), shown.recordingIndicator() >= 1, true,
                             MarkPixelSize(cell.height()), titleStamp_))
    return false;
  renderer_->DrawBorder(cell);
  return true;
}

// Joins many requests into one queued call on the widget's own thread. The flag is cleared before
// update(), so a request made after that point queues a new call rather than being swallowed.
void CChannelView::RequestRepaint() {
  if (repaintPending_.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        repaintPending_ = false;
        update();
      },
      Qt::QueuedConnection);
}

// Gives a deep copy, which the caller can use without lock_ while the cell is drawn again.
QImage CChannelView::CellPicture() {
  std::lock_guard guard(lock_);
  BringCellUpToDate();
  return cell_.copy();
}

// The caller must hold lock_. Needed because pictures painted straight into the window never reach
// cell_.
void CChannelView::BringCellUpToDate() {
  if (cellCurrent_) return;
  DrawShown([&](const uint8_t* data, int width, int height, int pixelFormat, uint32_t length) {
    DrawCell(cell_, data, width, height, pixelFormat, length);
  });
  cellCurrent_ = true;
}

void CChannelView::paintEvent(QPaintEvent* event) {
  std::lock_guard guard(lock_);
  // Opened only for what is not written straight into the pixels.
  std::optional<QPainter> painter;
  auto open = [&]() -> QPainter& { return painter ? *painter : painter.emplace(this); };
  // No bitmap exists before the first Place or for an empty area; black fills the widget in the
  // meantime.
  if (cell_.isNull()) {
    open().fillRect(rect(), Qt::black);
    return;
  }
  if (!cellCurrent_) {
    // The newest picture goes straight into the window's backing store
    // when the whole cell is painted there and nothing covers it; else (a
    // rendering into another device, a part of the cell) into the cell's
    // own picture first.
    QImage window = WindowArea(*event);
    if (!window.isNull()) {
      DrawShown([&](const uint8_t* data, int width, int height, int pixelFormat,
                    uint32_t length) {
        DrawCell(window, data, width, height, pixelFormat, length, open, true);
      });
      return;
    }
    BringCellUpToDate();
  }
  open().drawImage(0, 0, cell_);
}

QImage CChannelView::WindowArea(const QPaintEvent& event) const {
  // While the window paints, the widget's painting goes to the backing
  // store, the cell at minus `offset` in it.
  QBackingStore* store = backingStore();
  QPoint offset;
  QPaintDevice* device = redirected(&offset);
  // Only the window's own store qualifies; a rendering of the widget into another device, such as
  // a pixmap, goes through cell_.
  if (!store || !device || device != store->paintDevice()) return {};
  // The repaint manager paints a widget only where neither its parent's
  // edge nor an opaque sibling above it or child of it takes the place: the
  // whole cell in the paint event means nothing covers it.
  if (event.region().rectCount() != 1 || event.rect() != rect())
    return {};
  return CellIn(device, QRect(-offset, cell_.size()));
}

// Together with hideEvent this drives Taking: while neither this view nor its mirror is shown,
// incoming pictures are dropped before any copy.
void CChannelView::showEvent(QShowEvent*) { onScreen_ = true; }

void CChannelView::hideEvent(QHideEvent*) { onScreen_ = false; }

// A left click selects the camera even when it cannot be moved; the drag starts only if the host
// allows movement. Other buttons than left and right are ignored.
void CChannelView::mousePressEvent(QMouseEvent* event) {
  const int camera = cameraNumber_;
  const bool left = event->button() == Qt::LeftButton;
  if (!left && event->button() != Qt::RightButton) return;
  if (left) {
    if (highlight_) SetHighlight(false);
    if (host_) host_->SelectCamera(camera);
  }
  if (!host_ || !recorder_.cameraOn() || recorder_.storeOnly() || !host_->CanMoveCamera(camera))
    return;
  leftDrag_ = left;
  rightDrag_ = !left;
  dragStart_ = event->position().toPoint();
  dragOffset_ = {};
  ptzTimer_.start();
}

// Only notes the offset; the timer sends the commands, so fast mouse moves do not flood the
// camera. A right drag keeps the vertical part alone: (30, -12) becomes (0, -12).
void CChannelView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint offset = event->position().toPoint() - dragStart_;
  if (leftDrag_) dragOffset_ = offset;
  if (rightDrag_) dragOffset_ = QPoint(0, offset.y());
}

// Sends a command only when the direction changes. host_ needs no test here, as a drag starts only
// with a host.
void CChannelView::OnPtzTimer() {
  if (!leftDrag_ && !rightDrag_) return;
  const int direction = DragDirection(dragOffset_.x(), dragOffset_.y(), rightDrag_);
  // Coming back to the middle does not stop the camera: the last direction goes on until the
  // button is released.
  if (direction == kNoDirection || direction == direction_) return;
  if (direction_ != kNoDirection) {
    // The old direction is ended with 0 before the new one starts with 1, with 5 ms between the
    // two commands.
    host_->PtzMove(direction_, 0, cameraNumber_);
    win::Sleep(5);
  }
  host_->PtzMove(direction, 1, cameraNumber_);
  direction_ = direction;
  setCursor(PtzCursor(direction));
}

// Ends the movement still running, if any. Without a drag it sends nothing, so a plain click's
// release is harmless.
void CChannelView::StopDrag() {
  leftDrag_ = rightDrag_ = false;
  dragOffset_ = {};
  ptzTimer_.stop();
  if (direction_ != kNoDirection && host_) host_->PtzMove(direction_, 0, cameraNumber_);
  direction_ = kNoDirection;
  setCursor(Qt::ArrowCursor);
}

void CChannelView::mouseReleaseEvent(QMouseEvent*) { StopDrag(); }

// Passes the recorder's channel, not the camera number that the selection and movement calls use;
// the last argument tells left (0) from right (1).
void CChannelView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!host_) return;
  if (event->button() == Qt::LeftButton) host_->ToggleCameraView(recorder_.channel(), 0);
  if (event->button() == Qt::RightButton) host_->ToggleCameraView(recorder_.channel(), 1);
}

}  // namespace channel
