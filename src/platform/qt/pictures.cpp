// Pictures for the screen, decoded at the size shown and upright by their
// EXIF orientation, on the loader's workers.
#include "platform/qt/pictures.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTransform>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

#include "platform/gdiplus/file_pictures.h"
#include "platform/gdiplus/formats/formats.h"
#include "platform/gdiplus/header_reader.h"
#include "platform/qt/jpeg_decoder.h"
#include "platform/qt/metafiles.h"
#include "runtime/error.h"

namespace platform::qt {

namespace {

bool IsMono(QImage::Format format) { return format == QImage::Format_Mono || format == QImage::Format_MonoLSB; }

// The thumbnail a camera embedded in the photo's EXIF block, turned upright
// and scaled to `target`, the photo's upright size fitted to the box; null
// when there is none, when it is smaller than `target`, or when its shape
// is not the photo's (some cameras pad it with bars).
QImage EmbeddedThumbnail(std::span<const std::uint8_t> photo, const gdiplus::PictureHeader& header, QSize natural,
                         QSize target) {
  if (header.thumbnailLength == 0 || header.thumbnailOffset > photo.size() ||
      header.thumbnailLength > photo.size() - header.thumbnailOffset)
    return {};
  const auto bytes = photo.subspan(header.thumbnailOffset, header.thumbnailLength);
  QImage thumbnail = QImage::fromData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), "JPEG");
  if (thumbnail.isNull()) return {};
  thumbnail = Upright(thumbnail, header.orientation);
  if (thumbnail.width() < target.width() || thumbnail.height() < target.height()) return {};
  // Within a pixel of the photo's proportions at the thumbnail's size.
  const QSize same = natural.scaled(thumbnail.size(), Qt::KeepAspectRatio);
  if (std::abs(same.width() - thumbnail.width()) > 1 || std::abs(same.height() - thumbnail.height()) > 1) return {};
  if (thumbnail.size() == target) return thumbnail;
  return thumbnail.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// The size a picture of `natural` size is drawn at in `box`: fitted to it,
// but never made larger than it is.
QSize DrawnSize(QSize natural, QSize box) {
  const QSize fitted = FitInto(natural, box);
  return fitted.width() < natural.width() ? fitted : natural;
}

// A JPEG: the header for its size and orientation and an embedded thumbnail
// large enough, from the parts a header reader looks at, else the pixels
// decoded at the scale closest above the drawn size, scaled the rest of the
// way and turned upright. Nothing when the file is no JPEG this path reads:
// the general one below tries it.
std::optional<QImage> DecodeJpegFile(const QString& path, QSize box, const std::atomic<bool>* stop) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() < 3) return std::nullopt;
  const bool fitting = box.isValid() && !box.isEmpty();
  gdiplus::PictureHeader header;
  QSize natural;
  QSize drawn;
  try {
    // Read, never mapped: another program may cut the file short meanwhile.
    const gdiplus::PictureFile picture(path.toStdString());
    const std::span<const std::uint8_t> bytes = picture.bytes();
    if (!gdiplus::jpeg::Sniff(bytes)) return std::nullopt;
    header = gdiplus::jpeg::Read(bytes);
    natural = QSize(header.width, header.height);
    if (header.orientation >= 5) natural.transpose();
    drawn = fitting ? DrawnSize(natural, box) : natural;
    if (fitting) {
      if (QImage small = EmbeddedThumbnail(bytes, header, natural, drawn); !small.isNull()) return small;
    }
  } catch (const runtime::Error&) {
    return std::nullopt;
  }
  const QSize stored = header.orientation >= 5 ? drawn.transposed() : drawn;
  std::optional<QImage> image = DecodeJpegScaled(file, stored, stop);
  if (!image || image->isNull()) return image;
  if (image->size() != stored) *image = image->scaled(stored, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return Upright(*image, header.orientation);
}

}  // namespace

QSize FitInto(QSize natural, QSize box) {
  if (!box.isValid() || box.isEmpty() || natural.isEmpty()) return natural;
  return natural.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage Upright(const QImage& image, int orientation) {
  // 2 and 4 mirror, 3 turns half round; 5 to 8 swap the sides: 6 a quarter
  // clockwise, 8 a quarter back, 5 and 7 that with a mirror.
  switch (orientation) {
    case 2: return image.mirrored(true, false);
    case 3: return image.mirrored(true, true);
    case 4: return image.mirrored(false, true);
    case 5: return image.transformed(QTransform().rotate(90)).mirrored(true, false);
    case 6: return image.transformed(QTransform().rotate(90));
    case 7: return image.transformed(QTransform().rotate(90)).mirrored(false, true);
    case 8: return image.transformed(QTransform().rotate(270));
    default: return image;
  }
}

QImage DecodePicture(const QString& path, QSize box, const std::atomic<bool>* stop) {
  if (std::optional<QImage> photo = DecodeJpegFile(path, box, stop)) return *std::move(photo);
  if (std::optional<QImage> drawn = DecodeMetafile(path, box)) return *std::move(drawn);
  QImageReader reader(path);
  reader.setAutoTransform(true);
  // The reader scales the stored pixels and turns them afterwards: the fit
  // is worked out on the upright shape and asked for in the stored one.
  const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
  const QSize natural = turned ? reader.size().transposed() : reader.size();
  // Qt scales a picture of one bit per pixel into noise: such a picture is
  // read whole and scaled in full colour.
  const bool mono = IsMono(reader.imageFormat());
  if (!mono && natural.isValid() && box.isValid() && !box.isEmpty()) {
    QSize target = FitInto(natural, box);
    // A picture already smaller than the box keeps its size.
    if (target.width() < natural.width()) reader.setScaledSize(turned ? target.transposed() : target);
  }
  QImage image = reader.read();
  if (!image.isNull() && box.isValid() && !box.isEmpty() &&
      (image.width() > box.width() || image.height() > box.height())) {
    if (IsMono(image.format()))
      image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image = image.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  return image;
}

QPixmap PicturePlaceholder(bool failed) {
  QPixmap picture(kThumbnailEdge, kThumbnailEdge);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  const QRect frame(10, 18, kThumbnailEdge - 20, kThumbnailEdge - 36);
  p.setPen(QPen(QColor(160, 160, 160), 2));
  p.setBrush(failed ? QColor(245, 245, 245) : QColor(250, 250, 250));
  p.drawRect(frame);
  if (failed) {
    p.setPen(QPen(QColor(200, 40, 40), 4));
    const QRect cross = frame.adjusted(22, 12, -22, -12);
    p.drawLine(cross.topLeft(), cross.bottomRight());
    p.drawLine(cross.topRight(), cross.bottomLeft());
  }
  return picture;
}

}  // namespace platform::qt
