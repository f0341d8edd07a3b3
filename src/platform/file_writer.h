#pragma once
// The one writer of every file the program writes: saved attachments, the
// export report, the registry hives, the messages of the mail store,
// snapshots, the scripting object's text files.
//
// Another program may write into every folder we write to. So a folder is
// opened once, never through a link of that name, and everything below it
// is reached relative to that descriptor, never by its path again: a folder
// swapped for a link after it was opened changes nothing. New content is
// made where nothing planted can be followed or reused: a nameless file
// (O_TMPFILE) that gets its name with linkat once it is whole, or, where the
// file system has no nameless files, a file of an unpredictable name made
// with O_EXCL|O_NOFOLLOW. So a final name never holds half a file, and a
// link at a final name is replaced as the link itself, never written
// through. A new name costs: create, the writes, link, close.
//
// Durability (durability.h): content that replaces a file, or that is the
// only copy of its data, is synced before it takes its name and its folder
// after; a copy is neither, until SyncCopies.
//
//   const platform::Folder folder = platform::Folder::Open("/home/a/Pictures");
//   platform::WriteFile(folder, "beach.jpg", bytes, {.durability = platform::Durability::Copy});

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/durability.h"
#include "platform/unique_fd.h"
#include "platform/write_faults.h"

namespace platform {

// Why a write failed: the step and the system's reason (an errno).
class WriteError : public std::exception {
 public:
  enum class Step { OpenFolder, MakeFolder, Create, Write, Sync, Place, Remove };
  WriteError(Step step, int error, std::filesystem::path where);

  Step Failed() const { return step_; }
  int Errno() const { return error_; }
  // The folder or file the step was about.
  const std::filesystem::path& Where() const { return where_; }
  // "Could not create a file in '/a/b': No space left on device"
  const char* what() const noexcept override { return text_.c_str(); }
  // What the step did, as a sentence says it: "create a file in".
  static const char* Action(Step step);
  // The folder named was a link, and nothing was done through it (ELOOP).
  bool ThroughLink() const;
  // The medium takes nothing more: it is full (ENOSPC, EDQUOT) or read-only (EROFS).
  bool MediumRefuses() const;

 private:
  Step step_;
  int error_;
  std::filesystem::path where_;
  std::string text_;
};

// The number the original runtime gave a failed file call with this errno:
// 76 path not found (or `not_found` where a file was looked for), 70
// permission denied, 61 disk full, 58 file already exists, else 75.
long RuntimeErrorNumber(int error, long not_found = 76);

enum class EntryKind { None, File, Folder, Link, Other };

// One entry of a folder, as it is (a link is a link).
struct EntryInfo {
  EntryKind kind = EntryKind::None;
  std::int64_t size = -1;
  // Enough to tell that the entry is another, or changed, since it was seen.
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t changed_ns = 0;
  bool read_only = false;         // the owner may not write it
  std::uint32_t owner = 0;        // user id
  std::uint32_t permissions = 0;  // the mode's permission bits
  bool operator==(const EntryInfo&) const = default;
};

// A folder opened once. Move-only; the descriptor closes with it.
class Folder {
 public:
  Folder() = default;

  // Whether the folder a path names may be a link to it. A folder that a
  // person or a setting names (the quick-save folder, an export's target,
  // the registry's folder) may be: the path is theirs, it is followed once,
  // and the descriptor holds the folder from then on. One that is an entry
  // of a folder others write into (a store's cur/ and tmp/) may not.
  enum class Named { Folder, FolderOrLink };

  // The folder at `path`: a link there is refused (ELOOP) unless allowed;
  // the folders above it are the path's own.
  static Folder Open(const std::filesystem::path& path, Named named = Named::Folder);
  // The same, making the levels of `path` that are missing, each made and
  // opened under the one above it, never through a link.
  static Folder Make(const std::filesystem::path& path, Named named = Named::Folder);
  // The folder `name` right inside this one, made (with `mode`, less the
  // umask) when `make` and missing; a link there is refused (ELOOP), as a
  // file is (ENOTDIR).
  Folder Sub(std::string_view name, bool make, mode_t mode = 0777) const;
  // A folder made now as `name` right inside this one: EEXIST when anything
  // has that name.
  Folder NewSub(std::string_view name, mode_t mode = 0777) const;
  // Renames the entry `from` of this folder to `to`, never over anything
  // (EEXIST).
  void Rename(std::string_view from, std::string_view to) const;

  explicit operator bool() const { return static_cast<bool>(fd_); }
  int Descriptor() const { return fd_.Get(); }
  // The path it was opened by: for messages and the durability notes only.
  const std::filesystem::path& Path() const { return path_; }

  // The entry `name` as it is now, links not followed; nothing when there
  // is none (or it cannot be examined).
  std::optional<EntryInfo> Entry(std::string_view name) const;
  // The folder itself.
  std::optional<EntryInfo> Itself() const;
  // The name of an entry that matches `name` without regard to case, as it
  // is spelled on disk: `name` itself when it exists, else the first match
  // in case-insensitive order; "" when there is none.
  std::string Find(std::string_view name) const;
  // Removes the file (or link) `name`.
  void Remove(std::string_view name) const;
  // Two regular files of this folder hold the same bytes (links are not
  // followed); false when either cannot be read.
  bool SameContent(std::string_view a, std::string_view b) const;
  // The folder has been removed (what is still open of it takes nothing new).
  bool Removed() const;

 private:
  Folder(UniqueFd fd, std::filesystem::path path) : fd_(std::move(fd)), path_(std::move(path)) {}
  // The folder above the last level of `path`, made as needed; the levels
  // that exist are the path's own, links and all.
  static Folder Above(const std::filesystem::path& path);
  UniqueFd fd_;
  std::filesystem::path path_;
};

// What a write does with a file (or a link, or anything but a folder)
// already at its name.
enum class Existing { Replace, Refuse };
// A new file gets the mode any program's new file gets (0666 less the umask)
// or stays private (0600); a replaced file keeps its own.
enum class NewFileMode { Shared, Private };

struct WriteOptions {
  Durability durability = Durability::Synced;
  Existing existing = Existing::Replace;
  NewFileMode mode = NewFileMode::Shared;
  // Where a temporary name goes, when one is needed (same file system as the
  // target, such as a Maildir's tmp/); the target's own folder by default.
  const Folder* temp_folder = nullptr;
  const WriteFaults* faults = nullptr;
};

// Content on its way to `name` in `folder`: nameless (or under a temporary
// name) until Commit puts it in place. Whatever is not committed leaves
// nothing behind. The folders must outlive it.
//
// Commit refuses (the target untouched): a folder at the name (EISDIR); a
// file the owner may not write (EACCES), whoever runs the program; any entry
// at all with Existing::Refuse (EEXIST).
class NewFile {
 public:
  NewFile(const Folder& folder, std::string name, const WriteOptions& options = {});
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int Descriptor() const { return fd_.Get(); }
  void Write(std::string_view bytes);
  // The name to take after all (a name looked up again just before Commit).
  void SetName(std::string name) { name_ = std::move(name); }
  void Commit();

 private:
  void Abandon() noexcept;
  // Gives nameless content a temporary name, for a rename over the target.
  void LinkUnderTemporaryName();
  std::optional<struct stat> Holder();
  mode_t ModeToReplace(const struct stat& holder);
  mode_t NewMode() const;
  void SetMode(mode_t mode);
  bool PlaceNew();
  void Replace();
  mode_t CreatedMode() const;
  [[noreturn]] void Fail(WriteError::Step step, int error, bool about_target = true);

  const Folder& folder_;
  const Folder& temp_folder_;
  std::string name_;
  WriteOptions options_;
  UniqueFd fd_;
  bool nameless_ = false;  // O_TMPFILE
  std::string temp_name_;  // the temporary name while it has one
  bool committed_ = false;
};

// Writes the content `produce` writes to the descriptor it is given as
// `name` in `folder`. Whatever `produce` raises leaves nothing behind and
// goes on to the caller.
void WriteFile(const Folder& folder, std::string_view name, const std::function<void(int fd)>& produce,
               const WriteOptions& options = {});
void WriteFile(const Folder& folder, std::string_view name, std::string_view bytes, const WriteOptions& options = {});
// Writes all of `bytes` to `fd`; WriteError (Write, about `what`) when it cannot.
void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& what);

// The temporary names of our writes: ".lumivane-<pid>-<n>-<r>.tmp", and
// ".~lumivane.<pid>.<n>.tmp" of older runs.
bool IsOurTemporaryName(std::string_view name);
// Removes the regular files of `dir` with our temporary names, owned by this
// user, last changed more than `age_seconds` ago: what a write that was killed left.
// Best effort; answers how many went.
std::size_t RemoveStaleTemporaryFiles(const Folder& dir, long long age_seconds);
std::size_t RemoveStaleTemporaryFiles(const std::filesystem::path& dir, long long age_seconds);
// The same with the age that marks a temporary file as abandoned, once per
// folder and run: the writer calls it before a folder is first written.
void SweepBeforeWriting(const Folder& dir);

}  // namespace platform
