// Replays the fuzz targets' corpora (tests/data/fuzz/<target>/) through the
// same entry points, so that every input once found interesting stays sound.

#include <gtest/gtest.h>

#include "fuzz/entries.h"
#include "fuzz/replay.h"

namespace {

TEST(FuzzCorpus, PictureHeader) { fuzz::Replay("picture_header", fuzz::PictureHeader); }
TEST(FuzzCorpus, PictureExif) { fuzz::Replay("picture_exif", fuzz::PictureExif); }

}  // namespace
