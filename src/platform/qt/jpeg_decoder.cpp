// libjpeg reports a fatal error by calling error_exit, which must not
// return: it jumps back to the one setjmp below. Between that setjmp and any
// call into libjpeg nothing lives that has a destructor to skip; what
// outlives the jump (the decompressor and the image) is owned by the caller.
//
// The file is read in pieces into one buffer, not mapped whole: a worker
// then holds a few kilobytes of each photo, not its megabytes.
#include "platform/qt/jpeg_decoder.h"

#include <QIODevice>
#include <QImageReader>
#include <QtEndian>
#include <csetjmp>
#include <cstdio>  // jpeglib.h names FILE without including it
#include <memory>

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

constexpr std::size_t kPiece = std::size_t{64} * 1024;

struct Source {
  jpeg_source_mgr manager;  // first, as Failure's
  QIODevice* file;
  std::unique_ptr<JOCTET[]> buffer = std::make_unique<JOCTET[]>(kPiece);
};

void Begin(j_decompress_ptr) {}
void End(j_decompress_ptr) {}

boolean Fill(j_decompress_ptr info) {
  auto& source = *reinterpret_cast<Source*>(info->src);
  qint64 got = source.file->read(reinterpret_cast<char*>(source.buffer.get()), kPiece);
  if (got <= 0) {
    // A file cut short ends as if its end marker came next, as libjpeg's
    // own readers end it: the rows not there are drawn grey.
    source.buffer[0] = 0xFF;
    source.buffer[1] = JPEG_EOI;
    got = 2;
  }
  source.manager.next_input_byte = source.buffer.get();
  source.manager.bytes_in_buffer = static_cast<std::size_t>(got);
  return TRUE;
}

void Skip(j_decompress_ptr info, long bytes) {
  jpeg_source_mgr& manager = *info->src;
  if (bytes <= 0) return;
  while (static_cast<std::size_t>(bytes) > manager.bytes_in_buffer) {
    bytes -= static_cast<long>(manager.bytes_in_buffer);
    Fill(info);
  }
  manager.next_input_byte += bytes;
  manager.bytes_in_buffer -= static_cast<std::size_t>(bytes);
}

struct Decompressor {
  explicit Decompressor(QIODevice& file) {
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = Fail;
    failure.manager.emit_message = Quiet;
    failure.manager.output_message = Silent;
    source.file = &file;
    source.manager.init_source = Begin;
    source.manager.fill_input_buffer = Fill;
    source.manager.skip_input_data = Skip;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = End;
  }
  // Also right when creating it failed: libjpeg then has no memory to free.
  ~Decompressor() { jpeg_destroy_decompress(&info); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  jpeg_decompress_struct info{};
  Failure failure{};
  Source source{};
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

Outcome Decode(Decompressor& d, QSize atLeast, const std::atomic<bool>* stop, QImage& out) {
  jpeg_decompress_struct& info = d.info;
  if (setjmp(d.failure.jump) != 0) return Outcome::Refused;
  jpeg_create_decompress(&info);
  info.src = &d.source.manager;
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

std::optional<QImage> DecodeJpegScaled(QIODevice& file, QSize atLeast, const std::atomic<bool>* stop) {
  Decompressor decompressor(file);
  QImage image;
  switch (Decode(decompressor, atLeast, stop, image)) {
    case Outcome::Decoded: return image;
    case Outcome::Refused: return QImage();
    case Outcome::LeftToQt: return std::nullopt;
  }
  return QImage();
}

}  // namespace platform::qt
