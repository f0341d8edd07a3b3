/*
 * Counts the opens of paths under one folder by defining open, openat and their large-file aliases
 * in the executable, each passing through OpenAt, which notes the path and makes the openat system
 * call itself. CountOpensUnder sets the folder and zeroes the count under g_mutex, and Note
 * matches paths under the same lock.
 */
#include "bench/open_count.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>

namespace bench {
namespace {

std::mutex g_mutex;
std::string g_folder;  // guarded by g_mutex
std::atomic<bool> g_counting{false};
std::atomic<long> g_opens{0};

void Note(const char* path) {
  if (!g_counting.load(std::memory_order_relaxed) || path == nullptr) return;
  std::lock_guard lock(g_mutex);
  // A plain prefix test: folder "/w/a" also counts "/w/ab/x", and relative paths never match an
  // absolute folder.
  if (!g_folder.empty() && std::strncmp(path, g_folder.c_str(), g_folder.size()) == 0) ++g_opens;
}

int OpenAt(int dir, const char* path, int flags, va_list args) {
  Note(path);
  mode_t mode = 0;
  // The mode argument exists only with O_CREAT or O_TMPFILE; O_TMPFILE holds several bits, so all
  // must be set.
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) mode = va_arg(args, mode_t);
  // Calling open here would come back into this file's own open.
  return static_cast<int>(::syscall(SYS_openat, dir, path, flags, mode));
}

}  // namespace

void CountOpensUnder(const std::string& folder) {
  std::lock_guard lock(g_mutex);
  g_folder = folder;
  g_opens = 0;
  g_counting = !folder.empty();
}

long OpensCounted() { return g_opens.load(); }

}  // namespace bench

// The executable's own definitions come before the C library's for every
// caller in the process.
extern "C" int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = bench::OpenAt(AT_FDCWD, path, flags, args);
  va_end(args);
  return fd;
}

extern "C" int openat(int dir, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const int fd = bench::OpenAt(dir, path, flags, args);
  va_end(args);
  return fd;
}

// The large-file names are the same calls on this machine.
extern "C" int open64(const char* path, int flags, ...) __attribute__((alias("open")));
extern "C" int openat64(int dir, const char* path, int flags, ...) __attribute__((alias("openat")));
