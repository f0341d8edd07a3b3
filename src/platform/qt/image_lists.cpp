// Turns an image list's pictures into icons, with a placeholder for a picture
// that cannot be read so alignment holds.
#include "platform/qt/image_lists.h"

#include <QBitmap>
#include <QHash>
#include <QImage>
#include <QPainter>

#include "platform/controls/image_list.h"

namespace platform::qt {

namespace {

// Draws a dashed grey square on a transparent background; for an edge of 16, the outline spans
// pixels 1 to 14.
QPixmap Missing(int edge) {
  QPixmap picture(edge, edge);
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setPen(QPen(QColor(128, 128, 128), 1, Qt::DashLine));
  p.drawRect(1, 1, edge - 3, edge - 3);
  return picture;
}

QPixmap Load(const QString& path, int edge) {
  // Keyed by path and edge, so one file at two sizes is cached twice; an unreadable file's
  // placeholder is cached as well, so it is not read again.
  static QHash<QString, QPixmap> cache;
  const QString key = path + '@' + QString::number(edge);
  if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
  const QImage image(path);
  QPixmap picture;
  if (image.isNull()) {
    picture = Missing(edge);
  } else {
    picture = QPixmap::fromImage(image);
    picture.setMask(QBitmap::fromImage(image.createMaskFromColor(qRgb(192, 192, 192))));
    // Keeps the aspect ratio, so a 32 x 16 picture at edge 16 becomes 16 x 8, not square.
    if (picture.width() != edge || picture.height() != edge)
      picture = picture.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  }
  cache.insert(key, picture);
  return picture;
}

}  // namespace

QPixmap ImageListPicture(const controls::ImageList* list, long index, int edge) {
  // A null list or negative index gives a null pixmap, while an index past the end gives the
  // placeholder.
  if (list == nullptr || index < 0) return {};
  if (index >= list->Count()) return Missing(edge);
  return Load(QString::fromStdString(list->Picture(index)), edge);
}

}  // namespace platform::qt
