/*
 * Times a plain extraction of every message file in a Maildir's cur folder. Worker threads take
 * files by a shared atomic index, read each whole, find every part named by filename="...", decode
 * its base64 body with table lookups, and write it into the output folder under that name. Each
 * thread keeps its input and output buffers across files and only grows them. The output folder is
 * emptied and made again first, and the clock runs only over the threaded work.
 */
#include "bench/floor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace bench {
namespace {

namespace fs = std::filesystem;

// The value a character has in the standard base64 alphabet, or -1 for anything else, '=' and
// newline among them.
constexpr std::int8_t Rank(int c) {
  if (c >= 'A' && c <= 'Z') return static_cast<std::int8_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<std::int8_t>(c - 'a' + 26);
  if (c >= '0' && c <= '9') return static_cast<std::int8_t>(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// A table per place in a group of four, the value shifted to its place;
// anything else sets a bit above the 24 of a group.
struct Tables {
  // at[k][c] is c's 6-bit value shifted into place k of a 24-bit group; bit 24 marks a character
  // outside the alphabet.
  std::array<std::array<std::uint32_t, 256>, 4> at{};
  constexpr Tables() {
    for (int c = 0; c < 256; ++c)
      for (int k = 0; k < 4; ++k)
        at[k][c] = Rank(c) < 0 ? 0x01000000u : static_cast<std::uint32_t>(Rank(c)) << (18 - 6 * k);
  }
};
constexpr Tables kTables;

// Base64 in lines whose lengths are multiples of four, with final padding,
// as the synthetic parts hold it.
std::size_t Decode(std::string_view in, unsigned char* out) {
  // Expects groups of four that never span a newline: newlines between groups are skipped, and
  // fewer than four bytes left ends decoding. out needs room for three bytes per four characters.
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  const unsigned char* const end = p + in.size();
  unsigned char* o = out;
  while (p < end) {
    if (*p == '\n') {
      ++p;
      continue;
    }
    if (end - p < 4) break;
    // OR-ing the four lookups builds the group, and any character outside the alphabet sets bit
    // 24. For example "TWFu" gives 0x4D616E, the three bytes M, a and n.
    const std::uint32_t v = kTables.at[0][p[0]] | kTables.at[1][p[1]] | kTables.at[2][p[2]] | kTables.at[3][p[3]];
    if (v & 0x01000000u) {  // padding: the last group
      // Only the first two or three characters count, so "TQ==" yields one byte and "TWE=" two;
      // decoding ends at this group.
      const std::uint32_t head = kTables.at[0][p[0]] | kTables.at[1][p[1]];
      *o++ = static_cast<unsigned char>(head >> 16);
      if (p[2] != '=') *o++ = static_cast<unsigned char>((head | kTables.at[2][p[2]]) >> 8);
      break;
    }
    o[0] = static_cast<unsigned char>(v >> 16);
    o[1] = static_cast<unsigned char>(v >> 8);
    o[2] = static_cast<unsigned char>(v);
    o += 3;
    p += 4;
  }
  return static_cast<std::size_t>(o - out);
}

// Loops because write may write less than asked; an error or a zero-byte write ends the process
// with status 1, as open and read failures do in Extract.
void WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n <= 0) std::exit(1);
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

void Extract(const fs::path& file, int out_dir, std::vector<char>& in, std::unique_ptr<unsigned char[]>& out,
             std::size_t& out_room) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) std::exit(1);
  const auto size = static_cast<std::size_t>(st.st_size);
  // in grows to the largest file met so far and is reused for every later file.
  if (in.size() < size) in.resize(size);
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::read(fd, in.data() + done, size - done);
    if (n <= 0) std::exit(1);
    done += static_cast<std::size_t>(n);
  }
  ::close(fd);
  const std::string_view text(in.data(), size);
  constexpr std::string_view kName = "filename=\"";
  constexpr std::string_view kBody = "Content-Transfer-Encoding: base64\n\n";
  // Each part runs from its name past the first blank line after the base64 header, up to the next
  // line that begins "--"; the search goes on from that boundary.
  for (std::size_t at = text.find(kName); at != std::string_view::npos; at = text.find(kName, at)) {
    at += kName.size();
    const std::string name(text.substr(at, text.find('"', at) - at));
    const std::size_t begin = text.find(kBody, at) + kBody.size();
    const std::size_t end = text.find("\n--", begin);
    const std::string_view encoded = text.substr(begin, end - begin);
    // The buffer is sized to the encoded length, more than the three quarters the decoded bytes
    // need, and is replaced only when a larger part comes.
    if (out_room < encoded.size()) {
      out_room = encoded.size();
      out = std::make_unique_for_overwrite<unsigned char[]>(out_room);
    }
    const std::size_t n = Decode(encoded, out.get());
    // Names are taken relative to the one open output folder, and an existing file is truncated.
    const int w = ::openat(out_dir, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (w < 0) std::exit(1);
    WriteAll(w, out.get(), n);
    ::close(w);
    at = end;
  }
}

}  // namespace

double ExtractionFloor(const fs::path& store, const fs::path& out, unsigned threads) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(store / "cur")) files.push_back(entry.path());
  // Sorting makes the threads take the files in name order.
  std::sort(files.begin(), files.end());
  fs::remove_all(out);
  fs::create_directories(out);
  const int out_dir = ::open(out.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (out_dir < 0) std::exit(1);
  ::sync();
  const auto start = std::chrono::steady_clock::now();
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      std::vector<char> in;
      std::unique_ptr<unsigned char[]> decoded;
      std::size_t room = 0;
      // next++ gives each index to exactly one thread; a thread ends once its index passes the
      // last file.
      for (std::size_t i; (i = next++) < files.size();) Extract(files[i], out_dir, in, decoded, room);
    });
  for (auto& worker : workers) worker.join();
  // The time covers the threads' reads, decodes and writes, but not the listing, the clearing or
  // the closing of the folder.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ::close(out_dir);
  return seconds;
}

}  // namespace bench
