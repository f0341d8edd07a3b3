#pragma once
// Files read whole or in part at a person's word (a file attached, a picture
// shown) must be files of data. A device, a pipe or a file of /proc or /sys
// may never end, may block or may answer each read differently, so it is
// refused with the reason, never read. A file of data is read with pread up
// to the size it had when it was opened: another program that writes on, or
// cuts the file short meanwhile, costs at most what was read, never a read
// without end.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/unique_fd.h"

namespace platform {

struct FileOfData {
  UniqueFd fd;
  std::uint64_t size = 0;  // when it was opened
};

// Opens `path` to read when it is a file of data; else nothing, and `why`
// says why in plain words: "no such file", "it is a folder", "it is a
// device, not a file", ...
std::optional<FileOfData> OpenFileOfData(const std::filesystem::path& path, std::string& why);

// Why `path` is no file of data to read; empty when it is one.
std::string NotAFileOfData(const std::filesystem::path& path);

// Fills `into` from `at` on with pread; the bytes it got, fewer when the
// file ends sooner (it may have been cut short); -1 with errno on a read
// error.
long long ReadAt(int fd, std::uint64_t at, std::span<std::uint8_t> into);

// The whole file of data at `path`, at most the size it had when opened;
// nothing on a refusal or a read error, with `why`.
std::optional<std::string> ReadFileOfData(const std::filesystem::path& path, std::string& why);

}  // namespace platform
