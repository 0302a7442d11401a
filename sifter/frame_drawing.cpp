// The frame decoder's picture drawn, with its caption and overlay text, and
// printed.
#include <cstring>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPrinter>

#include "platform/captioner/captioner.h"
#include "platform/win/system_language.h"
#include "sifter/frame_caption.h"
#include "sifter/frame_decoder.h"

namespace sifter {

namespace {

QString Latin1(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

// An empty text_ is what tells ImageOfPicture to draw no overlay, so a zero length or an unset
// show byte also wipes the text left by an earlier frame. Otherwise the shorter length wins: a
// textLength of 80 with 20 characters given keeps 20.
void CFrameDecoder::SetFrameText(const recstore::tagTEXT_HEADER& header, std::string_view text) {
  std::lock_guard hold(lock_);
  textHeader_ = header;
  if (header.textLength == 0 || header.show == 0)
    text_.clear();
  else
    text_.assign(text.substr(0, std::min<size_t>(text.size(), header.textLength)));
}

QImage CFrameDecoder::Image() const {
  std::lock_guard hold(lock_);
  return ImageOfPicture();
}

// Takes no lock itself: Image and Snapshot hold lock_ around it, which also covers the font,
// colour and position set on the captioner. The picture is copied bottom row first, captioned in
// that copy, then flipped and recoloured into the QImage.
QImage CFrameDecoder::ImageOfPicture() const {
  if (length_ == 0 || width_ <= 0 || height_ <= 0) return {};
  // Rows are packed at three bytes a pixel without padding, so 352 x 240 gives rows of 1,056 bytes
  // and 253,440 in all. A picture whose length_ is below that yields a null image instead of a
  // read past its data.
  const size_t row = static_cast<size_t>(width_) * 3;
  const size_t bytes = row * static_cast<size_t>(height_);
  if (bytes > length_) return {};
  // Bottom row first, as the captioner takes it; 'S', 'L' and top-down 'N'
  // pictures are turned over first.
  std::vector<uint8_t> bottomUp(bytes);
  for (int y = 0; y < height_; ++y) {
    // With 240 rows, a top-down picture fills output row 0 from row 239; a bottom-up one is copied
    // straight.
    const int from = topDown_ ? height_ - 1 - y : y;
    std::memcpy(bottomUp.data() + static_cast<size_t>(y) * row, picture_.data() + static_cast<size_t>(from) * row, row);
  }
  // The text goes into the copy, so picture_ keeps its plain pixels and repeated calls do not draw
  // text over text.
  if (!text_.empty()) {
    captioner_->SetFont(textHeader_.font);
    captioner_->SetColor(textHeader_.colour);
    captioner_->SetPosition(textHeader_.x, textHeader_.y);
    captioner_->InsertText(bottomUp.data(), captioner::kPictureBgr24, width_, height_,
                           static_cast<uint32_t>(bytes), text_, nullptr, nullptr);
  }
  QImage image(width_, height_, QImage::Format_RGB888);
  for (int y = 0; y < height_; ++y) {
    const uint8_t* from = bottomUp.data() + static_cast<size_t>(height_ - 1 - y) * row;
    // QImage aligns its rows to four bytes: at a width of 353 a row holds 1,059 bytes but takes
    // 1,060. Each row start must therefore come from scanLine.
    uint8_t* to = image.scanLine(y);
    for (int x = 0; x < width_; ++x) {
      to[3 * x] = from[3 * x + 2];
      to[3 * x + 1] = from[3 * x + 1];
      to[3 * x + 2] = from[3 * x];
    }
  }
  return image;
}

// Header and picture are taken under one lock, so a caption made from the header belongs to the
// picture beside it even while another thread decodes.
QImage CFrameDecoder::Snapshot(tagSEARCH_FRAME_HEADER& header) const {
  std::lock_guard hold(lock_);
  header = header_;
  return ImageOfPicture();
}

void CFrameDecoder::Draw(QPainter& painter, const QRect& target, bool caption) const {
  tagSEARCH_FRAME_HEADER header;
  const QImage image = Snapshot(header);
  if (image.isNull()) return;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.drawImage(target, image);
  if (caption) {
    const QString text = Latin1(FrameCaption(static_cast<int>(header.camera), header.time, win::GetSystemDefaultLangID()));
    QFont font("DejaVu Sans");
    font.setPixelSize(12);
    painter.setFont(font);
    // The text is drawn twice for contrast on any background: black 2 pixels in from the corner,
    // then white 1 pixel up and left of it, leaving a dark edge.
    const QRect area = target.adjusted(2, 2, 0, 0);
    painter.setPen(Qt::black);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, text);
    painter.setPen(Qt::white);
    painter.drawText(area.translated(-1, -1), Qt::AlignLeft | Qt::AlignTop, text);
  }
  painter.restore();
}

bool CFrameDecoder::Print(QPrinter& printer, const char* siteName) const {
  tagSEARCH_FRAME_HEADER header;
  const QImage image = Snapshot(header);
  if (image.isNull()) return false;
  if (!printer.printerName().isEmpty()) printer.setDocName(printer.printerName());
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  // painter.device() is null until begin has succeeded, so the page can only be laid out from here
  // on.
  const StillPage page = LayOutStillPage(painter.device()->width(), painter.device()->height());
  const int language = win::GetSystemDefaultLangID();
  std::vector<std::pair<std::string, std::string>> lines;
  // Without a site name its row is dropped and the others move up, since rows are placed by their
  // index in the list.
  if (siteName != nullptr) lines.emplace_back("Site Name", siteName);
  lines.emplace_back("Date", FrameDateText(header.time, language));
  lines.emplace_back("Time", FrameTimeText(header.time));
  lines.emplace_back("Camera Number", std::to_string(header.camera + 1) + " Camera");
  QFont font("DejaVu Sans");
  font.setPixelSize(page.lineHeight * 3 / 5);
  painter.setFont(font);
  painter.setPen(Qt::black);
  for (size_t i = 0; i < lines.size(); ++i) {
    const int top = page.textTop + static_cast<int>(i) * page.lineHeight;
    const QRect label(page.picture.left, top, page.labelWidth, page.lineHeight);
    // QRect::right() is left + width - 1, hence the + 1: a label at 100 with width 200 ends at 299
    // and the value starts at 300.
    const QRect value(label.right() + 1, top, page.picture.width - page.labelWidth, page.lineHeight);
    painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, Latin1(lines[i].first));
    painter.drawText(value, Qt::AlignLeft | Qt::AlignVCenter, Latin1(": " + lines[i].second));
  }
  painter.drawImage(QRect(page.picture.left, page.picture.top, page.picture.width, page.picture.height), image);
  return painter.end();
}

}  // namespace sifter
