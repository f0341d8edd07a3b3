// One picture file of the temporary folder described for the preview: names,
// size, pixel size, resolution, bit depth and EXIF texts.
#include "pictures/image_file.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/fso/fso.h"
#include "platform/gdiplus/gdiplus.h"
#include "runtime/convert.h"
#include "runtime/handlers.h"
#include "runtime/text.h"
#include "settings/addin_state.h"
#include "settings/app.h"
#include "settings/reg_settings.h"

#include "platform/system_guard.h"

namespace lumivane {

namespace {

using platform::gdiplus::GdiPlusPropertyItem;

// With no settings object yet, debug mode counts as off and no box is shown.
bool DebugModeIsOn() { return g_objSettings && g_objSettings->DebugMode(); }

// The tags read after the colour space, in the order of the property names.
struct TagLet {
  long tag;
  void (*let)(ImageFile&, const runtime::Variant&);
};
// Each tag number comes with the setter its value goes to. The bit depth goes through CInt and
// every other value through CStr, so each setter gets a whole number or a text.
const std::array<TagLet, 17> kExifTags = {{
    {258, [](ImageFile& f, const runtime::Variant& v) { f.BitDepth(runtime::CInt(v)); }},
    {272, [](ImageFile& f, const runtime::Variant& v) { f.CameraModel(runtime::CStr(v)); }},
    {305, [](ImageFile& f, const runtime::Variant& v) { f.CreationSoftware(runtime::CStr(v)); }},
    {36867, [](ImageFile& f, const runtime::Variant& v) { f.DatePictureTaken(runtime::CStr(v)); }},
    {271, [](ImageFile& f, const runtime::Variant& v) { f.EquipmentMake(runtime::CStr(v)); }},
    {37380, [](ImageFile& f, const runtime::Variant& v) { f.ExposureCompensation(runtime::CStr(v)); }},
    {34850, [](ImageFile& f, const runtime::Variant& v) { f.ExposureProgram(runtime::CStr(v)); }},
    {33434, [](ImageFile& f, const runtime::Variant& v) { f.ExposureTime(runtime::CStr(v)); }},
    {37385, [](ImageFile& f, const runtime::Variant& v) { f.FlashMode(runtime::CStr(v)); }},
    {33437, [](ImageFile& f, const runtime::Variant& v) { f.FNumber(runtime::CStr(v)); }},
    {37386, [](ImageFile& f, const runtime::Variant& v) { f.FocalLength(runtime::CStr(v)); }},
    {34855, [](ImageFile& f, const runtime::Variant& v) { f.ISOSpeed(runtime::CStr(v)); }},
    {37378, [](ImageFile& f, const runtime::Variant& v) { f.LensAperture(runtime::CStr(v)); }},
    {37384, [](ImageFile& f, const runtime::Variant& v) { f.LightSource(runtime::CStr(v)); }},
    {37383, [](ImageFile& f, const runtime::Variant& v) { f.MeteringMode(runtime::CStr(v)); }},
    {37377, [](ImageFile& f, const runtime::Variant& v) { f.ShutterSpeed(runtime::CStr(v)); }},
    {37382, [](ImageFile& f, const runtime::Variant& v) { f.SubjectDistance(runtime::CStr(v)); }},
}};

// Read before all other tags; ColorRepresentation turns only the text "1" into "sRGB", and only
// then are the tags above read.
constexpr long kColorSpaceTag = 40961;

// An unsigned LONG beyond the 32-bit signed range still shows as its number.
runtime::Variant WholeNumber(std::int64_t v) {
  // Values that fit stay 32-bit integers; 3000000000 becomes the double 3e9 rather than a negative
  // number.
  if (v >= INT32_MIN && v <= INT32_MAX) return runtime::Variant(static_cast<std::int32_t>(v));
  return runtime::Variant(static_cast<double>(v));
}

}  // namespace

ImageFile::~ImageFile() { ReleaseImage(); }

// Dispose errors are passed over and the pointer is dropped in any case, so the destructor and the
// guard below can call this without throwing.
void ImageFile::ReleaseImage() noexcept {
  if (!image_) return;
  runtime::ResumeNext rn;
  rn([&] { image_->Dispose(); });
  image_.reset();
}

// The handler only decides whether to show the box; each eh step runs on its own, so a failed read
// does not stop the ones after it.
void ImageFile::LoadEXIFData() {
  runtime::OnError eh([](const runtime::Error& e) {
    if (e.Number() == platform::gdiplus::kErrCannotLoad && DebugModeIsOn()) {
      ShowErrorBox(e, {"LoadEXIFData", runtime::ModuleKind::ClassModule, "ImageFile"}, " [Unable to load file]");
    }
  });
  // The original dropped an earlier image without Dispose and kept this one
  // until the ImageFile ended, holding the file all that time.
  ReleaseImage();
  // Releases the image on every way out, including the early returns after a failed CreateImage or
  // a non-sRGB colour space.
  struct Release {
    ImageFile* self;
    ~Release() { self->ReleaseImage(); }
  } release{this};

  eh([&] { image_ = platform::gdiplus::CreateImage(); });
  if (!image_) return;
  eh([&] { image_->LoadFile(path_); });
  // The resolutions pass through CInt to fit the 16-bit fields.
  eh([&] { HorizontalResolution(runtime::CInt(image_->HorizontalResolution())); });
  eh([&] { VerticalResolution(runtime::CInt(image_->VerticalResolution())); });
  // Height goes first so that Dimensions is already built when the width arrives. For 640 x 480,
  // "0 x 480" becomes "640 x 480".
  eh([&] { PictureHeight(image_->Height()); });
  eh([&] { PictureWidth(image_->Width()); });

  std::shared_ptr<GdiPlusPropertyItem> item;
  eh([&] { item = image_->GetPropertyItem(kColorSpaceTag); });
  if (item) eh([&] { ColorRepresentation(runtime::CStr(GetPropertyItemValue(*item))); });
  // A missing colour space tag leaves colorRepresentation_ as it was, which also ends the reading
  // here unless it already says sRGB.
  if (colorRepresentation_ != "sRGB") return;

  for (const TagLet& t : kExifTags) {
    // Cleared so that a failed look-up cannot hand the previous tag's item to this tag's setter.
    item.reset();
    eh([&] { item = image_->GetPropertyItem(t.tag); });
    if (item) eh([&] { t.let(*this, GetPropertyItemValue(*item)); });
  }
}

runtime::Variant ImageFile::GetPropertyItemValue(const GdiPlusPropertyItem& item) {
  runtime::ResumeNext rn;
  runtime::Variant value;
  long type = 0;
  long count = 0;
  // Without a type nothing else is read, and the value stays empty.
  if (!rn([&] { type = item.Type(); })) return value;
  rn([&] { count = item.Count(); });
  // Of a list of values only the last one counts, so only it is read: a
  // picture may claim millions of values, and each read is a call into the
  // library. No values leave the value empty.
  switch (type) {
    case platform::gdiplus::kTypeAscii: rn([&] { value = item.Text(); }); break;
    case platform::gdiplus::kTypeShort:
      if (count > 0) rn([&] { value = item.Short(count); });
      break;
    case platform::gdiplus::kTypeLong:
      if (count > 0) rn([&] { value = WholeNumber(item.Long(count)); });
      break;
    case platform::gdiplus::kTypeRational:
    case platform::gdiplus::kTypeSRational:
      if (count > 0) {
        rn([&] {
          const auto [numerator, denominator] = item.Rational(count);
          // Written as "numerator/denominator", for example "10/1250", the form the fraction
          // setters split at "/".
          value = std::to_string(numerator) + "/" + std::to_string(denominator);
        });
      }
      break;
    case platform::gdiplus::kTypeUndefined: {
      std::vector<std::uint8_t> bytes;
      rn([&] { bytes = item.Bytes(); });
      // Takes the smaller of the bytes returned and the claimed count, and a negative count gives
      // 0.
      const std::size_t n = std::min(bytes.size(), static_cast<std::size_t>(std::max(count, 0L)));
      // Only the last byte goes out, as hexadecimal text.
      if (n > 0) rn([&] { value = runtime::Hex(bytes[n - 1], 2); });
      break;
    }
    default: {
      long length = 0;
      rn([&] { length = item.Length(); });
      // For any other type, its type number, a blank and its byte length.
      value = runtime::CStr(static_cast<std::int32_t>(type)) + " " + runtime::CStr(static_cast<std::int32_t>(length));
    }
  }
  return value;
}

void ImageFile::PictureHeight(std::int32_t v) {
  pictureHeight_ = v;
  if (pictureHeight_ != 0) dimensions_ = runtime::CStr(pictureWidth_) + " x " + runtime::CStr(pictureHeight_);
}

void ImageFile::PictureWidth(std::int32_t v) {
  pictureWidth_ = v;
  // Dimensions is only built once the height is set to a value other than 0, so a width alone
  // leaves it as it was.
  if (pictureHeight_ != 0) dimensions_ = runtime::CStr(pictureWidth_) + " x " + runtime::CStr(pictureHeight_);
}

void ImageFile::Path(const std::string& v) {
  runtime::ResumeNext rn;
  path_ = v;
  double bytes = 0;
  // Any failure here, such as a file that is gone, leaves bytes at 0, which gives "0 KB".
  rn([&] {
    const std::shared_ptr<platform::fso::File> file = FSO()->GetFile(path_);
    if (!file) runtime::Raise(runtime::err::kObjectVariableNotSet);
    bytes = static_cast<double>(file->Size());
  });
  // Kilobytes first, halves to even; megabytes from those rounded kilobytes.
  double kb = 0;
  rn([&] { kb = runtime::Round(bytes / 1024); });
  // For 1500000 bytes, 1464.84 rounds to 1465 KB; that is at least 1000, so 1465 / 1024 = 1.4307
  // shows as "1.43 MB". For 500000 bytes the result is 488 KB.
  if (kb >= 1000) {
    rn([&] { fileSize_ = runtime::CStr(runtime::Round(kb / 1024, 2)) + " MB"; });
  } else {
    rn([&] { fileSize_ = runtime::CStr(kb) + " KB"; });
  }
}

}  // namespace lumivane
