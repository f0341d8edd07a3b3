// The scripting file-system object over std::filesystem, with the error
// numbers the add-in expects from it.
#include "platform/fso/fso.h"

#include <filesystem>
#include <system_error>

#include "platform/file_writer.h"
#include "platform/fso/resolve.h"
#include "platform/path.h"
#include "runtime/error.h"
#include "runtime/text.h"

namespace platform::fso {

namespace fs = std::filesystem;
constexpr char kSep = platform::kPathSeparator;
namespace err = runtime::err;

namespace {

// The system's reason goes with the number: "Path/File access error" alone
// does not tell a name too long from a disk gone away.
[[noreturn]] void RaiseFor(int error, long notFound) {
  const long number = platform::RuntimeErrorNumber(error, notFound);
  const std::string text = runtime::DefaultDescription(number);
  const std::string reason = std::generic_category().message(error);
  runtime::Raise(number, runtime::TextEqual(text, reason) ? text : text + ": " + reason);
}

[[noreturn]] void RaiseFor(const std::error_code& ec, long notFound) { RaiseFor(ec.value(), notFound); }

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

// Anything but a folder: a regular file, a link to one, a device.
bool IsFile(const std::string& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  return !ec && fs::exists(st) && !fs::is_directory(st);
}

// Trailing separators are trimmed first, so "a/b//" gives "b"; the size check keeps a lone "/",
// which then gives an empty name. A path without a separator is returned whole.
std::string LastComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == kSep) path.remove_suffix(1);
  const std::size_t slash = path.rfind(kSep);
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The path is expected not to end in a separator (ResolvePath adds separators only between names).
// Examples: "a/b" gives "a", "/a" gives "/", and "a" gives ".".
std::string ParentOf(const std::string& resolved) {
  const std::size_t slash = resolved.rfind(kSep);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return std::string(1, kSep);
  return resolved.substr(0, slash);
}

std::string Join(const std::string& folder, const std::string& name) {
  // A folder already ending in the separator (the root) is not given a second one: "/" and "x"
  // give "/x".
  if (!folder.empty() && folder.back() == kSep) return folder + name;
  return folder + kSep + name;
}

// The read-only attribute of the original is the owner's write bit here.
bool IsReadOnly(const std::string& path) {
  std::error_code ec;
  // Only the owner's write bit counts; group and other bits are ignored. A path whose status fails
  // is not read-only.
  const fs::perms p = fs::status(path, ec).permissions();
  return !ec && (p & fs::perms::owner_write) == fs::perms::none;
}

// The checks run in a fixed order. A missing entry or a folder raises 53 before the lock check. A
// locked file raises 70 even with force. force skips only the read-only check.
void DeleteResolved(const std::string& resolved, bool force) {
  if (!IsFile(resolved)) runtime::Raise(err::kFileNotFound);
  if (IsLocked(resolved)) runtime::Raise(err::kPermissionDenied);
  if (!force && IsReadOnly(resolved)) runtime::Raise(err::kPermissionDenied);
  std::error_code ec;
  if (!fs::remove(resolved, ec) || ec) RaiseFor(ec, err::kFileNotFound);
}

void RequirePath(std::string_view path) {
  // FolderExists and FileExists do not call this; they answer false for an empty path instead of
  // raising.
  if (path.empty()) runtime::Raise(err::kInvalidProcedureCall);
}

FileSystemObjectProvider& Provider() {
  // The function-local static is built on first use, so SetFileSystemObjectProvider and
  // CreateFileSystemObject share one instance, which starts empty.
  static FileSystemObjectProvider provider;
  return provider;
}

}  // namespace

// ---- Seam ----

void Seam::Fail(std::string member, long number, std::string description, int times) {
  // Replaces any earlier fault for the member, so its remaining count starts over.
  faults_[std::move(member)] = Fault{number, std::move(description), times};
}

// An entry switched off stays in the map as false, which Enter treats like no entry.
void Seam::GiveNothing(std::string member, bool on) { nothing_[std::move(member)] = on; }

// Recorded calls are kept; only ClearCalls drops them.
void Seam::Heal(const std::string& member) {
  faults_.erase(member);
  nothing_.erase(member);
}

void Seam::HealAll() {
  faults_.clear();
  nothing_.clear();
}

std::vector<std::string> Seam::CallsOf(std::string_view member) const {
  std::vector<std::string> out;
  for (const auto& c : calls_.Entries())
    if (c.member == member) out.push_back(c.argument);
  return out;
}

bool Seam::Enter(std::string_view member, std::string_view argument) {
  // The call is recorded before any fault is raised, so a failed call still appears in Calls and
  // CallsOf.
  if (calls_.Keeping()) calls_.Add(Call{std::string(member), std::string(argument)});
  auto it = faults_.find(member);
  // A count of 0 never fires. A count of -1 fires on every call. With times 2, the first and
  // second calls raise, the count reaches 0 and the fault is erased, and the third call passes.
  if (it != faults_.end() && it->second.times != 0) {
    // The fault is copied because the erase below destroys the map's element.
    const Fault fault = it->second;
    if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
    runtime::Raise(fault.number, fault.description);
  }
  auto nothing = nothing_.find(member);
  // Only GetFolder, GetFile and CreateFolder act on this result; the other members ignore it.
  return nothing != nothing_.end() && nothing->second;
}

// ---- File ----

File::File(std::shared_ptr<Seam> seam, std::string path) : seam_(std::move(seam)), path_(std::move(path)) {}

std::string File::Name() const {
  seam_->Enter("File.Name", path_);
  // Works on the stored path alone, so it answers even after the file is gone.
  return LastComponent(path_);
}

std::int64_t File::Size() const {
  seam_->Enter("File.Size", path_);
  // The path is resolved again on every call, so a file removed since this object was made raises
  // 53.
  const std::string resolved = ResolvePath(path_);
  if (!IsFile(resolved)) runtime::Raise(err::kFileNotFound);
  std::error_code ec;
  const auto size = fs::file_size(resolved, ec);
  // This covers a failure between the existence check and the size read.
  if (ec) RaiseFor(ec, err::kFileNotFound);
  return static_cast<std::int64_t>(size);
}

void File::Delete(bool force) {
  seam_->Enter("File.Delete", path_);
  DeleteResolved(ResolvePath(path_), force);
}

// ---- Folder ----

Folder::Folder(std::shared_ptr<Seam> seam, std::string path) : seam_(std::move(seam)), path_(std::move(path)) {}

std::string Folder::Name() const {
  seam_->Enter("Folder.Name", path_);
  return LastComponent(path_);
}

std::vector<std::shared_ptr<File>> Folder::Files() const {
  seam_->Enter("Folder.Files", path_);
  const std::string resolved = ResolvePath(path_);
  // A folder removed since GetFolder raises 76.
  if (!IsFolder(resolved)) runtime::Raise(err::kPathNotFound);
  std::vector<std::shared_ptr<File>> files;
  // ListFolder gives regular files sorted case-blind; is_regular_file follows links, so a link to
  // a file is listed. Each File shares this seam, so its calls land in the same record and faults.
  for (const std::string& name : ListFolder(resolved, EntryKind::Files))
    files.push_back(std::make_shared<File>(seam_, Join(resolved, name)));
  return files;
}

// ---- TextStream ----

TextStream::TextStream(std::shared_ptr<Seam> seam, std::string path) : seam_(std::move(seam)), path_(std::move(path)) {
  // RaiseFor does not return, so open_ is set only when both the folder and the new file are
  // ready. A constructor that raises leaves no object, so the destructor never runs.
  try {
    folder_ = std::make_unique<platform::Folder>(
        platform::Folder::Open(ParentOf(path_), platform::Folder::Named::FolderOrLink));
    // The report of an export is read back at once into its message: a
    // copy, as a saved attachment is (platform/durability.h).
    platform::WriteOptions options;
    options.durability = platform::Durability::Copy;
    file_ = std::make_unique<platform::NewFile>(*folder_, LastComponent(path_), options);
  } catch (const platform::WriteError& e) {
    RaiseFor(e.Errno(), err::kPathNotFound);
  }
  open_ = true;
}

TextStream::~TextStream() {
  // A stream that was closed, or closed itself after a failed write, is not committed here.
  if (!open_) return;
  try {
    Close();
  } catch (...) {
    // The content goes with the stream; nothing is left of it.
  }
}

void TextStream::Check(std::string_view member, std::string_view argument) {
  // The call is recorded, and an injected fault raised, even on a closed stream; an injected fault
  // takes precedence over 54.
  seam_->Enter(member, argument);
  if (!open_) runtime::Raise(54, "Bad file mode");
}

void TextStream::Write(std::string_view text) {
  Check("TextStream.Write", text);
  try {
    file_->Write(text);
  } catch (const platform::WriteError&) {
    // Marks the stream closed, so later calls raise 54 and the destructor skips Close.
    open_ = false;
    runtime::Raise(57);  // Device I/O error
  }
}

void TextStream::WriteLine(std::string_view text) {
  Check("TextStream.WriteLine", text);
  try {
    // A failure after the text but before CR LF still closes the stream. The default empty text
    // writes CR LF alone.
    file_->Write(text);
    file_->Write("\r\n");
  } catch (const platform::WriteError&) {
    open_ = false;
    runtime::Raise(57);
  }
}

void TextStream::Close() {
  if (!open_) return;
  // open_ is cleared and the file moved out before anything can raise. Any failure below therefore
  // leaves the stream closed: a second Close returns at once, and the local NewFile is destroyed
  // when this scope ends.
  open_ = false;
  const std::unique_ptr<platform::NewFile> file = std::move(file_);
  seam_->Enter("TextStream.Close", path_);
  // The target may have been made or locked meanwhile: resolve again.
  const std::string target = ResolvePath(path_);
  if (IsLocked(target)) runtime::Raise(err::kPermissionDenied);
  // The target must still resolve into the folder opened by the constructor. The comparison is
  // exact, so a parent that now resolves to another spelling raises 76.
  if (ParentOf(target) != folder_->Path().string()) runtime::Raise(err::kPathNotFound);
  try {
    // Takes the last name as resolved now, which is the on-disk spelling if a differently cased
    // file has appeared since the stream opened.
    file->SetName(LastComponent(target));
    file->Commit();
  } catch (const platform::WriteError& e) {
    RaiseFor(e.Errno(), err::kPathNotFound);
  }
}

// ---- FileSystemObject ----

FileSystemObject::FileSystemObject() : seam_(std::make_shared<Seam>()) {}

bool FileSystemObject::FolderExists(std::string_view path) {
  seam_->Enter("FolderExists", path);
  return !path.empty() && IsFolder(ResolvePath(path));
}

bool FileSystemObject::FileExists(std::string_view path) {
  seam_->Enter("FileExists", path);
  return !path.empty() && IsFile(ResolvePath(path));
}

std::shared_ptr<Folder> FileSystemObject::GetFolder(std::string_view path) {
  // A true result gives nullptr before any check, even for an empty path.
  if (seam_->Enter("GetFolder", path)) return nullptr;
  RequirePath(path);
  std::string resolved = ResolvePath(path);
  if (!IsFolder(resolved)) runtime::Raise(err::kPathNotFound);
  return std::make_shared<Folder>(seam_, std::move(resolved));
}

std::shared_ptr<File> FileSystemObject::GetFile(std::string_view path) {
  if (seam_->Enter("GetFile", path)) return nullptr;
  RequirePath(path);
  std::string resolved = ResolvePath(path);
  if (!IsFile(resolved)) runtime::Raise(err::kFileNotFound);
  return std::make_shared<File>(seam_, std::move(resolved));
}

std::shared_ptr<Folder> FileSystemObject::CreateFolder(std::string_view path) {
  if (seam_->Enter("CreateFolder", path)) return nullptr;
  RequirePath(path);
  std::string resolved = ResolvePath(path);
  std::error_code ec;
  // symlink_status counts a file, a folder or a dangling link under the name, so any of them
  // raises 58.
  if (fs::exists(fs::symlink_status(resolved, ec))) runtime::Raise(err::kFileAlreadyExists);
  // Only one level is created: a missing parent raises 76 and is not created.
  if (!IsFolder(ParentOf(resolved))) runtime::Raise(err::kPathNotFound);
  try {
    platform::Folder::Open(ParentOf(resolved), platform::Folder::Named::FolderOrLink)
        .Sub(LastComponent(resolved), true);
  } catch (const platform::WriteError& e) {
    RaiseFor(e.Errno(), err::kPathNotFound);
  }
  return std::make_shared<Folder>(seam_, std::move(resolved));
}

void FileSystemObject::DeleteFile(std::string_view path, bool force) {
  seam_->Enter("DeleteFile", path);
  RequirePath(path);
  DeleteResolved(ResolvePath(path), force);
}

std::string FileSystemObject::GetBaseName(std::string_view path) {
  seam_->Enter("GetBaseName", path);
  // There is no resolution or disk access. A name whose only dot comes first loses everything:
  // ".profile" gives "".
  std::string name = LastComponent(path);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::shared_ptr<TextStream> FileSystemObject::CreateTextFile(std::string_view path, bool overwrite) {
  seam_->Enter("CreateTextFile", path);
  RequirePath(path);
  std::string resolved = ResolvePath(path);
  // The checks run in order: an existing folder raises 70; an existing file raises 58 without
  // overwrite, or 70 when locked; a missing parent raises 76. The seam sees only CreateTextFile,
  // since the stream's constructor does not enter it.
  if (IsFolder(resolved)) runtime::Raise(err::kPermissionDenied);
  if (IsFile(resolved)) {
    if (!overwrite) runtime::Raise(err::kFileAlreadyExists);
    if (IsLocked(resolved)) runtime::Raise(err::kPermissionDenied);
  }
  if (!IsFolder(ParentOf(resolved))) runtime::Raise(err::kPathNotFound);
  return std::make_shared<TextStream>(seam_, std::move(resolved));
}

// ---- creation ----

void SetFileSystemObjectProvider(FileSystemObjectProvider provider) { Provider() = std::move(provider); }

std::shared_ptr<FileSystemObject> CreateFileSystemObject() {
  // The provider's result, nullptr included, is passed through unchanged, and anything it raises
  // propagates to the caller.
  if (Provider()) return Provider()();
  // Each default object has its own Seam, so faults and records set on one do not reach another.
  return std::make_shared<FileSystemObject>();
}

}  // namespace platform::fso
