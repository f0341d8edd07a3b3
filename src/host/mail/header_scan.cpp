/*
 * Reads a message file's header block and spreads per-message work over several threads.
 * ReadHeaderBlock reads 16 KiB at a time and stops at the first blank line, whether written "\n\n"
 * or "\n\r\n", or once the block reaches kMaxHeaderBlock. ForEachOnCores has the calling thread
 * and any helper threads take indexes in runs of 32 from one shared atomic counter, and it returns
 * only after every helper is joined.
 */
#include "host/mail/header_scan.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <thread>
#include <vector>

#include "platform/thread_start.h"
#include "platform/unique_fd.h"

namespace host::mail::detail {

namespace {

// Below this many, a thread costs more to start than it saves.
constexpr std::size_t kPerThread = 256;
// Caps the helper count even on machines that report more cores.
constexpr unsigned kMaxThreads = 8;

}  // namespace

int ReadHeaderBlock(int fd, std::string& block) {
  char buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    const std::size_t before = block.size();
    block.append(buffer, static_cast<std::size_t>(n));
    // The search starts up to three bytes before the new data, so a blank line split across two
    // reads is still found: "\n\r" at the end of one read and "\n" at the start of the next.
    const std::size_t from = before > 3 ? before - 3 : 0;
    std::size_t end = block.find("\n\n", from);
    const std::size_t crlf = block.find("\n\r\n", from);
    if (crlf != std::string::npos && (end == std::string::npos || crlf < end)) end = crlf;
    if (end != std::string::npos) {
      // Keeps the line break that ends the last field and drops the blank line after it.
      block.resize(end + 1);
      return 0;
    }
    // A block cut here still answers 0, so callers cannot tell a cut block from a whole one.
    if (block.size() >= kMaxHeaderBlock) return 0;
  }
}

// On a failed open, the errno of openat is answered before any read.
int ReadHeaderBlock(int dir, const char* path, std::string& block) {
  const platform::UniqueFd fd(::openat(dir, path, O_RDONLY | O_CLOEXEC));
  if (!fd) return errno;
  return ReadHeaderBlock(fd.Get(), block);
}

void ForEachOnCores(std::size_t count, const std::function<void(std::size_t)>& each) {
  const std::size_t cores = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
  // The number of helpers is count/256 clamped to 1..cores, minus one for this thread: 1000
  // messages on 8 cores give 3-1 = 2 helpers, and 100 messages give none.
  const std::size_t helpers = std::clamp<std::size_t>(count / kPerThread, 1, cores) - 1;
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    // In runs, so the threads do not queue on one counter.
    constexpr std::size_t kRun = 32;
    // fetch_add can run past `count` once the work is gone, so a thread ends as soon as its run
    // starts at or after `count`.
    for (std::size_t from; (from = next.fetch_add(kRun)) < count;)
      for (std::size_t i = from, end = std::min(count, from + kRun); i < end; ++i) each(i);
  };
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (std::size_t i = 0; i < helpers; ++i) {
    // No thread to be had: the ones there are do it all.
    std::optional<std::thread> thread = platform::StartThread("a header reader", work);
    // When a thread cannot be started, the loop stops adding helpers, and the threads already
    // running share the rest of the work.
    if (!thread) break;
    threads.push_back(std::move(*thread));
  }
  // The calling thread always works as well, so with no helpers it does every index itself.
  work();
  for (auto& thread : threads) thread.join();
}

}  // namespace host::mail::detail
