#pragma once
// JPEG photos for the screen, decoded by libjpeg at the smallest of its DCT
// scales (1/8, 2/8 ... 8/8) whose size still covers the size they are drawn
// at: for a thumbnail of a photo, only one value of every 8 x 8 block is
// turned into a pixel. The only code that sees libjpeg.

#include <QImage>
#include <QSize>
#include <atomic>
#include <optional>

class QIODevice;

namespace platform::qt {

// The stored pixels of the JPEG that `file` holds from where it stands, at
// the smallest scale that is at least `atLeast` both ways (an empty size:
// the natural size), as RGB32; the caller scales the rest of the way and
// turns them upright. A null image when the data is damaged beyond reading
// or the picture too large; nothing when its colours are of a kind (CMYK,
// YCCK) left to Qt's reader. Set `stop` while it decodes and it ends at the
// next row, with a null image.
std::optional<QImage> DecodeJpegScaled(QIODevice& file, QSize atLeast, const std::atomic<bool>* stop = nullptr);

}  // namespace platform::qt
