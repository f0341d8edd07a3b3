// The one writer of every file the program writes: relative to a folder
// descriptor, never through a planted link, never half-written.
#include "platform/file_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/fso/folder_index.h"
#include "platform/fso/resolve.h"
#include "platform/unique_dir.h"
#include "runtime/error.h"
#include "runtime/text.h"

namespace platform {

namespace fs = std::filesystem;

void WriteFaults::Check(WriteStep step) const {
  if (step_ && *step_ == step) runtime::Raise(number_, description_);
}

// ---------------------------------------------------------------- errors

const char* WriteError::Action(Step step) {
  switch (step) {
    case Step::OpenFolder: return "open the folder";
    case Step::MakeFolder: return "make the folder";
    case Step::Create: return "create a file in";
    case Step::Write:
    case Step::Sync: return "write";
    case Step::Place: return "save";
    case Step::Remove: return "remove";
  }
  return "write";
}

WriteError::WriteError(Step step, int error, fs::path where) : step_(step), error_(error), where_(std::move(where)) {
  // A folder that is a link is the case a person needs told in words.
  if (step == Step::OpenFolder && error == ELOOP)
    text_ = "'" + where_.string() + "' is a symbolic link; nothing is written through it";
  else
    text_ = std::string("Could not ") + Action(step) + " '" + where_.string() + "': " + std::strerror(error);
}

bool WriteError::ThroughLink() const { return error_ == ELOOP; }

bool WriteError::MediumRefuses() const { return error_ == ENOSPC || error_ == EDQUOT || error_ == EROFS; }

long RuntimeErrorNumber(int error, long not_found) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return not_found;
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ENOTEMPTY:
    case EISDIR: return runtime::err::kPermissionDenied;
    case EEXIST: return runtime::err::kFileAlreadyExists;
    case ENOSPC:
    case EDQUOT: return 61;  // Disk full
    default: return runtime::err::kPathFileAccessError;
  }
}

namespace {

// A name of one entry right inside a folder: nothing that walks elsewhere.
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

fs::path Below(const fs::path& folder, std::string_view name) { return folder / fs::path(std::string(name)); }

// Trailing separators would make the last name followed whatever it is.
fs::path WithoutTrailingSeparators(const fs::path& path) {
  std::string s = path.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? fs::path(".") : fs::path(s);
}

EntryInfo InfoOf(const struct stat& st) {
  EntryInfo info;
  info.kind = S_ISREG(st.st_mode)   ? EntryKind::File
              : S_ISDIR(st.st_mode) ? EntryKind::Folder
              : S_ISLNK(st.st_mode) ? EntryKind::Link
                                    : EntryKind::Other;
  info.size = static_cast<std::int64_t>(st.st_size);
  info.device = static_cast<std::uint64_t>(st.st_dev);
  info.inode = static_cast<std::uint64_t>(st.st_ino);
  info.changed_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  info.read_only = (st.st_mode & S_IWUSR) == 0;
  info.owner = static_cast<std::uint32_t>(st.st_uid);
  info.permissions = static_cast<std::uint32_t>(st.st_mode & 07777);
  return info;
}

// A nameless file is given its name through /proc; without /proc (a bare
// chroot) every new file gets a temporary name instead.
bool NamelessFilesWork() {
  static const bool work = ::access("/proc/self/fd", X_OK) == 0;
  return work;
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// A name no other writer picks and nobody can guess: the process, a counter
// and 64 random bits.
std::string TempName() {
  static std::atomic<unsigned> counter{0};
  std::uint64_t random = 0;
  if (::getrandom(&random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
    thread_local std::mt19937_64 fallback{std::random_device{}()};
    random = fallback();
  }
  return ".lumivane-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(random) +
         ".tmp";
}

// 0666 less the process's umask. Reading the mask without setting it: /proc
// has it; umask() sets it, so it is put back at once.
mode_t ModeForNewFile() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("Umask:", 0) == 0) return 0666 & ~static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  }
  const mode_t mask = ::umask(077);
  ::umask(mask);
  return 0666 & ~mask;
}

// A listing of the folder through its descriptor (a fresh one: a listing
// moves the offset of the descriptor it reads).
template <class Each>
bool ForEachEntry(int folder_fd, Each each) {
  UniqueFd fd(::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return false;
  const UniqueDir dir(::fdopendir(fd.Get()));
  if (!dir) return false;
  fd.Release();  // the stream owns it now
  errno = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") each(name);
  }
  return errno == 0;
}

int OpenFlags(Folder::Named named) {
  return O_RDONLY | O_DIRECTORY | O_CLOEXEC | (named == Folder::Named::Folder ? O_NOFOLLOW : 0);
}

// Why a folder could not be opened without following `name` in `dir`: a
// link there says "not a folder" as a file does; it is told apart.
int OpenFailure(int dir, const char* name) {
  const int error = errno;
  struct stat st {};
  if (error == ENOTDIR && ::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) return ELOOP;
  return error;
}

// Names that a missing level can be made under.
bool MakeableName(const fs::path& path) {
  const fs::path name = path.filename();
  return !name.empty() && name != "." && name != "..";
}

}  // namespace

// ---------------------------------------------------------------- Folder

Folder Folder::Open(const fs::path& path, Named named) {
  const fs::path at = WithoutTrailingSeparators(path);
  UniqueFd fd(::open(at.c_str(), OpenFlags(named)));
  if (!fd) throw WriteError(WriteError::Step::OpenFolder, OpenFailure(AT_FDCWD, at.c_str()), at);
  return Folder(std::move(fd), at);
}

Folder Folder::Make(const fs::path& path, Named named) {
  const fs::path at = WithoutTrailingSeparators(path);
  UniqueFd fd(::open(at.c_str(), OpenFlags(named)));
  if (fd) return Folder(std::move(fd), at);
  const int error = OpenFailure(AT_FDCWD, at.c_str());
  if (error != ENOENT || !MakeableName(at)) throw WriteError(WriteError::Step::OpenFolder, error, at);
  return Above(at).Sub(at.filename().string(), true);
}

Folder Folder::Above(const fs::path& path) {
  const fs::path up = path.has_parent_path() ? path.parent_path() : fs::path(".");
  UniqueFd fd(::open(up.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) return Folder(std::move(fd), up);
  if (errno != ENOENT || !MakeableName(up)) throw WriteError(WriteError::Step::OpenFolder, errno, up);
  return Above(up).Sub(up.filename().string(), true);
}

Folder Folder::Sub(std::string_view name, bool make, mode_t mode) const {
  const fs::path where = Below(path_, name);
  if (!PlainName(name)) throw WriteError(WriteError::Step::OpenFolder, EINVAL, where);
  const std::string plain(name);
  if (make && ::mkdirat(fd_.Get(), plain.c_str(), mode) != 0 && errno != EEXIST)
    throw WriteError(WriteError::Step::MakeFolder, errno, where);
  UniqueFd fd(::openat(fd_.Get(), plain.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) throw WriteError(WriteError::Step::OpenFolder, OpenFailure(fd_.Get(), plain.c_str()), where);
  return Folder(std::move(fd), where);
}

Folder Folder::NewSub(std::string_view name, mode_t mode) const {
  const fs::path where = Below(path_, name);
  if (!PlainName(name)) throw WriteError(WriteError::Step::MakeFolder, EINVAL, where);
  if (::mkdirat(fd_.Get(), std::string(name).c_str(), mode) != 0)
    throw WriteError(WriteError::Step::MakeFolder, errno, where);
  return Sub(name, false);
}

void Folder::Rename(std::string_view from, std::string_view to) const {
  const fs::path where = Below(path_, to);
  if (!PlainName(from) || !PlainName(to)) throw WriteError(WriteError::Step::Place, EINVAL, where);
  const std::string a(from), b(to);
  if (::renameat2(fd_.Get(), a.c_str(), fd_.Get(), b.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno != EINVAL && errno != ENOSYS) throw WriteError(WriteError::Step::Place, errno, where);
  // A file system that cannot rename without replacing: a file is linked
  // and unlinked; a folder is renamed, which replaces only an empty one.
  if (::linkat(fd_.Get(), a.c_str(), fd_.Get(), b.c_str(), 0) == 0) {
    ::unlinkat(fd_.Get(), a.c_str(), 0);
    return;
  }
  if (errno != EPERM || ::renameat(fd_.Get(), a.c_str(), fd_.Get(), b.c_str()) != 0)
    throw WriteError(WriteError::Step::Place, errno, where);
}

std::optional<EntryInfo> Folder::Entry(std::string_view name) const {
  if (!PlainName(name)) return std::nullopt;
  struct stat st {};
  if (::fstatat(fd_.Get(), std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return InfoOf(st);
}

std::optional<EntryInfo> Folder::Itself() const {
  struct stat st {};
  if (::fstat(fd_.Get(), &st) != 0) return std::nullopt;
  return InfoOf(st);
}

std::string Folder::Find(std::string_view name) const {
  if (!PlainName(name)) return {};
  if (Entry(name)) return std::string(name);
  if (std::optional<std::string> indexed = fso::IndexedCaseBlindMatch(fd_.Get(), name)) return *indexed;
  std::string best;
  ForEachEntry(fd_.Get(), [&](std::string_view entry) {
    if (runtime::TextEqual(entry, name) && (best.empty() || fso::CaseBlindLess(entry, best))) best = entry;
  });
  return best;
}

void Folder::Remove(std::string_view name) const {
  const fs::path where = Below(path_, name);
  if (!PlainName(name)) throw WriteError(WriteError::Step::Remove, EINVAL, where);
  if (::unlinkat(fd_.Get(), std::string(name).c_str(), 0) != 0)
    throw WriteError(WriteError::Step::Remove, errno, where);
}

bool Folder::SameContent(std::string_view a, std::string_view b) const {
  if (!PlainName(a) || !PlainName(b)) return false;
  const auto open = [&](std::string_view name) {
    return UniqueFd(::openat(fd_.Get(), std::string(name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  };
  const UniqueFd x = open(a);
  const UniqueFd y = open(b);
  struct stat sx {};
  struct stat sy {};
  if (!x || !y || ::fstat(x.Get(), &sx) != 0 || ::fstat(y.Get(), &sy) != 0) return false;
  if (!S_ISREG(sx.st_mode) || !S_ISREG(sy.st_mode) || sx.st_size != sy.st_size) return false;
  std::array<char, std::size_t{64} * 1024> bx{};
  std::array<char, std::size_t{64} * 1024> by{};
  for (off_t at = 0; at < sx.st_size;) {
    const ssize_t n = ::pread(x.Get(), bx.data(), bx.size(), at);
    if (n <= 0 || ::pread(y.Get(), by.data(), static_cast<std::size_t>(n), at) != n) return false;
    if (!std::equal(bx.begin(), bx.begin() + n, by.begin())) return false;
    at += n;
  }
  return true;
}

bool Folder::Removed() const {
  struct stat st {};
  return ::fstat(fd_.Get(), &st) == 0 && st.st_nlink == 0;
}

// ---------------------------------------------------------------- NewFile

namespace {

// Syncs and tells the seam so: a test sees every sync that happened, in order.
int Sync(int fd, const WriteFaults* faults, const char* what) {
  if (::fsync(fd) != 0) return errno;
  if (faults) faults->Note(what);
  return 0;
}

}  // namespace

NewFile::NewFile(const Folder& folder, std::string name, const WriteOptions& options)
    : folder_(folder),
      temp_folder_(options.temp_folder != nullptr ? *options.temp_folder : folder),
      name_(std::move(name)),
      options_(options) {
  if (!PlainName(name_)) throw WriteError(WriteError::Step::Create, EINVAL, Below(folder_.Path(), name_));
  if (options_.faults) options_.faults->Check(WriteStep::CreateTemp);
  SweepBeforeWriting(temp_folder_);
  if (NamelessFilesWork() && !(options_.faults && options_.faults->NamedOnly())) {
    fd_.Reset(::openat(temp_folder_.Descriptor(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, CreatedMode()));
    if (fd_) {
      nameless_ = true;
      return;
    }
    // Only a file system (or kernel) without nameless files is a reason to
    // fall back; any other failure would fail a named file as well.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
      // A folder that was removed refuses a nameless file as not permitted.
      const int error = temp_folder_.Removed() ? ENOENT : errno;
      throw WriteError(WriteError::Step::Create, error, temp_folder_.Path());
    }
  }
  for (int attempt = 0; attempt < 100 && !fd_; ++attempt) {
    temp_name_ = TempName();
    fd_.Reset(::openat(temp_folder_.Descriptor(), temp_name_.c_str(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd_ && errno != EEXIST) break;
  }
  if (!fd_) {
    const int error = errno;
    temp_name_.clear();
    throw WriteError(WriteError::Step::Create, error, temp_folder_.Path());
  }
}

NewFile::~NewFile() {
  if (!committed_) Abandon();
}

void NewFile::Abandon() noexcept {
  fd_.Reset();
  if (!temp_name_.empty()) ::unlinkat(temp_folder_.Descriptor(), temp_name_.c_str(), 0);
  temp_name_.clear();
}

mode_t NewFile::CreatedMode() const { return options_.mode == NewFileMode::Private ? 0600 : 0666; }

void NewFile::Fail(WriteError::Step step, int error, bool about_target) {
  Abandon();
  committed_ = true;  // nothing more to do, nothing left behind
  throw WriteError(step, error, about_target ? Below(folder_.Path(), name_) : temp_folder_.Path());
}

void NewFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_.Get(), bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(WriteError::Step::Write, n < 0 ? errno : EIO);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void NewFile::LinkUnderTemporaryName() {
  const std::string self = ProcPath(fd_.Get());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_name_ = TempName();
    if (::linkat(AT_FDCWD, self.c_str(), temp_folder_.Descriptor(), temp_name_.c_str(), AT_SYMLINK_FOLLOW) == 0) return;
    if (errno != EEXIST) break;
  }
  const int error = errno;
  temp_name_.clear();
  Fail(WriteError::Step::Create, error, false);
}

std::optional<struct stat> NewFile::Holder() {
  struct stat st {};
  if (::fstatat(folder_.Descriptor(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return st;
  if (errno != ENOENT) Fail(WriteError::Step::Place, errno);
  return std::nullopt;
}

// What holds the name may be replaced: the mode the content gets then (a
// file keeps its own), or 0 when the content's own mode stands.
mode_t NewFile::ModeToReplace(const struct stat& holder) {
  if (options_.existing == Existing::Refuse) Fail(WriteError::Step::Place, EEXIST);
  if (S_ISDIR(holder.st_mode)) Fail(WriteError::Step::Place, EISDIR);
  if (!S_ISREG(holder.st_mode)) return NewMode();
  // A read-only file is not written over, whoever runs the program.
  if ((holder.st_mode & S_IWUSR) == 0) Fail(WriteError::Step::Place, EACCES);
  return holder.st_mode & 07777;
}

// The mode a new file gets when it was not made with it: a nameless file
// was (the umask applied), a named one is private until it is complete.
mode_t NewFile::NewMode() const {
  if (nameless_ || options_.mode == NewFileMode::Private) return 0;
  return ModeForNewFile();
}

void NewFile::SetMode(mode_t mode) {
  if (mode != 0 && ::fchmod(fd_.Get(), mode) != 0) Fail(WriteError::Step::Write, errno);
}

// A name nothing held a moment ago: the content takes it, and never anything
// that appeared there meanwhile (false then).
bool NewFile::PlaceNew() {
  const int folder = folder_.Descriptor();
  if (nameless_) {
    if (::linkat(AT_FDCWD, ProcPath(fd_.Get()).c_str(), folder, name_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) return false;
      Fail(WriteError::Step::Place, errno);
    }
    // Some file systems report a failed write only at the close.
    if (const int error = fd_.Close(); error != 0) {
      ::unlinkat(folder, name_.c_str(), 0);
      Fail(WriteError::Step::Write, error);
    }
  } else {
    if (const int error = fd_.Close(); error != 0) Fail(WriteError::Step::Write, error);
    const int temp = temp_folder_.Descriptor();
    if (options_.existing == Existing::Replace) {
      // Whatever appeared meanwhile goes, as itself.
      if (::renameat(temp, temp_name_.c_str(), folder, name_.c_str()) != 0) Fail(WriteError::Step::Place, errno);
    } else if (::renameat2(temp, temp_name_.c_str(), folder, name_.c_str(), RENAME_NOREPLACE) != 0) {
      if (errno != EINVAL && errno != ENOSYS) Fail(WriteError::Step::Place, errno);
      // A file system that cannot rename without replacing can link.
      if (::linkat(temp, temp_name_.c_str(), folder, name_.c_str(), 0) != 0) Fail(WriteError::Step::Place, errno);
      ::unlinkat(temp, temp_name_.c_str(), 0);
    }
    temp_name_.clear();
  }
  if (options_.faults) options_.faults->Note("link");
  return true;
}

// Whatever holds the name goes, as itself: the rename replaces a link, it
// never writes through it.
void NewFile::Replace() {
  if (nameless_) LinkUnderTemporaryName();
  if (const int error = fd_.Close(); error != 0) Fail(WriteError::Step::Write, error);
  if (::renameat(temp_folder_.Descriptor(), temp_name_.c_str(), folder_.Descriptor(), name_.c_str()) != 0)
    Fail(WriteError::Step::Place, errno);
  temp_name_.clear();
  if (options_.faults) options_.faults->Note("replace");
}

void NewFile::Commit() {
  if (committed_) return;
  const bool synced = options_.durability == Durability::Synced;
  // Content to be synced learns first what holds its name, so that the mode
  // it keeps reaches the disk with it; a nameless copy tries the new name at
  // once, which is all a new name costs.
  std::optional<struct stat> holder;
  const bool looked = synced || !nameless_;
  if (looked) holder = Holder();
  SetMode(holder ? ModeToReplace(*holder) : NewMode());
  if (synced) {
    if (options_.faults) options_.faults->Check(WriteStep::Sync);
    if (const int error = Sync(fd_.Get(), options_.faults, "sync data")) Fail(WriteError::Step::Sync, error);
  }
  if (options_.faults) options_.faults->Check(WriteStep::Rename);
  if (holder || !PlaceNew()) {
    if (!holder) {
      // The name was taken after all (a copy did not look, or something
      // appeared meanwhile).
      holder = Holder();
      if (!holder) Fail(WriteError::Step::Place, EEXIST);
      SetMode(ModeToReplace(*holder));
      if (synced) {
        if (const int error = Sync(fd_.Get(), options_.faults, "sync data")) Fail(WriteError::Step::Sync, error);
      }
    }
    Replace();
  }
  committed_ = true;

  if (!synced) {
    NoteUnsyncedCopy(Below(folder_.Path(), name_));
    return;
  }
  // The new name is on disk only once its folder is. A file system that
  // cannot sync a folder has nothing more to write.
  Sync(folder_.Descriptor(), options_.faults, "sync folder");
}

void WriteAll(int fd, std::string_view bytes, const fs::path& what) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw WriteError(WriteError::Step::Write, n < 0 ? errno : EIO, what);
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void WriteFile(const Folder& folder, std::string_view name, const std::function<void(int fd)>& produce,
               const WriteOptions& options) {
  NewFile file(folder, std::string(name), options);
  if (options.faults) options.faults->Check(WriteStep::Write);
  produce(file.Descriptor());
  file.Commit();
}

void WriteFile(const Folder& folder, std::string_view name, std::string_view bytes, const WriteOptions& options) {
  NewFile file(folder, std::string(name), options);
  if (options.faults) options.faults->Check(WriteStep::Write);
  file.Write(bytes);
  file.Commit();
}

// ---------------------------------------------------------------- clean-up

bool IsOurTemporaryName(std::string_view name) {
  std::string_view middle;
  if (name.rfind(".~lumivane.", 0) == 0) {
    middle = name.substr(11);
  } else if (name.rfind(".lumivane-", 0) == 0) {
    middle = name.substr(10);
  } else {
    return false;
  }
  if (middle.size() <= 4 || middle.substr(middle.size() - 4) != ".tmp") return false;
  middle.remove_suffix(4);
  return middle.find_first_not_of("0123456789.-") == std::string_view::npos;
}

std::size_t RemoveStaleTemporaryFiles(const Folder& dir, long long age_seconds) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const long long limit = std::chrono::duration_cast<std::chrono::seconds>(now).count() - age_seconds;
  std::vector<std::string> stale;
  ForEachEntry(dir.Descriptor(), [&](std::string_view name) {
    if (IsOurTemporaryName(name)) stale.emplace_back(name);
  });
  std::size_t removed = 0;
  for (const std::string& name : stale) {
    struct stat st {};
    if (::fstatat(dir.Descriptor(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_mtime >= limit) continue;
    if (::unlinkat(dir.Descriptor(), name.c_str(), 0) == 0) ++removed;
  }
  return removed;
}

std::size_t RemoveStaleTemporaryFiles(const fs::path& dir, long long age_seconds) {
  try {
    return RemoveStaleTemporaryFiles(Folder::Open(dir), age_seconds);
  } catch (const WriteError&) {
    return 0;
  }
}

void SweepBeforeWriting(const Folder& dir) {
  // No write lasts an hour: a temporary file that old was left by a write
  // that was killed. Once per folder, so a run of saves lists it once.
  static std::mutex mutex;
  static std::set<fs::path> swept;
  {
    std::lock_guard lock(mutex);
    if (!swept.insert(dir.Path()).second) return;
  }
  RemoveStaleTemporaryFiles(dir, 60LL * 60);
}

}  // namespace platform
