/*
 * Chooses between two ways to show a picture: scaling it into the view's own image, or passing it
 * to the display library's surface. Init fixes the choice through displayMode_, and overlayMode()
 * is asked again where the two differ. SetSplit and SetOutputRect keep the surface at the window's
 * place on the desktop, while key-coloured areas of the window let it show. The lock guards the
 * surface call of DrawPicture against a close, a split change or a move. The remaining methods
 * paint decorations with the caller's painter or straight into its image.
 */
#include "recorder/channel/renderer.h"

#include <cstdio>

#include <QFontMetrics>
#include <QPainter>
#include <QWidget>

#include "platform/boards/surfacer_binding.h"
#include "platform/codecs/picture_convert.h"
#include "platform/codecs/screen_convert.h"
#include "platform/win/message_box.h"
#include "platform/win/paths.h"
#include "platform/win/process.h"
#include "platform/win/profile.h"
#include "recorder/channel/cell_pixels.h"

namespace channel {
namespace {

constexpr int kOverlayBit = 1;
constexpr int kDisplayModeNoLogo = 3;

std::filesystem::path Folder(const std::filesystem::path& folder) {
  return folder.empty() ? std::filesystem::current_path() : folder;
}

// The text with eight black copies one pixel around it.
void DrawOutlined(QPainter& painter, QPoint at, const QString& text, QColor colour, bool outline) {
  // The black copies go first so that the coloured text lies on top of them.
  if (outline) {
    painter.setPen(Qt::black);
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (dx || dy) painter.drawText(at + QPoint(dx, dy), text);
  }
  painter.setPen(colour);
  painter.drawText(at, text);
}

}  // namespace

bool IsWebGateRunning() { return !win::FindProcesses("WebGate.exe").empty(); }

QColor FromColorRef(uint32_t colour) {
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

CRenderer::CRenderer(std::function<bool()> webGateRunning, std::filesystem::path libraryFolder,
                     std::filesystem::path pictureFolder)
    : webGateRunning_(std::move(webGateRunning)),
      libraryFolder_(std::move(libraryFolder)),
      pictureFolder_(std::move(pictureFolder)) {}

CRenderer::~CRenderer() { Close(); }

int CRenderer::Init(QWidget* window, int displayMode, int videoStandard, bool channels32) {
  if (initialised_) Close();
  window_ = window;
  videoStandard_ = videoStandard;
  // Without the gate the mode asked for is only noted in requestedMode_. Mode 4 takes its place,
  // and as its bit 0 is clear, overlayMode() is false and no library is opened.
  if (!webGateRunning_ || !webGateRunning_()) {
    requestedMode_ = displayMode;
    displayMode_ = kDrawDibOnly;
  } else {
    displayMode_ = displayMode;
  }
  if (overlayMode() && !OpenOverlay(videoStandard, channels32, displayMode_)) return 0;
  logo_ = QImage();
  const std::filesystem::path logo = Folder(pictureFolder_) / "logo.bmp";
  // A missing or unreadable logo is no error: logo_ stays null and DrawLogo draws nothing.
  if (std::filesystem::exists(logo)) {
    QImage loaded(QString::fromStdString(logo.string()));
    if (!loaded.isNull()) logo_ = loaded.convertToFormat(QImage::Format_RGB32);
  }
  if (window_) outputRect_ = window_->rect();
  initialised_ = true;
  return 1;
}

int CRenderer::OpenOverlay(int videoStandard, bool channels32, int displayMode) {
  if (surface_) return 1;
  // Held in a local until Open succeeds, so that a failed Bind or Open destroys it and leaves
  // surface_ null.
  auto surface = std::make_unique<boards::CSurfacerBinding>(libraryFolder_);
  if (!surface->Bind()) return 0;
  tagSURF_OPEN_PARAM param{};
  param.surfaceMode = displayMode == kDisplayModeNoLogo ? 0 : 3;
  param.window = window_ ? static_cast<uint32_t>(window_->winId()) : 0;
  param.one = 1;
  param.keyColour = SURF_KEY_COLOUR;
  param.width = 720;
  param.height = videoStandard ? 576 : 480;
  param.splitCount = channels32 ? 33 : 16;
  param.colour = 0xFF0000;
  param.interUpdate = static_cast<uint32_t>(win::GetPrivateProfileInt(
      "SYSTEM", "OVR_INTER_UPDATE", 0, win::WindowsDirectory() / "halvane.dat"));
  if (!surface->Open(param)) {
    win::MessageBox("overlay open fail", "", win::MB_OK);
    return 0;
  }
  surface_ = std::move(surface);
  if (displayMode == kDisplayModeNoLogo) {
    overlayActive_ = true;
    return 1;
  }
  char name[32];
  std::snprintf(name, sizeof name, "rlogo%d.bmp", videoStandard ? 1 : 0);
  const std::filesystem::path logo = Folder(pictureFolder_) / name;
  // A missing file is passed over, but one that is there and cannot be loaded closes the surface
  // again and fails the opening.
  if (std::filesystem::exists(logo) && !surface_->LoadBitmap(logo.c_str())) {
    CloseOverlay();
    return 0;
  }
  overlayActive_ = true;
  return 1;
}

void CRenderer::CloseOverlay() {
  // Waits for a picture being rendered on another thread; the next one finds surface_ null and is
  // dropped.
  std::lock_guard guard(lock_);
  if (surface_) surface_->Close();
  surface_.reset();
  overlayActive_ = false;
}

void CRenderer::Close() {
  if (overlayMode()) CloseOverlay();
  initialised_ = false;
}

void CRenderer::SetSplit(int split) {
  if (!overlayMode() || !surface_) return;
  if (window_) window_->update(outputRect_);
  std::lock_guard guard(lock_);
  surface_->SetSplite(split);
  const QPoint corner = window_ ? window_->mapToGlobal(outputRect_.topLeft()) : outputRect_.topLeft();
  const QRect screen(corner, outputRect_.size());
  // The right and bottom edges lie one past the last pixel: left 100 and width 720 give 820, where
  // QRect::right() would give 819.
  surface_->Update(tagSURF_RECT{screen.left(), screen.top(), screen.left() + screen.width(),
                                screen.top() + screen.height()});
}

void CRenderer::SetOutputRect(const QRect* rect) {
  const QRect area = rect ? *rect : (window_ ? window_->rect() : QRect());
  if (overlayMode() && surface_) {
    outputRect_ = area;
    const QPoint corner = window_ ? window_->mapToGlobal(area.topLeft()) : area.topLeft();
    {
      std::lock_guard guard(lock_);
      surface_->Update(tagSURF_RECT{corner.x(), corner.y(), corner.x() + area.width(),
                                    corner.y() + area.height()});
    }
    if (window_) window_->update(area);
  } else {
    outputRect_ = area.translated(-area.topLeft());
  }
}

void CRenderer::PaintBackground(QPainter& painter, const QRect* rect) {
  painter.fillRect(rect ? *rect : outputRect_, FromColorRef(kKeyColour));
}

bool CRenderer::DrawPicture(QImage& cell, int channel, int position, int pixelFormat,
                            const uint8_t* data, int width, int height, uint32_t length,
                            codecs::StreamedRows streamed) {
  if (!data || width <= 0 || height <= 0 || channel < 0 || channel >= kChannels || cell.isNull())
    return false;
  const codecs::PixelLayout layout =
      pixelFormat == 0 ? codecs::PixelLayout::Bgr24BottomUp : codecs::PixelLayout::Uyvy;
  if (length < codecs::PictureBytes(layout, width, height)) return false;
  if (pixelFormat == 1 && overlayMode()) {
    std::lock_guard guard(lock_);
    // The result is false either way, since nothing was drawn into the cell; a negative position
    // drops the picture.
    if (surface_ && position >= 0) surface_->Render(position, width, height, data);
    return false;
  }
  if (pixelFormat == 0) {
    // Scaled as it stands and turned upright by a painter (the scaler would
    // take 24-bit pictures through YUV and shift their colours).
    const QImage picture(data, width, height, width * 3, QImage::Format_BGR888);
    QPainter painter(&cell);
    // Together these two steps map y to height - y: in a cell 240 high, the data's first row, at y
    // 0, lands at the bottom.
    painter.translate(0, cell.height());
    painter.scale(1, -1);
    painter.drawImage(cell.rect(), picture);
    return true;
  }
  if (!initialised_ || cell.format() != QImage::Format_RGB32) return false;
  return codecs::ConvertForScreen(layout, width, height, data, cell.bits(),
                                  static_cast<int>(cell.bytesPerLine()), cell.width(),
                                  cell.height(), streamed);
}

void CRenderer::DrawTitle(QPainter& painter, const QRect& rect, const QString& text,
                          bool recording, bool outline, TitleStamp& stamp) {
  const QFont& font = painter.font();
  if (!stamp.Shows(text, recording, outline, font.pixelSize())) {
    const QFontMetrics metrics(font);
    // The extra pixels hold the outline, which reaches one pixel past the text on each side; hence
    // the start at (1, 1) below.
    stamp.image = QImage(metrics.horizontalAdvance(text) + 3, metrics.height() + 3,
                         QImage::Format_ARGB32_Premultiplied);
    stamp.image.fill(Qt::transparent);
    QPainter title(&stamp.image);
    title.setFont(font);
    DrawOutlined(title, QPoint(1, 1 + metrics.ascent()), text,
                 recording ? QColor(255, 0, 0) : QColor(255, 255, 255), outline);
    stamp.text = text;
    stamp.recording = recording;
    stamp.outline = outline;
    stamp.pixelSize = font.pixelSize();
  }
  painter.drawImage(rect.topLeft(), stamp.image);
}

bool CRenderer::TitleStamp::Shows(const QString& title, bool recorded, bool outlined,
                                  int size) const {
  // A fresh stamp has a null image and never matches, so its first title is drawn. The text, the
  // dearest comparison, comes last.
  return !image.isNull() && recording == recorded && outline == outlined && pixelSize == size &&
         text == title;
}

void CRenderer::TitleStamp::Prefetch() const {
  const uchar* pixels = image.constBits();
  if (!pixels) return;
  const qsizetype bytes = image.sizeInBytes();
  for (qsizetype at = 0; at < bytes; at += 64) __builtin_prefetch(pixels + at);
  __builtin_prefetch(text.constData());
}

bool CRenderer::StampTitle(QImage& cell, const QString& text, bool recording, bool outline,
                           int pixelSize, const TitleStamp& stamp) {
  // The stamp is const and is not renewed here; after false the caller has to use DrawTitle, which
  // renews it.
  if (!stamp.Shows(text, recording, outline, pixelSize)) return false;
  BlendPremultiplied(cell, QPoint(0, 0), stamp.image);
  return true;
}

int CRenderer::DrawOverlayText(QPainter& painter, const QRect& rect, float xFraction,
                               float yFraction, QColor colour, const QString& text,
                               const QFont& font) {
  QRect area = rect;
  // Moves only the top-left corner; the far corner stays. With a 320 by 240 rect at (0, 0) and
  // fractions 0.5 and 0.25, the text starts at (160, 60) and 180 pixels of height remain.
  area.setTopLeft(rect.topLeft() + QPoint(int(rect.width() * xFraction),
                                          int(rect.height() * yFraction)));
  painter.setFont(font);
  painter.setPen(colour);
  painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
  const int lineHeight = QFontMetrics(font).height() + 2;
  // With a line height of 20 those 180 pixels give 9. This is the room available, not the number
  // of lines drawn; a corner below the rect gives 0.
  return lineHeight > 0 ? std::max(0, area.height()) / lineHeight : 0;
}

void CRenderer::DrawNoVideo(QPainter& painter, const QRect& rect, const QString& text,
                            bool noFill) {
  if (!noFill) painter.fillRect(rect, QColor(0, 0, 255));
  painter.setPen(Qt::white);
  painter.drawText(rect.adjusted(0, 0, -2, -2), Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine,
                   text);
}

void CRenderer::DrawCenteredText(QPainter& painter, const QRect& rect, const QString& text,
                                 QColor colour, int flags, int64_t fillColour) {
  // The 64-bit type leaves room for -1 beside every 32-bit colour value.
  if (fillColour >= 0) painter.fillRect(rect, FromColorRef(static_cast<uint32_t>(fillColour)));
  painter.setPen(colour);
  painter.drawText(rect, flags, text);
}

void CRenderer::DrawLogo(QPainter& painter, int, const QRect& rect) {
  if (!logo_.isNull()) painter.drawImage(rect, logo_);
}

void CRenderer::DrawHighlight(QPainter& painter, const QRect& rect, bool on) {
  const int right = rect.left() + rect.width(), bottom = rect.top() + rect.height();
  const QRect box(QPoint(right - 20, bottom - 20), QPoint(right - 4, bottom - 4));
  if (on) {
    painter.save();
    painter.setPen(QColor(255, 0, 0));
    painter.setBrush(QColor(255, 0, 0));
    painter.drawEllipse(box);
    painter.restore();
  } else if (overlayMode()) {
    // Key colour wipes the spot and lets the surface show again. Outside overlay mode nothing is
    // painted, and the spot stays until the cell is next drawn.
    painter.fillRect(box, FromColorRef(kKeyColour));
  }
}

// Only the bottom and right edges are drawn, so neighbouring cells are parted by a single line.
void CRenderer::DrawBorder(QPainter& painter, const QRect& rect) {
  // Filled one pixel wide: the raster engine hands lines on a 24-bit picture
  // to its thread pool.
  painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), Qt::black);
  painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), Qt::black);
}

void CRenderer::DrawBorder(QImage& cell) { DrawBorderPixels(cell); }

void CRenderer::FillMask(QPainter& painter, const QRect& rect) {
  // Also skips a default QRect, whose right and bottom are -1.
  if (rect.left() >= 0 && rect.top() >= 0 && rect.right() >= 0 && rect.bottom() >= 0)
    painter.fillRect(rect, Qt::black);
}

QImage CRenderer::CreateViewBitmap(int width, int height) const {
  // A size without pixels gives a null image, which DrawPicture turns down.
  if (width <= 0 || height <= 0) return {};
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(Qt::black);
  return picture;
}

}  // namespace channel
