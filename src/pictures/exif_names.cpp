// The EXIF property names the picture info pane uses as keys and labels.
#include "pictures/exif_names.h"

#include <array>
#include <string_view>

#include "platform/system_guard.h"

namespace lumivane::modPictureAttachments {

namespace {
// Entry n - 1 holds the name of lvwEXIFProperty value n, so this order must follow that numbering;
// the array's 19 entries set the accepted range.
constexpr std::array<std::string_view, 19> kNames = {
    "DatePictureTaken",
    "BitDepth",
    "FrameCount",
    "EquipmentMake",
    "CameraModel",
    "CreationSoftware",
    "ColorRepresentation",
    "ShutterSpeed",
    "LensAperture",
    "SubjectDistance",
    "FlashMode",
    "FocalLength",
    "FNumber",
    "ExposureTime",
    "ISOSpeed",
    "MeteringMode",
    "LightSource",
    "ExposureProgram",
    "ExposureCompensation",
};
}  // namespace

std::string GetEXIFPropertyNameByEnum(long n) {
  // Both 0 and negative numbers, and anything past the last entry, return an empty text before the
  // index is formed.
  if (n < 1 || n > static_cast<long>(kNames.size())) return {};
  return std::string(kNames[static_cast<std::size_t>(n - 1)]);
}

}  // namespace lumivane::modPictureAttachments
