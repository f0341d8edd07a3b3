// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the one setjmp below. Between that setjmp and any
// call into libjpeg nothing lives that has a destructor to skip; what
// outlives the jump (the decompressor and the image) is owned by the caller.
#include "platform/qt/jpeg_decoder.h"

#include <QImageReader>
#include <QtEndian>
#include <csetjmp>
#include <cstdio>  // jpeglib.h names FILE without including it

#include <jpeglib.h>

namespace platform::qt {

namespace {

// A progressive JPEG keeps every coefficient of the picture until its last
// scan: about six bytes a pixel, so a few hundred megapixels. A header that
// claims more is refused rather than trusted with the memory.
constexpr long kWorkingMemory = 1L << 30;

// RGB32's bytes as they lie in memory, so that rows are written in place.
constexpr J_COLOR_SPACE kRgb32 = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;

struct Failure {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is one to this
  std::jmp_buf jump;
};

[[noreturn]] void Fail(j_common_ptr info) { std::longjmp(reinterpret_cast<Failure*>(info->err)->jump, 1); }
// Damaged data is only warned about, and the picture goes on (a cut-off
// file shows its upper part, as Qt's reader shows it); nothing is printed.
void Quiet(j_common_ptr, int) {}
void Silent(j_common_ptr) {}

struct Decompressor {
  Decompressor() {
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = Fail;
    failure.manager.emit_message = Quiet;
    failure.manager.output_message = Silent;
  }
  // Also right when creating it failed: libjpeg then has no memory to free.
  ~Decompressor() { jpeg_destroy_decompress(&info); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  jpeg_decompress_struct info{};
  Failure failure{};
};

// The fewest eighths whose scaled size (rounded up, as libjpeg rounds it)
// still covers `atLeast`.
unsigned Eighths(JDIMENSION width, JDIMENSION height, QSize atLeast) {
  if (atLeast.isEmpty()) return 8;
  const auto covers = [](JDIMENSION side, unsigned m, int wanted) {
    return (std::uint64_t{side} * m + 7) / 8 >= static_cast<std::uint64_t>(wanted);
  };
  for (unsigned m = 1; m < 8; ++m)
    if (covers(width, m, atLeast.width()) && covers(height, m, atLeast.height())) return m;
  return 8;
}

bool TooLarge(JDIMENSION width, JDIMENSION height) {
  // The same bound Qt's readers keep to, so a picture is refused alike
  // whichever of them decodes it.
  const std::uint64_t limit = static_cast<std::uint64_t>(QImageReader::allocationLimit()) << 20;
  return limit != 0 && std::uint64_t{width} * height * 4 > limit;
}

enum class Outcome { Decoded, Refused, LeftToQt };

Outcome Decode(Decompressor& d, std::span<const std::uint8_t> bytes, QSize atLeast, const std::atomic<bool>* stop,
               QImage& out) {
  jpeg_decompress_struct& info = d.info;
  if (setjmp(d.failure.jump) != 0) return Outcome::Refused;
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&info, TRUE);
  if (info.jpeg_color_space != JCS_YCbCr && info.jpeg_color_space != JCS_GRAYSCALE && info.jpeg_color_space != JCS_RGB)
    return Outcome::LeftToQt;
  info.scale_num = Eighths(info.image_width, info.image_height, atLeast);
  info.scale_denom = 8;
  info.out_color_space = kRgb32;
  info.mem->max_memory_to_use = kWorkingMemory;
  jpeg_calc_output_dimensions(&info);
  if (TooLarge(info.output_width, info.output_height)) return Outcome::Refused;
  out = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB32);
  if (out.isNull()) return Outcome::Refused;
  jpeg_start_decompress(&info);
  while (info.output_scanline < info.output_height) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return Outcome::Refused;
    JSAMPROW row = out.scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  // Whatever follows the last row (trailing markers, junk) is not read.
  return Outcome::Decoded;
}

}  // namespace

std::optional<QImage> DecodeJpegScaled(std::span<const std::uint8_t> bytes, QSize atLeast,
                                       const std::atomic<bool>* stop) {
  Decompressor decompressor;
  QImage image;
  switch (Decode(decompressor, bytes, atLeast, stop, image)) {
    case Outcome::Decoded: return image;
    case Outcome::Refused: return QImage();
    case Outcome::LeftToQt: return std::nullopt;
  }
  return QImage();
}

}  // namespace platform::qt
