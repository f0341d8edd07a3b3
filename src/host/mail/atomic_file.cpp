// Whole-file writes of the store: made on the target's file system, synced
// when they hold the only copy, then put in the target's place whole.
#include "host/mail/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>

#include "platform/file_writer.h"
#include "runtime/error.h"

namespace host::mail::detail {

// The error number comes from errno. The text reads, for example, "Could not write 'a/b': No space
// left on device".
void RaiseIoError(int error_number, const std::string& action, const std::filesystem::path& path) {
  runtime::Raise(platform::RuntimeErrorNumber(error_number),
                 "Could not " + action + " '" + path.string() + "': " + std::strerror(error_number));
}

// ::write may take only part of the bytes, so the loop writes what is left until nothing is. EINTR
// retries the write, and any other failure raises, so a negative n never reaches remove_prefix.
void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& what) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseIoError(errno, "write", what);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

FileStamp StampOf(const struct stat& st) {
  FileStamp stamp;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  // Seconds and nanoseconds are folded into one count: 2 s and 5 ns give 2000000005.
  stamp.mtime_ns = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return stamp;
}

bool StampOf(const std::filesystem::path& file, FileStamp& out) {
  struct stat st {};
  // ::stat follows links, so the stamp is that of the file a link points to.
  if (::stat(file.c_str(), &st) != 0) return false;
  out = StampOf(st);
  return true;
}

std::error_code MakeFolders(const std::filesystem::path& dir) {
  try {
    platform::Folder::Make(dir);
    return {};
  } catch (const platform::WriteError& e) {
    // The writer's failure is answered as an errno in the generic category instead of being
    // raised.
    return std::error_code(e.Errno(), std::generic_category());
  }
}

void WriteAtomically(const std::filesystem::path& target, const std::filesystem::path& temp_dir,
                     const std::function<void(int fd)>& produce, const WriteFaults* faults,
                     platform::Durability durability) {
  using Step = platform::WriteError::Step;
  // A bare target name lives in the current directory.
  const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : ".";
  try {
    const platform::Folder folder = platform::Folder::Open(dir);
    std::optional<platform::Folder> temp;
    // The two paths are compared after lexical normalisation, so "a/./b" and "a/b" count as one
    // folder. When they match, no temp folder is set, and the writer makes the new file beside the
    // target.
    if (temp_dir.lexically_normal() != dir.lexically_normal()) {
      try {
        temp = platform::Folder::Open(temp_dir);
      } catch (const platform::WriteError& e) {
        // A temp folder that cannot be opened is reported as a failed create naming `temp_dir`.
        throw platform::WriteError(Step::Create, e.Errno(), temp_dir);
      }
    }
    platform::WriteOptions options;
    options.durability = durability;
    options.temp_folder = temp ? &*temp : nullptr;
    options.faults = faults;
    platform::WriteFile(folder, target.filename().string(), produce, options);
  } catch (const platform::WriteError& e) {
    // Each failed step is mapped to the action named in the message. RaiseIoError never returns,
    // so no case falls into the next, and only a step value not listed reaches the rethrow.
    switch (e.Failed()) {
      case Step::OpenFolder:
      case Step::MakeFolder:
      case Step::Create: RaiseIoError(e.Errno(), "create a temporary file in", e.Where());
      case Step::Write:
      case Step::Sync: RaiseIoError(e.Errno(), "write", target);
      case Step::Place:
      case Step::Remove: RaiseIoError(e.Errno(), "replace", target);
    }
    throw;
  }
}

}  // namespace host::mail::detail
