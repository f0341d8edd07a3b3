// lumivane-bench-preview [--pictures N] [--work DIR] [--case plain|camera|both]
//
// Times the preview window, drawn offscreen, from the click on "&Lumivane..."
// over one message of N JPEG attachments of 12 megapixels (about 5 MB each;
// made once and kept in the work folder), in two cases, each in a process
// of its own so that its peak resident memory is its own: pictures as a
// program writes them (plain), and as a camera does (camera: an EXIF block
// with a thumbnail of 160 x 120, every third photo turned by its
// orientation):
//  (a) the click returns: the pictures are in the temporary folder, the
//      window is shown with the first picture focused and its DETAILS texts;
//  (b) every thumbnail is decoded and the window drawn with them;
// then, in the same process, the floor: the same pictures decoded by
// libjpeg at 1/8 (the least a thumbnail of a 12-megapixel photo needs) on
// as many threads as the picture loader has; and, for reference, what one
// thumbnail and one full decode cost on one core.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QColor>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QListView>
#include <QTimer>
#include <QTransform>
#include <QtConcurrent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <jpeglib.h>

#include "app/screen.h"
#include "app/session.h"
#include "bench/synthetic.h"
#include "host/office.h"
#include "host/outlook.h"
#include "platform/forms/form.h"
#include "platform/qt/pictures.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Milliseconds from `t` until no thumbnail of the preview waits any more.
// The UI thread sleeps until the loader posts an answer: a loop that polled
// would take a core from the loader's workers.
double ThumbnailsIn(QWidget& window, std::chrono::steady_clock::time_point t) {
  auto* list = window.findChild<QWidget*>("wbThumbnails")->findChild<QListView*>();
  const QImage waiting = platform::qt::PicturePlaceholder(false).toImage();
  std::vector<bool> arrived(static_cast<std::size_t>(list->model()->rowCount()));
  const auto waits = [&] {
    for (int row = 0; row < list->model()->rowCount(); ++row) {
      if (arrived[static_cast<std::size_t>(row)]) continue;
      const auto icon = list->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>();
      if (icon.pixmap(waiting.size()).toImage() == waiting) return true;
      arrived[static_cast<std::size_t>(row)] = true;
    }
    return false;
  };
  QTimer deadline;  // wakes the wait below when nothing arrives
  deadline.start(std::chrono::seconds(1));
  while (waits() && std::chrono::steady_clock::now() - t < std::chrono::seconds(30))
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The least a thumbnail of `file` needs: its bytes mapped and decoded by
// libjpeg at its smallest scale, 1/8, into memory, and nothing more.
void DecodeEighth(const fs::path& file, std::vector<unsigned char>& pixels) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) throw std::runtime_error("cannot read " + file.string());
  const auto size = static_cast<std::size_t>(info.st_size);
  void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (bytes == MAP_FAILED) throw std::runtime_error("cannot map " + file.string());
  jpeg_decompress_struct jpeg{};
  jpeg_error_mgr errors{};
  jpeg.err = jpeg_std_error(&errors);  // the bench's own pictures: an error ends it
  jpeg_create_decompress(&jpeg);
  jpeg_mem_src(&jpeg, static_cast<const unsigned char*>(bytes), size);
  jpeg_read_header(&jpeg, TRUE);
  jpeg.scale_num = 1;
  jpeg.scale_denom = 8;
  jpeg.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&jpeg);
  const std::size_t stride = std::size_t{jpeg.output_width} * 4;
  pixels.resize(stride * jpeg.output_height);
  while (jpeg.output_scanline < jpeg.output_height) {
    JSAMPROW row = pixels.data() + stride * jpeg.output_scanline;
    jpeg_read_scanlines(&jpeg, &row, 1);
  }
  jpeg_destroy_decompress(&jpeg);
  ::munmap(bytes, size);
}

// Milliseconds of processor time this process has used, on all its threads:
// on a machine others keep busy it says what the work cost where the time
// on the clock also says how long it waited for a core.
double CpuMs() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& v) { return static_cast<double>(v.tv_sec) * 1e3 + v.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

struct Cost {
  double wall = 0, cpu = 0;
  bool operator<(const Cost& other) const { return wall < other.wall; }
};

// Every file decoded at 1/8 on `threads` threads, each taking the next
// file as it is free.
Cost ScaledDecodeFloor(const std::vector<fs::path>& files, int threads) {
  std::atomic<std::size_t> next{0};
  const double cpu = CpuMs();
  const auto t = Clock::now();
  std::vector<std::thread> workers;
  for (int i = 0; i < threads; ++i)
    workers.emplace_back([&] {
      std::vector<unsigned char> pixels;
      for (std::size_t k; (k = next++) < files.size();) DecodeEighth(files[k], pixels);
    });
  for (std::thread& worker : workers) worker.join();
  return {Ms(t), CpuMs() - cpu};
}

double PeakResidentMb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// A photograph's worth of detail: smooth shapes under fine grain, so that
// it compresses about as a camera's picture does.
void MakePicture(const fs::path& file, int k) {
  QImage image(4000, 3000, QImage::Format_RGB32);
  std::uint32_t x = 0x9E3779B9u ^ static_cast<std::uint32_t>(k * 7919);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int c = 0; c < image.width(); ++c) {
      x ^= x << 13;
      x ^= x >> 17;
      x ^= x << 5;
      const int grain = static_cast<int>(x & 31) - 16;
      const int r = (c * 255 / image.width() + k * 40) % 256;
      const int g = (y * 255 / image.height()) % 256;
      const int b = ((c / 50 + y / 50) % 2) * 120 + 60;
      line[c] = qRgb(std::clamp(r + grain, 0, 255), std::clamp(g + grain, 0, 255), std::clamp(b + grain, 0, 255));
    }
  }
  image.save(QString::fromStdString(file.string()), "JPG", 92);
}

void Put16(std::string& out, unsigned v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
void PutEntry(std::string& out, unsigned tag, unsigned type, std::uint32_t value) {
  Put16(out, tag);
  Put16(out, type);
  Put32(out, 1);
  if (type == 3) {
    Put16(out, value);
    Put16(out, 0);
  } else {
    Put32(out, value);
  }
}

// The picture with the EXIF block a camera writes in front of it: the
// orientation, and a thumbnail stored the way the picture itself is.
void MakeCameraPicture(const fs::path& file, int k) {
  MakePicture(file, k);
  QImage picture(QString::fromStdString(file.string()));
  const int orientation = k % 3 == 0 ? 6 : 1;
  if (orientation == 6) {
    // Stored a quarter turn back, so that turning it shows it upright.
    picture = picture.transformed(QTransform().rotate(270));
    picture.save(QString::fromStdString(file.string()), "JPG", 92);
  }
  QByteArray thumbnail;
  {
    QBuffer buffer(&thumbnail);
    buffer.open(QIODevice::WriteOnly);
    picture
        .scaled(picture.size().scaled(160, 160, Qt::KeepAspectRatio), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .save(&buffer, "JPG", 85);
  }
  std::string tiff = "II*";
  tiff += '\0';
  Put32(tiff, 8);
  Put16(tiff, 1);  // the first directory: Orientation
  PutEntry(tiff, 274, 3, static_cast<std::uint32_t>(orientation));
  Put32(tiff, 26);
  Put16(tiff, 3);  // the second: the thumbnail
  PutEntry(tiff, 259, 3, 6);
  PutEntry(tiff, 513, 4, 68);
  PutEntry(tiff, 514, 4, static_cast<std::uint32_t>(thumbnail.size()));
  Put32(tiff, 0);
  tiff.append(thumbnail.constData(), static_cast<std::size_t>(thumbnail.size()));
  const std::string segment = std::string("Exif\0\0", 6) + tiff;
  std::string bytes = ReadFile(file);
  std::string app1 = "\xFF\xE1";
  app1 += static_cast<char>(((segment.size() + 2) >> 8) & 0xFF);
  app1 += static_cast<char>((segment.size() + 2) & 0xFF);
  bytes.insert(2, app1 + segment);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// One case: its pictures made once, a fresh profile, the click timed.
int RunCase(app::Screen& screen, const fs::path& work, int pictures, bool camera) {
  const std::string kind = camera ? "camera" : "plain";
  const fs::path originals = work / (camera ? "pictures-12mp-camera" : "pictures-12mp");
  fs::create_directories(originals);
  std::vector<int> missing;
  for (int k = 1; k <= pictures; ++k)
    if (!fs::exists(originals / ("p" + std::to_string(k) + ".jpg"))) missing.push_back(k);
  if (!missing.empty()) {
    std::cout << "making " << missing.size() << " pictures in " << originals.string() << " ...\n";
    QtConcurrent::blockingMap(missing, [&](int k) {
      const fs::path file = originals / ("p" + std::to_string(k) + ".jpg");
      if (camera) {
        MakeCameraPicture(file, k);
      } else {
        MakePicture(file, k);
      }
    });
  }
  std::uintmax_t bytes = 0;
  for (int k = 1; k <= pictures; ++k) bytes += fs::file_size(originals / ("p" + std::to_string(k) + ".jpg"));

  bench::Shape shape;
  shape.messages = 1;
  shape.pictures = pictures;
  shape.picture = [&](int, int k) { return ReadFile(originals / ("p" + std::to_string(k) + ".jpg")); };
  const fs::path store = work / ("maildir-" + kind + "-" + std::to_string(pictures));
  if (!fs::exists(store / "cur")) bench::WriteMaildir(store, shape);
  const fs::path profile = work / ("profile-" + kind);
  fs::remove_all(profile);
  std::printf("%s: 1 message x %d JPEG attachments of 4000 x 3000%s, %.1f MB on average\n", kind.c_str(), pictures,
              camera ? " with EXIF thumbnails" : "", static_cast<double>(bytes) / pictures / (1024.0 * 1024.0));

  std::ostringstream transcript;
  app::SessionSetup setup;
  setup.options.store = store;
  setup.options.profile = profile;
  setup.publishDesktop = false;
  setup.screen = &screen;
  app::Session session(transcript, std::move(setup));
  session.Run("start");
  auto explorer = session.Client().App()->ActiveExplorer();
  explorer->Select(explorer->CurrentFolder()->ItemList());
  std::shared_ptr<host::CommandBarButton> button;
  for (const auto& bar : explorer->Bars()->Bars())
    if (!bar->BuiltIn())
      for (const auto& control : bar->ControlList())
        if (control->Caption() == "&Lumivane...") button = std::dynamic_pointer_cast<host::CommandBarButton>(control);
  if (!button) {
    std::cerr << "lumivane-bench-preview: the toolbar has no \"&Lumivane...\" button\n";
    return 1;
  }

  const int decodesBefore = platform::qt::PictureLoader::Instance().DecodesRun();
  const double cpu = CpuMs();
  const auto t = Clock::now();
  button->UserClick();
  const double shown = Ms(t);
  QWidget* window = screen.Views().WindowNamed("frmMain");
  if (window == nullptr) {
    std::cerr << "lumivane-bench-preview: the preview window did not open\n" << transcript.str();
    return 1;
  }
  // Thumbnails alone: every row of the folder view holds its picture (or the
  // placeholder of a picture that failed), whatever the large picture does.
  const double thumbnails = ThumbnailsIn(*window, t);
  const double thumbnailsCpu = CpuMs() - cpu;
  platform::qt::PictureRequest::WaitForAll();
  window->grab();
  const double drawn = Ms(t);
  const int decodes = platform::qt::PictureLoader::Instance().DecodesRun() - decodesBefore;
  const double peak = PeakResidentMb();

  // The floor, twice, the better kept: the machine may be busy with others.
  std::vector<fs::path> files;
  for (int k = 1; k <= pictures; ++k) files.push_back(originals / ("p" + std::to_string(k) + ".jpg"));
  const int threads = platform::qt::PictureLoader::Instance().Threads();
  const Cost floor = std::min(ScaledDecodeFloor(files, threads), ScaledDecodeFloor(files, threads));

  // For reference: one picture on one core.
  const QString one = QString::fromStdString((originals / "p1.jpg").string());
  auto r = Clock::now();
  platform::qt::DecodePicture(one, QSize(96, 96));
  const double thumbnail = Ms(r);
  r = Clock::now();
  platform::qt::DecodePicture(one, QSize());
  const double full = Ms(r);

  std::printf("%s (a) click to the window shown, first picture focused, DETAILS filled: %.0f ms\n", kind.c_str(),
              shown);
  std::printf(
      "%s (b) click to every thumbnail in its row: %.0f ms; the window drawn with them and its large "
      "picture: %.0f ms (%d threads, %d decodes by the loader)\n",
      kind.c_str(), thumbnails, drawn, threads, decodes);
  std::printf("%s floor: %d pictures decoded by libjpeg at 1/8 on %d threads: %.0f ms (%.0f ms of processor time)\n",
              kind.c_str(), pictures, threads, floor.wall, floor.cpu);
  std::printf(
      "%s (b) is %.2fx the floor; (b) less (a), the thumbnails after the window is shown, %.2fx; processor time "
      "to (b) %.0f ms, %.2fx the floor's\n",
      kind.c_str(), thumbnails / floor.wall, (thumbnails - shown) / floor.wall, thumbnailsCpu,
      thumbnailsCpu / floor.cpu);
  std::printf("%s peak resident memory: %.0f MB\n", kind.c_str(), peak);
  std::printf("%s one core: a thumbnail at 96 x 96 %.0f ms, a full decode %.0f ms\n", kind.c_str(), thumbnail, full);
  session.Run("stop");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int pictures = 30;
  fs::path work;
  std::string which = "both";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--pictures" && i + 1 < argc) {
      pictures = std::atoi(argv[++i]);
    } else if (a == "--work" && i + 1 < argc) {
      work = argv[++i];
    } else if (a == "--case" && i + 1 < argc &&
               (std::string(argv[i + 1]) == "plain" || std::string(argv[i + 1]) == "camera" ||
                std::string(argv[i + 1]) == "both")) {
      which = argv[++i];
    } else {
      std::cerr << "usage: lumivane-bench-preview [--pictures N] [--work DIR] [--case plain|camera|both]\n";
      return 2;
    }
  }
  if (pictures < 1) pictures = 1;
  if (work.empty()) work = fs::temp_directory_path() / "lumivane-bench-preview";
  work = fs::absolute(work);
  if (which == "both") {
    for (const char* kind : {"plain", "camera"}) {
      std::fflush(stdout);
      const std::optional<std::string> out = bench::RunSelf(
          {"lumivane-bench-preview", "--pictures", std::to_string(pictures), "--work", work.string(), "--case", kind});
      if (!out) {
        std::cerr << "lumivane-bench-preview: the " << kind << " case failed\n";
        return 1;
      }
      std::cout << *out << std::flush;
    }
    return 0;
  }
  app::Screen screen(false);
  return RunCase(screen, work, pictures, which == "camera");
}
