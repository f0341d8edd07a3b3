// The one file writer: what reaches the disk and in which order, what it
// refuses, and that nothing planted in a folder it writes to is followed:
// not a link at the final name, not a folder swapped for a link after it was
// opened. Every case runs with nameless files and as on a file system
// without them.

#include "platform/file_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "runtime/error.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::Existing;
using platform::Folder;
using platform::WriteError;
using platform::WriteFaults;
using platform::WriteOptions;
using Strings = std::vector<std::string>;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Every name in the folder, sorted: nothing left behind shows here.
Strings Names(const fs::path& dir) {
  Strings out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

mode_t ModeOf(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 07777;
}

mode_t Umask() {
  const mode_t mask = ::umask(022);
  ::umask(mask);
  return mask;
}

// The error a write raised, as step and errno; none: {-1, 0}.
std::pair<int, int> FailureOf(const std::function<void()>& write) {
  try {
    write();
  } catch (const WriteError& e) {
    return {static_cast<int>(e.Failed()), e.Errno()};
  }
  return {-1, 0};
}

class FileWriter : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { faults.WithoutNamelessFiles(GetParam()); }

  WriteOptions Options(platform::Durability durability = platform::Durability::Synced,
                       Existing existing = Existing::Replace) {
    WriteOptions options;
    options.durability = durability;
    options.existing = existing;
    options.faults = &faults;
    return options;
  }

  testsupport::TempDir tmp;
  fs::path dir = tmp.MakeDir("folder");
  WriteFaults faults;
};

INSTANTIATE_TEST_SUITE_P(, FileWriter, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "NamedTemporaries" : "NamelessFiles"; });

// Content that replaces a file, or is the only copy of its data, reaches the
// disk before its name does, and the name reaches it with its folder; a copy
// is neither synced nor waits for it.
TEST_P(FileWriter, DataIsSyncedBeforeTheNameAndTheFolderAfterIt) {
  struct Row {
    const char* name;
    platform::Durability durability;
    bool existing;
    Strings done;
  } rows[] = {
      {"a new file", platform::Durability::Synced, false, {"sync data", "link", "sync folder"}},
      {"a replaced file", platform::Durability::Synced, true, {"sync data", "replace", "sync folder"}},
      {"a new copy", platform::Durability::Copy, false, {"link"}},
      {"a replaced copy", platform::Durability::Copy, true, {"replace"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(dir / "a.txt");
    if (row.existing) Put(dir / "a.txt", "older and longer");
    faults.ClearDone();
    platform::WriteFile(Folder::Open(dir), "a.txt", "new", Options(row.durability));
    EXPECT_EQ(faults.Done(), row.done);
    EXPECT_EQ(Read(dir / "a.txt"), "new");
    EXPECT_EQ(Names(dir), Strings{"a.txt"});
  }
  platform::SyncCopies();
}

TEST_P(FileWriter, AFailedStepLeavesTheTargetAndNothingElse) {
  const platform::WriteStep steps[] = {platform::WriteStep::CreateTemp, platform::WriteStep::Write,
                                       platform::WriteStep::Sync, platform::WriteStep::Rename};
  for (bool existing : {false, true}) {
    for (auto step : steps) {
      SCOPED_TRACE(std::to_string(existing) + " step " + std::to_string(static_cast<int>(step)));
      fs::remove(dir / "a.txt");
      if (existing) Put(dir / "a.txt", "old");
      faults.FailAt(step, 61, "Disk full");
      try {
        platform::WriteFile(Folder::Open(dir), "a.txt", "new", Options());
        ADD_FAILURE() << "no failure";
      } catch (const runtime::Error& e) {
        EXPECT_EQ(e.Number(), 61);
      }
      EXPECT_EQ(Names(dir), existing ? Strings{"a.txt"} : Strings{});
      EXPECT_EQ(Read(dir / "a.txt"), existing ? "old" : "");
      faults.Clear();
    }
  }
  // Whatever the content's producer raises leaves nothing either.
  fs::remove(dir / "a.txt");
  EXPECT_THROW(platform::WriteFile(
                   Folder::Open(dir), "b.txt",
                   [](int fd) {
                     platform::WriteAll(fd, "half", "b.txt");
                     runtime::Raise(57);
                   },
                   Options()),
               runtime::Error);
  EXPECT_EQ(Names(dir), Strings{});
}

TEST_P(FileWriter, RefusalsLeaveTheTargetAsItWas) {
  const auto place = static_cast<int>(WriteError::Step::Place);
  struct Row {
    const char* name;
    std::function<void()> arrange;
    std::string target;
    Existing existing;
    std::pair<int, int> want;
  } rows[] = {
      {"a folder of that name", [&] { fs::create_directory(dir / "sub"); }, "sub", Existing::Replace, {place, EISDIR}},
      // Whoever runs the program, root included.
      {"a read-only file",
       [&] {
         Put(dir / "ro.txt", "keep");
         fs::permissions(dir / "ro.txt", fs::perms::owner_read);
       },
       "ro.txt",
       Existing::Replace,
       {place, EACCES}},
      {"any file, when nothing may be replaced",
       [&] { Put(dir / "taken.txt", "keep"); },
       "taken.txt",
       Existing::Refuse,
       {place, EEXIST}},
      {"a name that walks out of the folder",
       [] {},
       "../out.txt",
       Existing::Replace,
       {static_cast<int>(WriteError::Step::Create), EINVAL}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.arrange();
    const Strings before = Names(dir);
    EXPECT_EQ(FailureOf([&] {
                platform::WriteFile(Folder::Open(dir), row.target, "new",
                                    Options(platform::Durability::Synced, row.existing));
              }),
              row.want);
    EXPECT_EQ(Names(dir), before);
  }
  EXPECT_EQ(Read(dir / "ro.txt"), "keep");
  EXPECT_EQ(Read(dir / "taken.txt"), "keep");
  EXPECT_FALSE(fs::exists(tmp.path() + "/out.txt"));
}

// A link that another program put where the file goes, or that took the
// place of the folder after it was opened: nothing is written through it.
TEST_P(FileWriter, NothingPlantedIsFollowed) {
  const fs::path outside = tmp.MakeDir("outside");
  Put(outside / "victim.txt", "keep me");

  // At the final name: the link itself is replaced, or the write refused.
  fs::create_symlink(outside / "victim.txt", dir / "photo.jpg");
  EXPECT_EQ(FailureOf([&] {
              platform::WriteFile(Folder::Open(dir), "photo.jpg", "new",
                                  Options(platform::Durability::Copy, Existing::Refuse));
            }),
            (std::pair<int, int>{static_cast<int>(WriteError::Step::Place), EEXIST}));
  EXPECT_TRUE(fs::is_symlink(dir / "photo.jpg"));
  platform::WriteFile(Folder::Open(dir), "photo.jpg", "new", Options(platform::Durability::Copy));
  EXPECT_FALSE(fs::is_symlink(dir / "photo.jpg"));
  EXPECT_EQ(Read(dir / "photo.jpg"), "new");

  // The folder, swapped for a link once it is open: the write goes where it
  // was opened.
  const Folder folder = Folder::Open(dir);
  fs::rename(dir, tmp.path() + "/moved");
  fs::create_directory_symlink(outside, dir);
  platform::WriteFile(folder, "late.jpg", "late", Options());
  EXPECT_EQ(Read(tmp.path() + "/moved/late.jpg"), "late");

  // A folder that is a link when it is opened: refused, unless a person
  // named it so; a link where a folder is to be made or opened, always.
  EXPECT_EQ(FailureOf([&] { Folder::Open(dir); }),
            (std::pair<int, int>{static_cast<int>(WriteError::Step::OpenFolder), ELOOP}));
  EXPECT_EQ(Folder::Open(dir, Folder::Named::FolderOrLink).Entry("victim.txt")->kind, platform::EntryKind::File);
  fs::create_directory_symlink(outside, tmp.path() + "/moved/sub");
  const Folder moved = Folder::Open(tmp.path() + "/moved");
  for (bool make : {false, true}) {
    SCOPED_TRACE(make);
    EXPECT_EQ(FailureOf([&] { moved.Sub("sub", make); }),
              (std::pair<int, int>{static_cast<int>(WriteError::Step::OpenFolder), ELOOP}));
  }
  EXPECT_EQ(FailureOf([&] { Folder::Make(tmp.path() + "/moved/sub"); }),
            (std::pair<int, int>{static_cast<int>(WriteError::Step::OpenFolder), ELOOP}));
  EXPECT_EQ(Names(outside), Strings{"victim.txt"});
  EXPECT_EQ(Read(outside / "victim.txt"), "keep me");
}

TEST_P(FileWriter, NewFilesGetTheModeOfAnyNewFileAndReplacedOnesKeepTheirs) {
  platform::WriteFile(Folder::Open(dir), "shared.txt", "x", Options());
  EXPECT_EQ(ModeOf(dir / "shared.txt"), 0666 & ~Umask());
  WriteOptions options = Options();
  options.mode = platform::NewFileMode::Private;
  platform::WriteFile(Folder::Open(dir), "private.txt", "x", options);
  EXPECT_EQ(ModeOf(dir / "private.txt"), 0600u);
  fs::permissions(dir / "shared.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  for (auto durability : {platform::Durability::Synced, platform::Durability::Copy}) {
    platform::WriteFile(Folder::Open(dir), "shared.txt", "y", Options(durability));
    EXPECT_EQ(ModeOf(dir / "shared.txt"), 0640u);
  }
  platform::SyncCopies();
}

TEST_P(FileWriter, FoldersAreMadeLevelByLevelAndNamesFoundInAnyCase) {
  const Folder made = Folder::Make(dir / "a" / "b" / "c");
  platform::WriteFile(made, "x.txt", "x", Options());
  EXPECT_EQ(Read(dir / "a/b/c/x.txt"), "x");
  EXPECT_EQ(Folder::Make(dir / "a" / "b").Find("C"), "c");
  const Folder folder = Folder::Open(dir / "a/b/c");
  EXPECT_EQ(folder.Find("X.TXT"), "x.txt");
  EXPECT_EQ(folder.Find("y.txt"), "");
  EXPECT_EQ(FailureOf([&] { folder.NewSub("x.txt"); }),
            (std::pair<int, int>{static_cast<int>(WriteError::Step::MakeFolder), EEXIST}));
}

// What a write that was killed left is cleared: our own temporary files,
// old ones; never a name that only looks like ours, never another user's
// file, never a link or a folder of such a name, never a fresh one (a write
// still going on).
TEST(FileWriterCleanUp, TheSweepTakesOnlyOurOwnOldTemporaryFiles) {
  testsupport::TempDir tmp;
  const fs::path dir = tmp.MakeDir("folder");
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(2);
  struct Row {
    std::string name;
    std::function<void(const fs::path&)> make;
    bool aged;
    bool removed;
  };
  const auto file = [](const fs::path& p) { Put(p, "x"); };
  const Row rows[] = {
      {".lumivane-12-3-456789.tmp", file, true, true},
      {".~lumivane.12.3.tmp", file, true, true},  // an older run's name
      {".lumivane-12-3-456790.tmp", file, false, false},
      {".lumivane-12-3-abc.tmp", file, true, false},
      {".lumivane-12-3-4.tmp.bak", file, true, false},
      {"lumivane-12-3-4.tmp", file, true, false},
      {".lumivane-.tmp.jpg", file, true, false},
      {".lumivane-12-3-5.tmp", [](const fs::path& p) { fs::create_directory(p); }, true, false},
      {".lumivane-12-3-6.tmp", [&](const fs::path& p) { fs::create_symlink(tmp.path() + "/none", p); }, true, false},
  };
  for (const auto& row : rows) {
    row.make(dir / row.name);
    if (row.aged && !fs::is_symlink(dir / row.name)) fs::last_write_time(dir / row.name, old);
  }
  // Another user's, when this test may give a file away.
  const fs::path theirs = dir / ".lumivane-99-1-2.tmp";
  Put(theirs, "x");
  fs::last_write_time(theirs, old);
  const bool given = ::chown(theirs.c_str(), ::geteuid() + 1, static_cast<gid_t>(-1)) == 0;

  EXPECT_EQ(platform::RemoveStaleTemporaryFiles(dir, 60LL * 60), given ? 2u : 3u);
  for (const auto& row : rows) EXPECT_EQ(fs::exists(fs::symlink_status(dir / row.name)), !row.removed) << row.name;
  EXPECT_EQ(fs::exists(theirs), given);
}

}  // namespace
