// The picture loader: what a closed window had queued is neither decoded nor
// delivered, and a picture for the screen goes before the thumbnails. The
// workers are held and let go job by job, so no test depends on timing.
#include "platform/qt/picture_loader.h"

#include <cerrno>

#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/thread_start.h"

namespace {

namespace pq = platform::qt;

class PictureLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    loader.WaitForAll();
    loader.Pause(true);
  }
  void TearDown() override {
    loader.Pause(false);
    loader.WaitForAll();
  }

  // A small photo of its own for each name: the workers run libjpeg.
  QString Picture(const std::string& name) {
    const QString path = folder_.filePath(QString::fromStdString(name) + ".jpg");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    EXPECT_TRUE(image.save(path));
    return path;
  }
  // Asks `owner` for 30 thumbnails, noting each that arrives in `arrived`.
  void AskThumbnails(pq::PictureOwner& owner, std::vector<std::string>& arrived) {
    for (int i = 0; i < 30; ++i) {
      const std::string name = "thumbnail" + std::to_string(i);
      owner.Ask(Picture(name), QSize(16, 16), pq::PicturePriority::Thumbnail,
                [&arrived, name](const QImage& image) { arrived.push_back(image.isNull() ? "null" : name); });
    }
  }
  // Lets the workers go until nothing is queued, and delivers.
  void RunAll() {
    loader.Pause(false);
    loader.WaitForAll();
    QCoreApplication::sendPostedEvents();
  }

  pq::PictureLoader& loader = pq::PictureLoader::Instance();

 private:
  QTemporaryDir folder_;
};

// Workers that cannot start (a limit on memory) ended the program through a
// thread left joinable; now the loader goes on with those that started, or
// decodes on the asking thread.
TEST(PictureLoaderStart, WorkersThatCannotStartAreReportedAndThePicturesStillArrive) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath("shown.png");
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::darkGreen);
  ASSERT_TRUE(picture.save(path));
  struct Row {
    const char* name;
    int starting;  // workers that may start
    int threads;
  };
  const int all = pq::PictureLoader::Instance().Threads();
  const Row rows[] = {{"none starts", 0, 0}, {"one starts", 1, 1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    int started = 0;
    platform::SetThreadStartHook([&](std::string_view) { return started++ < row.starting ? 0 : EAGAIN; });
    testing::internal::CaptureStderr();
    pq::PictureLoader::Restart();
    pq::PictureLoader& loader = pq::PictureLoader::Instance();
    const std::string said = testing::internal::GetCapturedStderr();
    platform::SetThreadStartHook(nullptr);
    EXPECT_EQ(loader.Threads(), row.threads);
    EXPECT_NE(said.find("lumivane-host: cannot start a picture loader worker: Resource temporarily unavailable"),
              std::string::npos)
        << said;
    QSize arrived;
    {
      pq::PictureOwner owner;
      owner.Ask(path, QSize(20, 20), pq::PicturePriority::Screen, [&](const QImage& image) { arrived = image.size(); });
      loader.WaitForAll();
      QCoreApplication::sendPostedEvents();
    }
    EXPECT_EQ(arrived, QSize(20, 15));
  }
  pq::PictureLoader::Restart();
  EXPECT_EQ(pq::PictureLoader::Instance().Threads(), all);
}

TEST_F(PictureLoaderTest, AClosedWindowGetsNothingAndItsQueuedDecodesAreDropped) {
  std::vector<std::string> closed, open;
  auto window = std::make_unique<QWidget>();
  // The view outlives its widget, as a form's control views may.
  pq::PictureRequest large(window.get());
  auto thumbnails = std::make_unique<pq::PictureOwner>();
  pq::PictureOwner other;
  large.Request(Picture("large"), QSize(), [&closed](const QImage&) { closed.push_back("large"); });
  AskThumbnails(*thumbnails, closed);
  other.Ask(Picture("other"), QSize(), pq::PicturePriority::Thumbnail,
            [&open](const QImage& image) { open.push_back(image.isNull() ? "null" : "other"); });

  window.reset();
  thumbnails.reset();
  const int before = loader.DecodesRun();
  RunAll();
  EXPECT_EQ(loader.DecodesRun() - before, 1);
  EXPECT_EQ(closed, std::vector<std::string>());
  EXPECT_EQ(open, std::vector<std::string>{"other"});
}

TEST_F(PictureLoaderTest, AReplacedListingIsNotDecodedAndTheNewOneArrives) {
  std::vector<std::string> arrived;
  pq::PictureOwner listing;
  AskThumbnails(listing, arrived);
  // One arrives before the listing is replaced.
  loader.Release(1);
  loader.WaitForAll();
  listing.Cancel();
  listing.Ask(Picture("new"), QSize(16, 16), pq::PicturePriority::Thumbnail,
              [&arrived](const QImage&) { arrived.push_back("new"); });
  const int before = loader.DecodesRun();
  RunAll();
  EXPECT_EQ(loader.DecodesRun() - before, 1);
  EXPECT_EQ(arrived, (std::vector<std::string>{"thumbnail0", "new"}));
}

TEST_F(PictureLoaderTest, AScreenPictureAskedAfterThirtyThumbnailsArrivesBeforeThem) {
  std::vector<std::string> arrived;
  pq::PictureOwner thumbnails;
  AskThumbnails(thumbnails, arrived);
  QWidget slide;
  pq::PictureRequest screen(&slide);
  screen.Request(Picture("screen"), QSize(200, 100),
                 [&arrived](const QImage& image) { arrived.push_back(image.isNull() ? "null" : "screen"); });

  // The first job a worker takes is the screen's.
  loader.Release(1);
  loader.WaitForAll();
  EXPECT_EQ(arrived, std::vector<std::string>{"screen"});
  RunAll();
  EXPECT_EQ(arrived.size(), 31u);
  EXPECT_EQ(std::count(arrived.begin(), arrived.end(), "screen"), 1);
}

}  // namespace
