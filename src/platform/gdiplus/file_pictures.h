#pragma once
// The pictures of the file system: their headers give size and resolution
// and their EXIF block the properties, whatever the file's size; only the
// parts of the file those readers look at are read.

#include <cstdint>
#include <span>
#include <string>

#include "platform/gdiplus/gdiplus.h"

namespace platform::gdiplus {

class FilePictures : public PictureSource {
 public:
  PictureData Load(const std::string& path) override;
};

// Header and EXIF properties of a picture held in memory; 1051 when the
// header is refused. A damaged EXIF block only costs the properties.
PictureData DecodePicture(std::span<const std::uint8_t> bytes);

// A picture file's bytes as the header and EXIF readers see them; its name
// is found without regard to case. Another program may cut the file short
// or rewrite it while it is read (a picture in a shared temporary folder),
// so it is never mapped: its parts are read with pread into memory of our
// own that spans the size the file had when opened (memory that costs
// nothing where it is not written). Read are the first 64 KB; a JPEG's
// segments up to its scan data; a PNG's chunks but its pixel data; a GIF's
// blocks before its first image; a TIFF's directories with the values they
// hold (of a list longer than kExifValueBound whose last value alone counts,
// only that one) and its thumbnail. The rest reads as zeros.
// 1051 "GDI+ Error 10" when it cannot be opened, is no file of data or
// there is no memory for it; 1051 "GDI+ Error 13" when it ends before what
// its size promised (cut short meanwhile).
class PictureFile {
 public:
  explicit PictureFile(const std::string& path);
  ~PictureFile();
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;
  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace platform::gdiplus
