// Refuses devices, pipes and files of /proc or /sys where a person names a
// file to read, since they may never end or may block.
#include "platform/file_of_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// The file systems whose files are made up as they are read.
constexpr long kMadeUp[] = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x64626720,  // debugfs
    0x73636673,  // securityfs
    0x74726163,  // tracefs
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
};

std::string Unreadable(int error) {
  if (error == ENOENT || error == ENOTDIR) return "no such file";
  return std::string("it cannot be read (") + std::strerror(error) + ")";
}

std::string NotData(int fd, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return "it is a folder";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "it is a device, not a file";
  if (S_ISFIFO(st.st_mode)) return "it is a pipe, not a file";
  if (S_ISSOCK(st.st_mode)) return "it is a socket, not a file";
  if (!S_ISREG(st.st_mode)) return "it is not a file";
  struct statfs fs {};
  if (::fstatfs(fd, &fs) == 0) {
    for (long type : kMadeUp)
      if (static_cast<long>(fs.f_type) == type)
        return "it is made up by the system as it is read (/proc, /sys), not a file of data";
  }
  return {};
}

}  // namespace

std::optional<FileOfData> OpenFileOfData(const std::filesystem::path& path, std::string& why) {
  // Not blocking: opening a pipe waits for a writer that may never come.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd) {
    why = Unreadable(errno);
    return std::nullopt;
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) {
    why = Unreadable(errno);
    return std::nullopt;
  }
  why = NotData(fd.Get(), st);
  if (!why.empty()) return std::nullopt;
  return FileOfData{std::move(fd), static_cast<std::uint64_t>(st.st_size)};
}

std::string NotAFileOfData(const std::filesystem::path& path) {
  std::string why;
  OpenFileOfData(path, why);
  return why;
}

long long ReadAt(int fd, std::uint64_t at, std::span<std::uint8_t> into) {
  std::size_t got = 0;
  while (got < into.size()) {
    const ssize_t n = ::pread(fd, into.data() + got, into.size() - got, static_cast<off_t>(at + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(got);
}

std::optional<std::string> ReadFileOfData(const std::filesystem::path& path, std::string& why) {
  std::optional<FileOfData> file = OpenFileOfData(path, why);
  if (!file) return std::nullopt;
  std::string bytes(file->size, '\0');
  const long long got =
      ReadAt(file->fd.Get(), 0, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
  if (got < 0) {
    why = Unreadable(errno);
    return std::nullopt;
  }
  bytes.resize(static_cast<std::size_t>(got));
  return bytes;
}

}  // namespace platform
