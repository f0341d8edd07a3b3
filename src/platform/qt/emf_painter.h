#pragma once
// Enhanced metafiles of shapes drawn as the system draws them. A device
// context starts with the white brush, the black pen and an opaque white
// background, and a shape takes the brush and pen selected before it;
// hatched brushes and broken pens fill their gaps with the background
// colour only while the background mode is opaque. QPainter keeps the same
// rules, so the records are played on it directly: the pen and brush
// records, the stock objects, the background, the mapping and world
// transforms, lines, rectangles, ellipses and polygons. A metafile that
// holds anything else (text, bitmaps, paths, clipping) is not played here.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <optional>

namespace platform::qt {

// `bytes` is an enhanced metafile whose records tile the file (checked
// before); `target` is the size of the picture to draw. Nothing when a
// record is not one of the shapes above.
std::optional<QImage> PaintEmfShapes(const QByteArray& bytes, QSize target);

// The records that select what a device context starts with (the white
// brush and the black pen), put after the header of a copy of `bytes`, for
// a player that starts with other ones.
QByteArray WithDefaultObjects(const QByteArray& bytes);

}  // namespace platform::qt
