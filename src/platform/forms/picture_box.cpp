// Pictures loaded from files, kept as file and size, and the PictureBox
// control that holds one.
#include "platform/forms/picture_box.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/fso/resolve.h"
#include "platform/gdiplus/file_pictures.h"
#include "platform/gdiplus/header_reader.h"
#include "platform/path.h"
#include "runtime/error.h"

namespace platform::forms {

namespace {

// These are the error numbers raised here, beside the runtime's own 53.
constexpr long kInvalidPicture = 481;
constexpr long kResourceNotFound = 326;
// The fixed-single frame is this many pixels on each side, so a bordered box loses 4 pixels across
// and 4 down.
constexpr float kFramePixels = 2;

// Returns the part after the last '/': "pics/a.bmp" gives "a.bmp", and a path with no slash comes
// back whole.
std::string FileName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The empty-path test uses the path as given; the file test uses the resolved one. Any error while
// reading the header becomes 481, and every failure raises before returning, so nothing is
// assigned. The stored path is the resolved one. An orientation of 5 to 8 swaps the sides, so
// 640x480 read with orientation 6 becomes 480x640.
StdPicture LoadPicture(const std::string& path) {
  const std::string resolved = fso::ResolvePath(path);
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(resolved, ec))
    runtime::Raise(runtime::err::kFileNotFound, "File not found");
  gdiplus::PictureHeader header;
  try {
    header = gdiplus::ReadPictureHeader(gdiplus::PictureFile(resolved).bytes());
  } catch (const runtime::Error&) {
    runtime::Raise(kInvalidPicture, "Invalid picture");
  }
  // The forms runtime of old read neither PNG nor TIFF.
  if (header.format == "PNG" || header.format == "TIFF") runtime::Raise(kInvalidPicture, "Invalid picture");
  // A photo turned by its orientation takes its upright shape.
  if (header.orientation >= 5) std::swap(header.width, header.height);
  return StdPicture{resolved, header.width, header.height};
}

// Resource 101 is the file "101.bmp" joined to `folder`. The path comes back unread; only its
// existence is checked.
std::string ResourceBitmap(std::string_view folder, long id) {
  const std::string name = std::to_string(id);
  std::string path = JoinPath(folder, name + ".bmp");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec))
    runtime::Raise(kResourceNotFound, "Resource with identifier '" + name + "' not found");
  return path;
}

// The box refits before Changed, so one notification covers both the new picture and the new size.
void PictureBox::Picture(StdPicture value) {
  props_.picture = std::move(value);
  if (props_.autoSize) FitToPicture();
  Changed();
}

void PictureBox::AutoSize(bool value) {
  props_.autoSize = value;
  if (props_.autoSize) FitToPicture();
  Changed();
}

// The value is checked before it is stored, so a bad one leaves the border as it was. A new border
// changes the frame that AutoSize adds.
void PictureBox::BorderStyle(int value) {
  if (value != vbPictureNoBorder && value != vbPictureFixedSingle)
    runtime::Raise(formerr::kInvalidPropertyValue, "Invalid property value");
  props_.borderStyle = value;
  if (props_.autoSize) FitToPicture();
  Changed();
}

// At 15 twips per pixel a bordered box loses 2 × 2 × 15 = 60 twips. A box narrower than that
// reports 0, not a negative width.
float PictureBox::ScaleWidth() const {
  const float frame = props_.borderStyle == vbPictureNoBorder ? 0 : 2 * kFramePixels * Screen().TwipsPerPixelX();
  return std::max(Width() - frame, 0.0f);
}

float PictureBox::ScaleHeight() const {
  const float frame = props_.borderStyle == vbPictureNoBorder ? 0 : 2 * kFramePixels * Screen().TwipsPerPixelY();
  return std::max(Height() - frame, 0.0f);
}

// The frame pixels are added before the conversion to twips. A 100x50 picture in a bordered box at
// 15 twips per pixel gives (100+4)×15 = 1560 by (50+4)×15 = 810.
void PictureBox::FitToPicture() {
  const float frame = props_.borderStyle == vbPictureNoBorder ? 0 : 2 * kFramePixels;
  Width((static_cast<float>(props_.picture.widthPixels) + frame) * Screen().TwipsPerPixelX());
  Height((static_cast<float>(props_.picture.heightPixels) + frame) * Screen().TwipsPerPixelY());
}

// With no picture this is empty; otherwise it reads like "a.bmp 640x480".
std::string PictureBox::Describe() const {
  if (props_.picture.path.empty()) return {};
  return FileName(props_.picture.path) + " " + std::to_string(props_.picture.widthPixels) + "x" +
         std::to_string(props_.picture.heightPixels);
}

}  // namespace platform::forms
