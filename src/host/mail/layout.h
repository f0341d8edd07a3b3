#pragma once
// Internal to the store: where the parts of a message lie in its bytes. GMime
// finds the structure; the layout finds the bytes of each part (its header
// block, its body, the delimiter lines around it) so that a part can be kept,
// cut out or read exactly as it stands. The bytes are read through a window
// of fixed size, from memory, from the file or from a planned rewrite, so a
// message of any size costs the same memory here.

#include <gmime/gmime.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/mail/mime.h"

namespace host::mail::detail {

inline constexpr std::uint64_t kNone = std::numeric_limits<std::uint64_t>::max();

// The bytes of a message, seen through a window. `read` fills `out` with
// the bytes at `offset` and answers how many (fewer only at the end); it
// raises runtime::Error when they cannot be read.
class MessageBytes {
 public:
  using ReadAt = std::function<std::size_t(std::uint64_t offset, char* out, std::size_t size)>;
  explicit MessageBytes(std::string_view memory);
  MessageBytes(std::uint64_t size, ReadAt read);
  // Reads `fd` at offsets (pread), raising an error that names `file`.
  static ReadAt FromFile(int fd, std::filesystem::path file);

  std::uint64_t Size() const { return size_; }
  // The bytes from `p` to the end of the window: at least one when p < Size().
  std::string_view From(std::uint64_t p);
  // The start of the line after the one at `p`; `end` when no line break
  // comes before it.
  std::uint64_t LineEnd(std::uint64_t p, std::uint64_t end);
  bool StartsWith(std::uint64_t p, std::uint64_t end, std::string_view text);
  bool IsBlankLine(std::uint64_t p, std::uint64_t end);
  bool OnlyBlanks(std::uint64_t from, std::uint64_t to);
  // 1 or 2 for the line break ("\n", "\r\n") that ends just before `p`; 0 for none.
  std::size_t BreakBefore(std::uint64_t p);
  // The bytes of a short stretch (a header block, a line).
  std::string Read(std::uint64_t from, std::uint64_t to);
  bool Contains(std::string_view needle);

 private:
  std::string_view memory_;
  bool in_memory_ = false;
  std::uint64_t size_ = 0;
  ReadAt read_;
  std::string window_;
  std::uint64_t window_at_ = 0;
};

// Bytes for GMime to parse: read at offsets, through a window of fixed
// size per stream, so that a parse makes a few large reads rather than one
// for every few kilobytes. `failed` is set when a read raised (the parse
// then stops short of the end).
struct StreamSource {
  MessageBytes::ReadAt read;
  std::uint64_t size = 0;
  mutable bool failed = false;
};
GMimeStream* NewSourceStream(std::shared_ptr<const StreamSource> source);
bool IsSourceStream(GMimeStream* stream);

// Where the header fields of an entity end (at the blank line, as GMime reads
// them: a line that is no field there is skipped, not taken for the body) and
// its body begins (after that line).
struct HeaderBlock {
  std::uint64_t fields_end, body;
};
HeaderBlock FindHeaderBlock(MessageBytes& bytes, std::uint64_t begin, std::uint64_t end);

struct Entity {
  std::uint64_t begin = 0, end = 0;  // headers and body; the line break before the next delimiter excluded
  std::uint64_t body = 0;
  bool mapped = false;                    // the delimiters below are found
  std::vector<std::uint64_t> delimiters;  // start of each child's delimiter line
  std::uint64_t close = kNone;            // start of the close-delimiter line
  std::vector<Entity> children;
};

// The byte layout of one parse of a message, found only where it is asked
// for: the delimiters of a multipart are looked for when a part below it is.
class Layout {
 public:
  Layout(MessageBytes& bytes, GMimeMessage* message);
  // The entity at `path`; null when there is none, or when the delimiters
  // found above it do not give the parts GMime found.
  const Entity* At(const PartPath& path);
  MessageBytes& Bytes() { return bytes_; }

 private:
  bool Map(Entity& entity, GMimeObject* object);

  MessageBytes& bytes_;
  GMimeObject* top_;
  Entity root_;
};

// Where the content of the attached message at `path` lies: its bytes as
// they stand in the part, after the part's own header fields; none when the
// layout does not give it.
std::optional<ContentRange> AttachedMessageRange(Layout& layout, GMimeObject* part, const PartPath& path);

}  // namespace host::mail::detail
