// Pictures of the file system: size, resolution and EXIF read from only the
// parts of the file those readers need.
#include "platform/gdiplus/file_pictures.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string_view>
#include <vector>

#include "platform/file_of_data.h"
#include "platform/fso/resolve.h"
#include "platform/gdiplus/exif_reader.h"
#include "platform/gdiplus/formats/byte_view.h"
#include "platform/gdiplus/header_reader.h"

namespace platform::gdiplus {

namespace {

constexpr std::uint64_t kHead = std::uint64_t{64} << 10;
constexpr std::uint64_t kPage = 4096;
// Directories of a TIFF structure read at the most: the first ones' chain
// and the EXIF, GPS, interoperability and sub-directories they point at.
constexpr int kMaxDirectories = 64;

// Reads the parts of a file into a buffer of the file's size, each page once.
class Filler {
 public:
  Filler(int fd, std::uint8_t* data, std::uint64_t size)
      : fd_(fd), data_(data), size_(size), filled_((size + kPage - 1) / kPage, false) {}

  // [at, at + length), clipped to the file.
  void Fill(std::uint64_t at, std::uint64_t length) {
    if (at >= size_ || length == 0) return;
    const std::uint64_t end = std::min(size_, at + std::min(length, size_ - at));
    std::uint64_t page = at / kPage;
    const std::uint64_t last = (end - 1) / kPage;
    while (page <= last) {
      if (filled_[page]) {
        ++page;
        continue;
      }
      std::uint64_t run = page;
      while (run <= last && !filled_[run]) filled_[run++] = true;
      const std::uint64_t from = page * kPage;
      const std::uint64_t to = std::min(size_, run * kPage);
      const long long got = ReadAt(fd_, from, std::span(data_ + from, to - from));
      // Shorter than its size said: cut short since it was opened.
      if (got != static_cast<long long>(to - from)) RejectPicture();
      page = run;
    }
  }

  std::uint64_t size() const { return size_; }
  std::uint8_t U8(std::uint64_t at) {
    Fill(at, 1);
    return at < size_ ? data_[at] : 0;
  }
  std::uint16_t U16(std::uint64_t at, bool little) {
    const std::uint16_t a = U8(at), b = U8(at + 1);
    return static_cast<std::uint16_t>(little ? a | (b << 8) : (a << 8) | b);
  }
  std::uint32_t U32(std::uint64_t at, bool little) {
    const std::uint32_t a = U16(at, little), b = U16(at + 2, little);
    return little ? a | (b << 16) : (a << 16) | b;
  }
  bool StartsWith(std::uint64_t at, std::string_view magic) {
    for (std::size_t i = 0; i < magic.size(); ++i)
      if (at + i >= size_ || U8(at + i) != static_cast<std::uint8_t>(magic[i])) return false;
    return true;
  }

 private:
  int fd_;
  std::uint8_t* data_;
  std::uint64_t size_;
  std::vector<bool> filled_;
};

// A JPEG's segments up to the scan data: its headers and its EXIF block.
void ReadJpeg(Filler& f) {
  std::uint64_t pos = 2;
  while (pos < f.size() && f.U8(pos) == 0xFF) {
    while (pos < f.size() && f.U8(pos) == 0xFF) ++pos;
    const std::uint8_t marker = f.U8(pos++);
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;
    if (marker == 0xD9 || marker == 0xDA) return;
    const std::uint16_t length = f.U16(pos, false);
    if (length < 2) return;
    f.Fill(pos, length);
    pos += length;
  }
}

// A PNG's chunks, the pixel data's aside.
void ReadPng(Filler& f) {
  for (std::uint64_t pos = 8; pos + 8 <= f.size();) {
    const std::uint64_t length = f.U32(pos, false);
    const bool pixels = f.StartsWith(pos + 4, "IDAT");
    if (!pixels) f.Fill(pos + 8, length + 4);
    if (f.StartsWith(pos + 4, "IEND")) return;
    pos += 12 + length;
  }
}

std::uint64_t ColourTable(std::uint8_t flags) { return (flags & 0x80) ? 3ull << ((flags & 7) + 1) : 0; }

// A GIF's blocks up to its first image's.
void ReadGif(Filler& f) {
  std::uint64_t pos = 13 + ColourTable(f.U8(10));
  while (pos < f.size()) {
    const std::uint8_t block = f.U8(pos);
    if (block == 0x2C) {
      f.Fill(pos, 10);
      pos += 10 + ColourTable(f.U8(pos + 9));
      f.Fill(pos, 2);
      return;
    }
    if (block != 0x21) return;
    pos += 2;
    for (std::uint8_t length = f.U8(pos); length != 0 && pos < f.size(); length = f.U8(pos)) pos += 1 + length;
    ++pos;
  }
}

std::uint64_t UnitSize(std::uint16_t type) {
  constexpr std::uint8_t kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
  return type < std::size(kSizes) ? kSizes[type] : 0;
}

// A TIFF file's directories, each with the values its entries hold, and
// the thumbnail the second one names.
void ReadTiff(Filler& f) {
  const bool little = f.StartsWith(0, "II");
  std::vector<std::uint64_t> todo{f.U32(4, little)};
  std::set<std::uint64_t> seen;
  for (int directories = 0; !todo.empty() && directories < kMaxDirectories;) {
    const std::uint64_t at = todo.back();
    todo.pop_back();
    if (at == 0 || at >= f.size() || !seen.insert(at).second) continue;
    ++directories;
    const std::uint64_t entries = f.U16(at, little);
    f.Fill(at + 2, 12 * entries + 4);
    std::uint64_t thumbnail = 0;
    for (std::uint64_t i = 0; i < entries; ++i) {
      const std::uint64_t e = at + 2 + 12 * i;
      const std::uint16_t tag = f.U16(e, little);
      const std::uint16_t type = f.U16(e + 2, little);
      const std::uint64_t count = f.U32(e + 4, little);
      const std::uint64_t unit = UnitSize(type);
      const std::uint64_t bytes = unit * count;
      const std::uint64_t values = bytes <= 4 ? e + 8 : f.U32(e + 8, little);
      if (bytes > kExifValueBound && OnlyLastValueCounts(type)) {
        f.Fill(values + bytes - unit, unit);
      } else {
        f.Fill(values, bytes);
      }
      // The EXIF, GPS and interoperability directories, and sub-directories.
      if ((tag == 34665 || tag == 34853 || tag == 40965 || tag == 330) && (unit == 4) && count <= kMaxDirectories)
        for (std::uint64_t v = 0; v < count; ++v) todo.push_back(f.U32(values + 4 * v, little));
      if (tag == 513 && count == 1) thumbnail = f.U32(values, little);
      if (tag == 514 && count == 1 && thumbnail != 0) f.Fill(thumbnail, f.U32(values, little));
    }
    todo.push_back(f.U32(at + 2 + 12 * entries, little));
  }
}

}  // namespace

PictureFile::PictureFile(const std::string& given) {
  const std::string path = platform::fso::ResolvePath(given);  // names are found without regard to case
  std::string why;
  std::optional<FileOfData> file = OpenFileOfData(path, why);
  if (!file) RaiseStatus(kErrCannotLoad, Status::FileNotFound);
  size_ = static_cast<std::size_t>(file->size);
  if (size_ == 0) return;
  void* at = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (at == MAP_FAILED) {
    size_ = 0;
    RaiseStatus(kErrCannotLoad, Status::FileNotFound);
  }
  data_ = static_cast<std::uint8_t*>(at);
  try {
    Filler f(file->fd.Get(), data_, size_);
    f.Fill(0, kHead);
    if (f.StartsWith(0, "\xFF\xD8\xFF")) {
      ReadJpeg(f);
    } else if (f.StartsWith(0, "\x89PNG\r\n\x1A\n")) {
      ReadPng(f);
    } else if (f.StartsWith(0, "GIF8")) {
      ReadGif(f);
    } else if (f.StartsWith(0, std::string_view("II*\0", 4)) || f.StartsWith(0, std::string_view("MM\0*", 4))) {
      ReadTiff(f);
    }
  } catch (...) {
    ::munmap(data_, size_);
    data_ = nullptr;
    throw;
  }
}

PictureFile::~PictureFile() {
  if (data_ != nullptr) ::munmap(data_, size_);
}

PictureData DecodePicture(std::span<const std::uint8_t> bytes) {
  const PictureHeader header = ReadPictureHeader(bytes);
  PictureData picture;
  picture.format = std::string(header.format);
  picture.width = header.width;
  picture.height = header.height;
  picture.horizontalResolution = static_cast<float>(header.horizontalDpi);
  picture.verticalResolution = static_cast<float>(header.verticalDpi);
  picture.properties = ReadExifProperties(bytes);
  return picture;
}

PictureData FilePictures::Load(const std::string& path) { return DecodePicture(PictureFile(path).bytes()); }

}  // namespace platform::gdiplus
