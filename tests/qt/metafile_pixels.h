#pragma once
// What tests/data/pictures/drawing.wmf and drawing.emf look like once drawn:
// a black-edged white rectangle whose left edge lies at 1/24 of the width
// (10 of 240 units, 20 of 480 pixels), on white paper.
#include <QImage>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

namespace metafile_test {

inline std::string DataFile(const std::string& name) {
  std::ifstream in(std::string(LUMIVANE_TEST_DATA) + "/pictures/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The pen is black; drawn small, it is thinner than a pixel and greys.
inline bool Ink(QColor c) { return c.lightness() < 200; }

// The corner and the middle are white and the left edge at mid-height is
// ink, wherever the picture was scaled to.
inline bool ShowsTheDrawing(const QImage& image) {
  if (image.isNull() || image.width() < 24) return false;
  if (image.pixelColor(1, 1) != QColor(Qt::white)) return false;
  if (image.pixelColor(image.width() / 2, image.height() / 2) != QColor(Qt::white)) return false;
  const int edge = image.width() / 24;
  for (int x = std::max(0, edge - 2); x <= edge + 2; ++x)
    if (Ink(image.pixelColor(x, image.height() / 2))) return true;
  return false;
}

// Two drawings of the same picture at the same size agree pixel by pixel,
// but for a line drawn a pixel wider in one: where one has ink and the other
// not, the other has ink next to it.
inline bool SameDrawing(const QImage& a, const QImage& b) {
  if (a.isNull() || a.size() != b.size()) return false;
  const auto inkNear = [](const QImage& image, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < image.width() && ny < image.height() && Ink(image.pixelColor(nx, ny)))
          return true;
      }
    return false;
  };
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QColor ca = a.pixelColor(x, y), cb = b.pixelColor(x, y);
      if (Ink(ca) == Ink(cb)) {
        if (!Ink(ca) && std::abs(ca.lightness() - cb.lightness()) > 24) return false;
        continue;
      }
      if (!inkNear(Ink(ca) ? b : a, x, y)) return false;
    }
  return true;
}

}  // namespace metafile_test
