// Plays the shape records of enhanced metafiles on a QPainter, which keeps
// the system's rules for default brush, pen and background.
#include "platform/qt/emf_painter.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <span>
#include <variant>
#include <vector>

#include "platform/gdiplus/formats/byte_view.h"
#include "runtime/error.h"

namespace platform::qt {

namespace {

using gdiplus::ByteView;

// Record types.
enum : std::uint32_t {
  kHeader = 1,
  kPolygon = 3,
  kPolyline = 4,
  kSetWindowExt = 9,
  kSetWindowOrg = 10,
  kSetViewportExt = 11,
  kSetViewportOrg = 12,
  kEof = 14,
  kSetMapMode = 17,
  kSetBkMode = 18,
  kSetPolyFillMode = 19,
  kSetStretchBltMode = 21,
  kSetTextAlign = 22,
  kSetTextColor = 24,
  kSetBkColor = 25,
  kMoveTo = 27,
  kSaveDc = 33,
  kRestoreDc = 34,
  kSetWorldTransform = 35,
  kModifyWorldTransform = 36,
  kSelectObject = 37,
  kCreatePen = 38,
  kCreateBrush = 39,
  kDeleteObject = 40,
  kEllipse = 42,
  kRectangle = 43,
  kRoundRect = 44,
  kLineTo = 54,
  kSetMiterLimit = 58,
  kGdiComment = 70,
  kPolygon16 = 86,
  kPolyline16 = 87,
  kSetIcmMode = 98,
};

// Handles with this high bit set name stock objects rather than entries in objects_; Select tests
// it before looking anything up.
constexpr std::uint32_t kStockObject = 0x80000000;
constexpr std::uint32_t kWhiteBrush = kStockObject | 0, kNullBrush = kStockObject | 5;
constexpr std::uint32_t kBlackPen = kStockObject | 7, kNullPen = kStockObject | 8;
// Caps the SaveDc stack. Further saves are dropped, so a file of endless saves cannot grow saved_
// without bound.
constexpr std::size_t kMostSavedStates = 1024;

// A COLORREF keeps red in the low byte, then green, then blue. For example, 0x0000FF gives pure
// red and 0xFF0000 pure blue.
QColor ColorRef(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

QPen PenOf(std::uint32_t style, std::int32_t width, QColor colour) {
  // Indexed by the low four bits of the pen style. Index 5 draws nothing, and the last entry is
  // drawn as a solid line.
  static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine,  Qt::DashDotLine,
                                             Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
  const std::uint32_t kind = style & 0xF;
  // A style beyond the table falls back to a plain pen of Qt's default width, without the round
  // caps and joins below.
  if (kind >= std::size(kStyles)) return QPen(colour);
  // Width 0 is one pixel of the device whatever the mapping (Apply); a
  // wider one is bounded, so a lying record cannot make the stroke huge.
  QPen pen(colour, std::clamp(width, 0, 1 << 16), kStyles[kind]);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

QBrush BrushOf(std::uint32_t style, QColor colour, std::uint32_t hatch) {
  static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  // Style 1 is the hollow brush. Style 2 is hatched only when its hatch index is in the table; any
  // other style, or a bad hatch, gives a solid brush.
  if (style == 1) return Qt::NoBrush;
  if (style == 2 && hatch < std::size(kHatches)) return QBrush(colour, kHatches[hatch]);
  return QBrush(colour);
}

// A stock pen or brush, or nothing for a stock font or palette (selected
// for text this player does not draw, so harmless).
std::optional<std::pair<QPen, QBrush>> StockObject(std::uint32_t handle, const QPen& pen, const QBrush& brush) {
  // Colours of the stock brushes this player knows. A stock handle found in neither map leaves the
  // selection as it was.
  static const std::map<std::uint32_t, QColor> kBrushes = {{kWhiteBrush, Qt::white},
                                                           {kStockObject | 1, QColor(0xC0, 0xC0, 0xC0)},
                                                           {kStockObject | 2, QColor(0x80, 0x80, 0x80)},
                                                           {kStockObject | 3, QColor(0x40, 0x40, 0x40)},
                                                           {kStockObject | 4, Qt::black},
                                                           {kStockObject | 18, Qt::white}};
  static const std::map<std::uint32_t, QColor> kPens = {
      {kStockObject | 6, Qt::white}, {kBlackPen, Qt::black}, {kStockObject | 19, Qt::black}};
  // Selecting a stock brush replaces only the brush and keeps the current pen, and a stock pen
  // does the reverse.
  if (handle == kNullBrush) return std::pair{pen, QBrush(Qt::NoBrush)};
  if (handle == kNullPen) return std::pair{QPen(Qt::NoPen), brush};
  if (auto b = kBrushes.find(handle); b != kBrushes.end()) return std::pair{pen, QBrush(b->second)};
  if (auto p = kPens.find(handle); p != kPens.end()) return std::pair{PenOf(0, 0, p->second), brush};
  return std::nullopt;
}

// The drawing state that records change and SaveDc/RestoreDc copy whole. The defaults are a
// zero-width black pen, a white brush, an opaque white background, and map mode 1, which
// PageTransform leaves at scale 1.
struct DcState {
  QPen pen = PenOf(0, 0, Qt::black);
  QBrush brush = QBrush(Qt::white);
  bool opaque = true;
  QColor background = Qt::white;
  Qt::FillRule fill = Qt::OddEvenFill;
  int mapMode = 1;
  QPointF windowOrg, viewportOrg;
  QSizeF windowExt{1, 1}, viewportExt{1, 1};
  QTransform world;
  QPointF position;
};

// Logical units to device pixels by the mapping mode of the moment.
QTransform PageTransform(const DcState& dc, double pixelsPerMm) {
  // Modes outside 2 to 8 keep scale 1, so logical units are device pixels shifted by the two
  // origins.
  double sx = 1, sy = 1;
  // Millimetres per unit of the fixed modes, whose y axis points up.
  static constexpr double kMmPerUnit[] = {0, 0, 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440};
  // For example, mode 2 at 0.1 mm per unit with 4 pixels per mm gives sx 0.4 and sy -0.4, which
  // flips y to point down.
  if (dc.mapMode >= 2 && dc.mapMode <= 6) {
    sx = kMmPerUnit[dc.mapMode] * pixelsPerMm;
    sy = -sx;
  } else if (dc.mapMode == 7 || dc.mapMode == 8) {
    // A zero window extent would divide by zero, so the scale then stays at 1.
    if (dc.windowExt.width() != 0 && dc.windowExt.height() != 0) {
      sx = dc.viewportExt.width() / dc.windowExt.width();
      sy = dc.viewportExt.height() / dc.windowExt.height();
    }
    if (dc.mapMode == 7) {  // isotropic: one scale for both axes, the smaller
      // For example, a window of 1000 by 1000 and a viewport of 500 by -250 give sx 0.5 and sy
      // -0.25. Isotropic mode makes them 0.25 and -0.25, keeping each sign.
      const double s = std::min(std::abs(sx), std::abs(sy));
      sx = std::copysign(s, sx);
      sy = std::copysign(s, sy);
    }
  }
  // QTransform products apply left to right: subtract the window origin, scale, then add the
  // viewport origin.
  return QTransform::fromTranslate(-dc.windowOrg.x(), -dc.windowOrg.y()) * QTransform::fromScale(sx, sy) *
         QTransform::fromTranslate(dc.viewportOrg.x(), dc.viewportOrg.y());
}

// Reads six little-endian floats from `at` into QTransform's m11, m12, m21, m22, dx, dy order. A
// NaN or infinite entry becomes 0 rather than poisoning every later point.
QTransform XForm(const ByteView& r, std::uint64_t at) {
  const auto f = [&](std::uint64_t i) {
    const std::uint32_t bits = r.U32le(at + 4 * i);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return std::isfinite(value) ? double(value) : 0.0;
  };
  return QTransform(f(0), f(1), f(2), f(3), f(4), f(5));
}

QRectF Box(const ByteView& r) {
  // The box is inclusive: its right and bottom units are inside it.
  const double l = r.I32le(8), t = r.I32le(12), rt = r.I32le(16), b = r.I32le(20);
  // Corners given in either order are sorted first. For example, left 10 and right 5 give x from 5
  // to 11, a width of 6.
  return QRectF(QPointF(std::min(l, rt), std::min(t, b)), QPointF(std::max(l, rt) + 1, std::max(t, b) + 1));
}

// The point count is at byte 24 and the points start at byte 28, as 16-bit pairs when small and as
// 32-bit pairs otherwise.
QPolygonF Points(const ByteView& r, std::uint32_t size, bool small) {
  const std::uint32_t count = r.U32le(24);
  const std::uint64_t each = small ? 4 : 8;
  // The 64-bit product cannot overflow even for the largest count, so a count claiming more points
  // than the record holds is rejected before any point is read.
  if (28 + each * count > size) gdiplus::RejectPicture();
  QPolygonF points;
  points.reserve(static_cast<qsizetype>(count));
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint64_t at = 28 + each * i;
    points << (small ? QPointF(r.I16le(at), r.I16le(at + 2)) : QPointF(r.I32le(at), r.I32le(at + 4)));
  }
  return points;
}

class Player {
 public:
  // Holds a reference to `file`, so a Player must not outlive the view it was given.
  Player(const ByteView& file, QSize target) : file_(file), target_(target) {}

  std::optional<QImage> Play() {
    // The header record is sliced by its own size, which is the second 32-bit word of the file.
    const ByteView header = file_.Slice(0, file_.U32le(4));
    const double frameL = header.I32le(24), frameT = header.I32le(28), frameR = header.I32le(32),
                 frameB = header.I32le(36);
    // The device's size in pixels and in millimetres fix pixelsPerMm_. A zero or negative size, or
    // an empty or reversed frame, makes no picture.
    const double devicePx = header.I32le(72), deviceMm = header.I32le(80);
    if (devicePx <= 0 || deviceMm <= 0 || frameR <= frameL || frameB <= frameT) return std::nullopt;
    pixelsPerMm_ = devicePx / deviceMm;
    // The picture is the header's frame (hundredths of a millimetre) in
    // device pixels, scaled to the target.
    const double px = pixelsPerMm_ / 100;
    // For example, 1920 pixels over 320 mm gives 6 pixels per mm. A frame 10000 hundredths wide is
    // then 600 device pixels, and a target 300 wide scales it by 0.5.
    toImage_ =
        QTransform::fromTranslate(-frameL * px, -frameT * px) *
        QTransform::fromScale(target_.width() / ((frameR - frameL) * px), target_.height() / ((frameB - frameT) * px));
    // The file is checked whole before any drawing, so it is either played fully or not at all.
    if (!AllDrawnHere()) return std::nullopt;

    QImage image(target_, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter_ = &painter;
    // Each record starts with its type and its byte size, and the next record begins size bytes
    // on, up to the end-of-file record.
    for (std::uint64_t at = 0;;) {
      const std::uint32_t type = file_.U32le(at), size = file_.U32le(at + 4);
      if (type == kEof) break;
      Record(type, file_.Slice(at, size), size);
      at += size;
    }
    return image;
  }

 private:
  bool AllDrawnHere() const {
    // Every record type Record handles, together with those it knowingly passes over.
    static constexpr std::uint32_t kDrawn[] = {kHeader,
                                               kPolygon,
                                               kPolyline,
                                               kSetWindowExt,
                                               kSetWindowOrg,
                                               kSetViewportExt,
                                               kSetViewportOrg,
                                               kSetMapMode,
                                               kSetBkMode,
                                               kSetPolyFillMode,
                                               kSetStretchBltMode,
                                               kSetTextAlign,
                                               kSetTextColor,
                                               kSetBkColor,
                                               kMoveTo,
                                               kSaveDc,
                                               kRestoreDc,
                                               kSetWorldTransform,
                                               kModifyWorldTransform,
                                               kSelectObject,
                                               kCreatePen,
                                               kCreateBrush,
                                               kDeleteObject,
                                               kEllipse,
                                               kRectangle,
                                               kRoundRect,
                                               kLineTo,
                                               kSetMiterLimit,
                                               kGdiComment,
                                               kPolygon16,
                                               kPolyline16,
                                               kSetIcmMode};
    for (std::uint64_t at = 0;;) {
      const std::uint32_t type = file_.U32le(at);
      if (type == kEof) return true;
      if (std::find(std::begin(kDrawn), std::end(kDrawn), type) == std::end(kDrawn)) return false;
      at += file_.U32le(at + 4);
    }
  }

  void Apply() {
    // Points go through the world transform, then the mapping mode, then the frame-to-image scale.
    // This runs before each shape because any earlier record may have changed one of them.
    painter_->setTransform(dc_.world * PageTransform(dc_, pixelsPerMm_) * toImage_);
    QPen pen = dc_.pen;
    // Width 0 is the zero-width pen that PenOf makes for stock and default pens.
    if (pen.widthF() == 0) {
      // One pixel of the device the metafile was made for, as it is scaled,
      // and never thinner than a pixel, so a small picture keeps its lines.
      pen.setCosmetic(true);
      pen.setWidthF(std::max(1.0, deviceScale_));
    }
    painter_->setPen(pen);
    painter_->setBrush(dc_.brush);
    painter_->setBackgroundMode(dc_.opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    painter_->setBackground(dc_.background);
  }

  // Pens and brushes are copied into dc_, so deleting an object later does not change what is
  // already selected.
  void Select(std::uint32_t handle) {
    if (handle & kStockObject) {
      if (auto stock = StockObject(handle, dc_.pen, dc_.brush)) std::tie(dc_.pen, dc_.brush) = *stock;
      return;
    }
    auto it = objects_.find(handle);
    // An unknown handle, including one already deleted, changes nothing.
    if (it == objects_.end()) return;  // selecting nothing leaves the selection
    if (const auto* pen = std::get_if<QPen>(&it->second)) dc_.pen = *pen;
    if (const auto* brush = std::get_if<QBrush>(&it->second)) dc_.brush = *brush;
  }

  void Record(std::uint32_t type, const ByteView& r, std::uint32_t size) {
    switch (type) {
      // Each of these records keeps its argument, or two of them, starting at byte 8 after the
      // type and size words.
      case kSetWindowExt: dc_.windowExt = QSizeF(r.I32le(8), r.I32le(12)); break;
      case kSetWindowOrg: dc_.windowOrg = QPointF(r.I32le(8), r.I32le(12)); break;
      case kSetViewportExt: dc_.viewportExt = QSizeF(r.I32le(8), r.I32le(12)); break;
      case kSetViewportOrg: dc_.viewportOrg = QPointF(r.I32le(8), r.I32le(12)); break;
      case kSetMapMode: dc_.mapMode = static_cast<int>(r.U32le(8)); break;
      // Mode 2 is opaque; any other value makes the background transparent.
      case kSetBkMode: dc_.opaque = r.U32le(8) == 2; break;
      case kSetBkColor: dc_.background = ColorRef(r.U32le(8)); break;
      // Mode 2 is winding; any other value is alternate, which is the even-odd rule.
      case kSetPolyFillMode: dc_.fill = r.U32le(8) == 2 ? Qt::WindingFill : Qt::OddEvenFill; break;
      // Only moves the current position that LineTo starts from.
      case kMoveTo: dc_.position = QPointF(r.I32le(8), r.I32le(12)); break;
      case kSaveDc:
        if (saved_.size() < kMostSavedStates) saved_.push_back(dc_);
        break;
      case kRestoreDc: {
        const std::int32_t back = r.I32le(8);
        // Only a negative count is honoured, counted back from the newest save. For example, with
        // three saves and -2, the stack is cut to two, the second save becomes dc_, and one save
        // is left.
        if (back < 0 && static_cast<std::size_t>(-static_cast<std::int64_t>(back)) <= saved_.size()) {
          saved_.resize(saved_.size() - static_cast<std::size_t>(-static_cast<std::int64_t>(back)) + 1);
          dc_ = saved_.back();
          saved_.pop_back();
        }
        break;
      }
      case kSetWorldTransform: dc_.world = XForm(r, 8); break;
      case kModifyWorldTransform: {
        const QTransform x = XForm(r, 8);
        // Mode 1 resets to identity, 2 applies x before the current transform, 3 applies it after,
        // and 4 replaces it. Other modes are ignored.
        switch (r.U32le(32)) {
          case 1: dc_.world = QTransform(); break;
          case 2: dc_.world = x * dc_.world; break;
          case 3: dc_.world = dc_.world * x; break;
          case 4: dc_.world = x; break;
          default: break;
        }
        break;
      }
      case kSelectObject: Select(r.U32le(8)); break;
      // A pen record holds its handle at 8, style at 12, width at 16 and colour at 24. Reusing a
      // handle overwrites the old object.
      case kCreatePen: objects_[r.U32le(8)] = PenOf(r.U32le(12), r.I32le(16), ColorRef(r.U32le(24))); break;
      // A brush record holds its handle at 8, style at 12, colour at 16 and hatch at 20.
      case kCreateBrush: objects_[r.U32le(8)] = BrushOf(r.U32le(12), ColorRef(r.U32le(16)), r.U32le(20)); break;
      case kDeleteObject: objects_.erase(r.U32le(8)); break;
      case kRectangle:
      case kEllipse:
      case kRoundRect: {
        Apply();
        const QRectF box = Box(r);
        if (type == kRectangle) painter_->drawRect(box);
        if (type == kEllipse) painter_->drawEllipse(box);
        // The record gives the corner ellipse's width and height, and Qt wants radii, so each is
        // halved.
        if (type == kRoundRect) painter_->drawRoundedRect(box, r.I32le(24) / 2.0, r.I32le(28) / 2.0);
        break;
      }
      case kLineTo: {
        Apply();
        const QPointF to(r.I32le(8), r.I32le(12));
        // Draws from the current position, which then moves to the end point so the next LineTo
        // continues from it.
        painter_->drawLine(dc_.position, to);
        dc_.position = to;
        break;
      }
      case kPolygon:
      case kPolygon16:
      case kPolyline:
      case kPolyline16: {
        Apply();
        const QPolygonF points = Points(r, size, type == kPolygon16 || type == kPolyline16);
        if (type == kPolygon || type == kPolygon16) {
          // Only polygons take the fill rule from SetPolyFillMode; polylines are never filled.
          painter_->drawPolygon(points, dc_.fill);
        } else {
          painter_->drawPolyline(points);
        }
        break;
      }
      default: break;  // state this player does not draw with (text colour, ...)
    }
  }

  const ByteView& file_;
  QSize target_;
  double pixelsPerMm_ = 1;
  double deviceScale_ = 1;
  QTransform toImage_;
  QPainter* painter_ = nullptr;
  DcState dc_;
  std::vector<DcState> saved_;
  std::map<std::uint32_t, std::variant<QPen, QBrush>> objects_;
};

// A view over the array's own bytes, with nothing copied, so the array must outlive every ByteView
// made from it.
std::span<const std::uint8_t> Bytes(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

}  // namespace

// Any runtime::Error raised while reading or playing the records ends in no picture rather than a
// partial one.
std::optional<QImage> PaintEmfShapes(const QByteArray& bytes, QSize target) {
  const ByteView file(Bytes(bytes));
  try {
    return Player(file, target).Play();
  } catch (const runtime::Error&) {
    return std::nullopt;
  }
}

QByteArray WithDefaultObjects(const QByteArray& bytes) {
  const ByteView file(Bytes(bytes));
  constexpr std::uint32_t kShortestHeader = 88;
  // Files too short to hold a size word, or whose header claims fewer than 88 bytes or more than
  // the file has, come back unchanged.
  const std::uint32_t headerSize = file.Has(0, 8) ? file.U32le(4) : 0;
  if (headerSize < kShortestHeader || headerSize > file.size()) return bytes;
  const auto le32 = [](std::uint32_t value) {
    const char b[4] = {char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF), char(value >> 24)};
    return QByteArray(b, 4);
  };
  QByteArray out = bytes.left(headerSize);
  // Two SelectObject records of 12 bytes each go straight after the header: the stock white brush
  // and the stock black pen.
  for (const std::uint32_t handle : {kWhiteBrush, kBlackPen}) out += le32(kSelectObject) + le32(12) + le32(handle);
  out += bytes.mid(headerSize);
  // The header counts the bytes and the records.
  out.replace(48, 4, le32(static_cast<std::uint32_t>(out.size())));
  out.replace(52, 4, le32(file.U32le(52) + 2));
  return out;
}

}  // namespace platform::qt
