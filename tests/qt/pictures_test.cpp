// Pictures as they are drawn: upright by their EXIF orientation with their
// turned shape, from an embedded thumbnail where it is large enough, and
// the thumbnails' placeholder where a picture cannot be decoded.
#include "platform/qt/pictures.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <atomic>
#include <functional>
#include <vector>

#include "platform/forms/picture_box.h"
#include "platform/gdiplus/test_files.h"
#include "support/temp_dir.h"

namespace {

namespace pq = platform::qt;
using gdiplus_test::PicturePath;

QString Sample(const std::string& name) { return QString::fromStdString(PicturePath(name)); }

// Near enough after JPEG compression.
void ExpectColour(const QImage& image, QPoint at, QColor want) {
  SCOPED_TRACE(::testing::Message() << "at " << at.x() << "," << at.y());
  const QColor got = image.pixelColor(at);
  EXPECT_NEAR(got.red(), want.red(), 40);
  EXPECT_NEAR(got.green(), want.green(), 40);
  EXPECT_NEAR(got.blue(), want.blue(), 40);
}

// The four quarters of an upright picture, by the centre of each.
void ExpectQuarters(const QImage& image, QColor topLeft, QColor topRight, QColor bottomLeft, QColor bottomRight) {
  const int w = image.width(), h = image.height();
  ExpectColour(image, {w / 4, h / 4}, topLeft);
  ExpectColour(image, {3 * w / 4, h / 4}, topRight);
  ExpectColour(image, {w / 4, 3 * h / 4}, bottomLeft);
  ExpectColour(image, {3 * w / 4, 3 * h / 4}, bottomRight);
}

// Each file stores the same 32 x 16 picture turned or mirrored the other way
// from what its orientation asks: drawn, all eight look the same, at their
// natural size and fitted into a box (where the fit goes by the turned shape).
TEST(PicturesDrawn, EveryOrientationComesOutUprightInItsTrueShape) {
  for (int n = 1; n <= 8; ++n) {
    const std::string name = "oriented-" + std::to_string(n) + ".jpg";
    SCOPED_TRACE(name);
    const QImage natural = pq::DecodePicture(Sample(name), QSize());
    ASSERT_EQ(natural.size(), QSize(32, 16));
    ExpectQuarters(natural, Qt::red, Qt::green, Qt::blue, Qt::yellow);

    const QImage fitted = pq::DecodePicture(Sample(name), QSize(16, 16));
    ASSERT_EQ(fitted.size(), QSize(16, 8));
    ExpectQuarters(fitted, Qt::red, Qt::green, Qt::blue, Qt::yellow);

    // The slideshow measures the picture it fits by its loaded size.
    const platform::forms::StdPicture loaded = platform::forms::LoadPicture(PicturePath(name));
    EXPECT_EQ(loaded.widthPixels, 32);
    EXPECT_EQ(loaded.heightPixels, 16);
  }
}

// The photo is red | blue, its thumbnail green | yellow, both stored a
// quarter turn back (orientation 6); upright the photo is 320 x 240 and the
// thumbnail 160 x 120.
TEST(PicturesDrawn, AnEmbeddedThumbnailServesWhereItIsLargeEnough) {
  const QImage thumb = pq::DecodePicture(Sample("thumbnail.jpg"), QSize(pq::kThumbnailEdge, pq::kThumbnailEdge));
  ASSERT_EQ(thumb.size(), QSize(96, 72));
  ExpectQuarters(thumb, Qt::green, Qt::yellow, Qt::green, Qt::yellow);

  const QImage asLarge = pq::DecodePicture(Sample("thumbnail.jpg"), QSize(160, 160));
  ASSERT_EQ(asLarge.size(), QSize(160, 120));
  ExpectQuarters(asLarge, Qt::green, Qt::yellow, Qt::green, Qt::yellow);

  const QImage larger = pq::DecodePicture(Sample("thumbnail.jpg"), QSize(200, 200));
  ASSERT_EQ(larger.size(), QSize(200, 150));
  ExpectQuarters(larger, Qt::red, Qt::blue, Qt::red, Qt::blue);

  const QImage whole = pq::DecodePicture(Sample("thumbnail.jpg"), QSize());
  ASSERT_EQ(whole.size(), QSize(320, 240));
  ExpectQuarters(whole, Qt::red, Qt::blue, Qt::red, Qt::blue);
}

std::string Saved(const QImage& image, bool progressive = false) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "JPEG");
  writer.setQuality(95);
  writer.setProgressiveScanWrite(progressive);
  writer.write(image);
  return bytes.toStdString();
}

// `jpeg` with the frame header `marker` opens claiming 60,000 x 30,000.
std::string Claiming(std::string jpeg, const char* marker) {
  const std::size_t frame = jpeg.find(marker);
  EXPECT_NE(frame, std::string::npos);
  return jpeg.replace(frame + 5, 4, "\x75\x30\xEA\x60");
}

// JPEGs of every kind the decoder meets, each drawn at its size or refused
// with a null picture, as is one whose decode is stopped. Whole, they show
// oriented-1.jpg's upright quarters; `quarters` lists the colours expected
// from the top left, row by row.
TEST(PicturesDrawn, EveryKindOfJpegIsDrawnAtItsSizeOrRefused) {
  const QImage upright = pq::DecodePicture(Sample("oriented-1.jpg"), QSize());
  ASSERT_EQ(upright.size(), QSize(32, 16));
  const QImage grey = upright.convertToFormat(QImage::Format_Grayscale8);
  const QImage large = upright.scaled(256, 128);
  const auto cmyk = [] {
    const std::vector<std::uint8_t> b = gdiplus_test::Picture("cmyk.jpg");
    return std::string(b.begin(), b.end());
  };
  const std::vector<QColor> quarters{Qt::red, Qt::green, Qt::blue, Qt::yellow};
  const struct {
    const char* what;
    std::function<std::string()> bytes;
    QSize box, want;
    std::vector<QColor> quarters;
    bool stopped = false;  // whoever asked no longer wants it
  } rows[] = {
      {"progressive", [&] { return Saved(upright, true); }, {8, 8}, {8, 4}, quarters},
      {"grey",
       [&] { return Saved(grey); },
       {16, 16},
       {16, 8},
       {grey.pixelColor(8, 4), grey.pixelColor(24, 4), grey.pixelColor(8, 12), grey.pixelColor(24, 12)}},
      // Left to Qt's reader.
      {"CMYK", cmyk, {16, 16}, {16, 8}, quarters},
      {"CMYK at its size", cmyk, {}, {32, 16}, quarters},
      // Cut half way through its pixels: the upper half is drawn, as Qt's
      // reader draws it.
      {"cut",
       [&] {
         const std::string b = Saved(large);
         const std::size_t pixels = b.find("\xFF\xDA");
         return b.substr(0, pixels + (b.size() - pixels) / 2);
       },
       {64, 64},
       {64, 32},
       {Qt::red, Qt::green}},
      // A frame header that claims 60,000 x 30,000: more than may be decoded,
      // whole or (progressive: every coefficient kept) even as a thumbnail.
      {"claims too much", [&] { return Claiming(Saved(upright), "\xFF\xC0"); }, {}, {0, 0}, {}},
      {"progressive claims too much", [&] { return Claiming(Saved(upright, true), "\xFF\xC2"); }, {96, 96}, {0, 0}, {}},
      {"stopped", [&] { return Saved(large); }, {64, 64}, {0, 0}, {}, true},
  };
  testsupport::TempDir tmp;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const QString path = QString::fromStdString(tmp.Write(std::string(row.what) + ".jpg", row.bytes()));
    const std::atomic<bool> stop(row.stopped);
    const QImage drawn = pq::DecodePicture(path, row.box, &stop);
    ASSERT_EQ(drawn.size(), row.want);
    for (std::size_t i = 0; i < row.quarters.size(); ++i)
      ExpectColour(drawn,
                   {(1 + 2 * static_cast<int>(i % 2)) * drawn.width() / 4,
                    (1 + 2 * static_cast<int>(i / 2)) * drawn.height() / 4},
                   row.quarters[i]);
  }
}

}  // namespace
