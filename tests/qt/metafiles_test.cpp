// Metafiles are told by their content and drawn through SVG at the size
// asked; a damaged one gives no picture, so its view keeps the placeholder.
#include <gtest/gtest.h>

#include <QFile>
#include <functional>
#include <set>
#include <vector>

#include "platform/qt/metafiles.h"
#include "platform/qt/pictures.h"
#include "qt/metafile_pixels.h"
#include "support/temp_dir.h"

namespace {

namespace pq = platform::qt;
using metafile_test::DataFile;
using metafile_test::ShowsTheDrawing;

void PutLe32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

TEST(Metafiles, DrawnByTheirContentOrRefusedWhenDamaged) {
  const struct {
    const char* name;
    const char* source;
    std::function<void(std::string&)> change;
    bool drawn;
  } rows[] = {
      {"drawing.wmf", "drawing.wmf", nullptr, true},
      {"drawing.emf", "drawing.emf", nullptr, true},
      // Told by their magic, not by the name they came with.
      {"chart.png", "drawing.emf", nullptr, true},
      {"plan", "drawing.wmf", nullptr, true},
      {"truncated.wmf", "drawing.wmf", [](std::string& b) { b.resize(b.size() - 10); }, false},
      {"truncated.emf", "drawing.emf", [](std::string& b) { b.resize(b.size() - 20); }, false},
      // The records after the header are garbage.
      {"garbage.wmf", "drawing.wmf", [](std::string& b) { std::fill(b.begin() + 40, b.end(), '\xEE'); }, false},
      {"garbage.emf", "drawing.emf", [](std::string& b) { std::fill(b.begin() + 156, b.end(), '\xEE'); }, false},
      // A record that claims more bytes than the file holds.
      {"long record.emf", "drawing.emf", [](std::string& b) { PutLe32(b, 160, 0x7FFFFFF0); }, false},
  };
  testsupport::TempDir tmp;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string bytes = DataFile(row.source);
    ASSERT_FALSE(bytes.empty());
    if (row.change) row.change(bytes);
    const QString path = QString::fromStdString(tmp.Write(row.name, bytes));
    const QImage fitted = pq::DecodePicture(path, QSize(120, 120));
    const QImage natural = pq::DecodePicture(path, QSize());
    EXPECT_EQ(ShowsTheDrawing(fitted), row.drawn);
    EXPECT_EQ(ShowsTheDrawing(natural), row.drawn);
    if (!row.drawn) {
      EXPECT_TRUE(fitted.isNull());
      EXPECT_FALSE(pq::MetafileToSvg(QByteArray::fromStdString(bytes)).error.isEmpty());
      continue;
    }
    // Fitted keeping the proportions of the size the header gives.
    EXPECT_EQ(fitted.size(), QSize(120, 90));
    EXPECT_EQ(natural.size(), QString(row.source).endsWith("wmf") ? QSize(240, 180) : QSize(480, 360));
  }
}

// The twins describe one picture: drawn at one size, they agree by pixels.
TEST(Metafiles, TheEmfAndWmfTwinsComeOutTheSame) {
  const QString data = QString(LUMIVANE_TEST_DATA) + "/pictures/";
  for (const QSize box : {QSize(120, 120), QSize(240, 240), QSize(480, 480)}) {
    SCOPED_TRACE(box.width());
    const QImage emf = pq::DecodePicture(data + "drawing.emf", box);
    const QImage wmf = pq::DecodePicture(data + "drawing.wmf", box);
    EXPECT_TRUE(ShowsTheDrawing(emf));
    EXPECT_TRUE(metafile_test::SameDrawing(emf, wmf));
  }
}

// An EMF is drawn as what it describes: the white brush and black pen a
// drawing starts with, stock objects, the brush and pen selected before the
// rectangle, and the background mode for the gaps of a hatched brush.
TEST(Metafiles, AnEmfRectangleTakesTheBrushPenAndBackgroundSelectedBeforeIt) {
  const auto record = [](std::vector<std::uint32_t> words) {
    std::string r;
    for (std::uint32_t w : words) r += std::string{char(w), char(w >> 8), char(w >> 16), char(w >> 24)};
    return r;
  };
  const auto select = [&](std::uint32_t handle) { return record({37, 12, handle}); };
  const auto brush = [&](std::uint32_t style, std::uint32_t bgr, std::uint32_t hatch) {
    return record({39, 24, 1, style, bgr, hatch});
  };
  const auto bkMode = [&](std::uint32_t mode) { return record({18, 12, mode}); };
  const std::string kStockWhiteBrush = select(0x80000000), kStockBlackBrush = select(0x80000004),
                    kNullBrush = select(0x80000005), kNullPen = select(0x80000008), kRedBrush = brush(0, 0xFF, 0);
  const std::string kGreenGround = record({25, 12, 0x00FF00});
  const std::string kRedCross = brush(2, 0xFF, 4);  // hatched, HS_CROSS
  const struct {
    const char* name;
    std::string before;  // the records before the rectangle
    QColor inside, edge;
    std::vector<QColor> alsoInside;  // the gaps of a hatch
  } rows[] = {
      {"as a drawing starts", "", Qt::white, Qt::black, {}},
      {"stock white brush", kStockBlackBrush + kStockWhiteBrush, Qt::white, Qt::black, {}},
      {"stock black brush", kStockBlackBrush, Qt::black, Qt::black, {}},
      {"null brush", kRedBrush + select(1) + kNullBrush, Qt::white, Qt::black, {}},
      {"brush of its own", kRedBrush + select(1), Qt::red, Qt::black, {}},
      {"the last selected wins", kRedBrush + select(1) + kStockWhiteBrush, Qt::white, Qt::black, {}},
      {"null pen", kRedBrush + select(1) + kNullPen, Qt::red, Qt::red, {}},
      {"hatch over an opaque ground", kGreenGround + kRedCross + select(1), Qt::green, Qt::black, {Qt::red}},
      {"hatch over a transparent ground",
       kGreenGround + bkMode(1) + kRedCross + select(1),
       Qt::white,
       Qt::black,
       {Qt::red}},
      // A record this drawing leaves to the converter (SETROP2): the
      // converter is given the objects a drawing starts with.
      {"through the converter", record({20, 12, 13}), Qt::white, Qt::black, {}},
  };
  const std::string fixture = DataFile("drawing.emf");
  constexpr std::size_t kHeaderEnd = 156, kRectangle = 168, kEnd = 212;
  testsupport::TempDir tmp;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::string bytes = fixture.substr(0, kHeaderEnd) + row.before + fixture.substr(kRectangle, kEnd - kRectangle);
    PutLe32(bytes, 48, static_cast<std::uint32_t>(bytes.size()));
    PutLe32(bytes, 52, 3 + static_cast<std::uint32_t>(row.before.size() / 4));  // not exact, as readers allow
    bytes[56] = 3;                                                              // object handles
    const QImage drawn = pq::DecodePicture(QString::fromStdString(tmp.Write("shape.emf", bytes)), QSize(240, 240));
    ASSERT_EQ(drawn.size(), QSize(240, 180));
    EXPECT_EQ(drawn.pixelColor(1, 1), QColor(Qt::white));  // the paper around it
    std::set<QRgb> inside;
    for (int y = 60; y < 120; ++y)
      for (int x = 80; x < 160; ++x) inside.insert(drawn.pixel(x, y));
    EXPECT_TRUE(inside.count(row.inside.rgb())) << drawn.pixelColor(120, 90).name().toStdString();
    for (const QColor& also : row.alsoInside) EXPECT_TRUE(inside.count(also.rgb())) << also.name().toStdString();
    if (row.alsoInside.empty()) {
      EXPECT_EQ(inside.size(), 1u);
    }
    // The left edge at mid-height (10 of 240 pixels) is the black pen's,
    // or the red fill's without a pen.
    bool dark = false, red = false;
    for (int x = 8; x <= 12; ++x) {
      const QColor c = drawn.pixelColor(x, 90);
      dark |= std::max({c.red(), c.green(), c.blue()}) < 200;
      red |= c.red() > 200 && c.green() < 150 && c.blue() < 150;
    }
    EXPECT_EQ(dark, row.edge == QColor(Qt::black));
    EXPECT_TRUE(red || row.edge != QColor(Qt::red));
  }
}

TEST(Metafiles, DrawingIsBoundedWhateverSizeTheHeaderClaims) {
  const pq::MetafileSvg svg = pq::MetafileToSvg(QByteArray::fromStdString(DataFile("drawing.wmf")));
  ASSERT_TRUE(svg.error.isEmpty()) << svg.error.toStdString();
  const QImage huge = pq::RenderSvg(svg.svg, QSize(2000000, 1500000), QSize());
  ASSERT_FALSE(huge.isNull());
  EXPECT_LE(double(huge.width()) * huge.height(), 16.0 * 1024 * 1024);
  EXPECT_NEAR(double(huge.width()) / huge.height(), 4.0 / 3.0, 0.01);
  EXPECT_TRUE(pq::RenderSvg("<svg", QSize(10, 10), QSize()).isNull());
}

}  // namespace
