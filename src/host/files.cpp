// File access of the stand-in client: case-blind name resolution and every
// write through the one file writer, so no half file is ever left.
#include "host/files.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/file_of_data.h"
#include "platform/file_writer.h"
#include "platform/fso/resolve.h"

namespace host::files {

namespace fs = std::filesystem;

namespace {

// Turns the errno of a failed write into a WriteFailure. Both EACCES and EPERM mean no permission,
// and both ENOENT and ENOTDIR mean a missing folder. Anything not listed, such as EEXIST from a
// refused name, becomes Other.
WriteFailure FromErrno(int e) {
  switch (e) {
    case EACCES:
    case EPERM: return WriteFailure::NoPermission;
    case EROFS: return WriteFailure::ReadOnlyMedium;
    case ENOENT:
    case ENOTDIR: return WriteFailure::NoFolder;
    case ENOSPC:
    case EDQUOT: return WriteFailure::NoSpace;
    default: return WriteFailure::Other;
  }
}

platform::WriteOptions Options(platform::Durability durability, platform::Existing existing) {
  platform::WriteOptions options;
  options.durability = durability;
  options.existing = existing;
  return options;
}

// With an open folder, `path` is a name right inside it, and an existing file there is refused.
// Otherwise the path is resolved without regard to case, and the file there is replaced.
WriteFailure Write(const platform::Folder* open, std::string_view path, const Pieces& bytes,
                   platform::Durability durability, int* error) {
  // Adapts Pieces to the writer's descriptor callback: each piece goes to WriteAll in order,
  // naming `path` in any error.
  const auto produce = [&](int fd) { bytes([&](std::string_view piece) { platform::WriteAll(fd, piece, path); }); };
  try {
    if (open) {
      platform::WriteFile(*open, path, produce, Options(durability, platform::Existing::Refuse));
      return WriteFailure::None;
    }
    const fs::path target(platform::fso::ResolvePath(path));
    // A locked file answers NoPermission before anything is opened, and `error` is left unset.
    if (platform::fso::IsLocked(target.string())) return WriteFailure::NoPermission;
    // A bare name such as "a.txt" has no parent path, so its folder is the current directory.
    const platform::Folder folder = platform::Folder::Open(target.has_parent_path() ? target.parent_path() : ".",
                                                           platform::Folder::Named::FolderOrLink);
    platform::WriteFile(folder, target.filename().string(), produce, Options(durability, platform::Existing::Replace));
    return WriteFailure::None;
  } catch (const platform::WriteError& e) {
    if (error) *error = e.Errno();
    return FromErrno(e.Errno());
  }
}

}  // namespace

std::string Resolve(std::string_view path) { return platform::fso::ResolvePath(path); }

bool ReadAll(std::string_view path, runtime::ByteArray& out) {
  std::string why;
  const std::optional<std::string> bytes = platform::ReadFileOfData(platform::fso::ResolvePath(path), why);
  if (!bytes) return false;
  out.assign(bytes->begin(), bytes->end());
  return true;
}

WriteFailure WriteAll(std::string_view path, const runtime::ByteArray& bytes, int* error) {
  // The byte array is viewed as characters and handed to the writer as one single piece.
  const std::string_view whole(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return Write(
      nullptr, path, [&](const auto& piece) { piece(whole); }, platform::Durability::Synced, error);
}

WriteFailure WriteCopy(std::string_view path, const Pieces& bytes, int* error) {
  // Copy durability leaves the file unsynced, because its bytes are kept elsewhere.
  return Write(nullptr, path, bytes, platform::Durability::Copy, error);
}

WriteFailure WriteCopy(const platform::Folder& folder, std::string_view name, const Pieces& bytes, int* error) {
  return Write(&folder, name, bytes, platform::Durability::Copy, error);
}

}  // namespace host::files
