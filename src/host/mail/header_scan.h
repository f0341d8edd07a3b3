#pragma once
// Internal to the store: a message file's header block read on its own,
// without a parser and without a path object, and work on many messages
// spread over the cores. A list sorts every message of a folder by its Date
// before it can draw a row, so that scan is the one thing it does per
// message; everything else it reads for the rows it draws.

#include <cstddef>
#include <functional>
#include <string>

namespace host::mail::detail {

// Header blocks longer than this are cut; the fields of such a message are
// whatever the first part of it holds.
inline constexpr std::size_t kMaxHeaderBlock = 1 << 20;

// Reads from `fd` up to the blank line after the headers (the line break
// before it kept), appending to `block`. Answers 0, else the errno of the
// read that failed.
int ReadHeaderBlock(int fd, std::string& block);
// The same from the file `path` (relative to the folder open as `dir`, or
// AT_FDCWD): 0, else the errno of the open or the read.
int ReadHeaderBlock(int dir, const char* path, std::string& block);

// Calls `each` for every index below `count`, on this thread and, when
// there are enough of them to pay, on helper threads; returns when all are
// done. `each` must neither raise nor touch what another index touches.
void ForEachOnCores(std::size_t count, const std::function<void(std::size_t)>& each);

}  // namespace host::mail::detail
