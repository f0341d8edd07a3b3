// Finds where each MIME part lies in a message's bytes, so a part can be kept,
// cut out or read exactly as it stands.
#include "host/mail/layout.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/mail/gmime_wrap.h"
#include "platform/file_of_data.h"

namespace host::mail::detail {

namespace {

// Bytes read at once: long enough for any header block of usual size and
// for a base64 body to be scanned in few reads.
constexpr std::size_t kWindowBytes = std::size_t{256} << 10;

// Line breaks count as blanks too, so a delimiter line may end in trailing spaces followed by
// "\r\n" and still pass OnlyBlanks.
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// The whole message is already in memory, so From hands out substrings of it and the window and
// read function stay unused.
MessageBytes::MessageBytes(std::string_view memory) : memory_(memory), in_memory_(true), size_(memory.size()) {}

// The window starts empty at offset 0, so the first From call always reads.
MessageBytes::MessageBytes(std::uint64_t size, ReadAt read) : size_(size), read_(std::move(read)) {}

MessageBytes::ReadAt MessageBytes::FromFile(int fd, std::filesystem::path file) {
  // The lambda copies `fd` and never closes it, so the descriptor must stay open as long as the
  // ReadAt is in use. A negative result raises an error that uses errno and names `file`.
  return [fd, file = std::move(file)](std::uint64_t offset, char* out, std::size_t size) {
    const long long done = platform::ReadAt(fd, offset, {reinterpret_cast<std::uint8_t*>(out), size});
    if (done < 0) RaiseIoError(errno, "read", file);
    return static_cast<std::size_t>(done);
  };
}

// Beyond Size() the answer is empty. Otherwise a `p` outside the current window refills the window
// starting at `p`, up to 256 KiB but never past Size(). For example, with Size() 300 KiB and p at
// 200 KiB, the window holds 100 KiB. A short read shrinks the window, and an empty read gives an
// empty view, which every caller treats as the end.
std::string_view MessageBytes::From(std::uint64_t p) {
  if (p >= size_) return {};
  if (in_memory_) return memory_.substr(static_cast<std::size_t>(p));
  if (p < window_at_ || p >= window_at_ + window_.size()) {
    window_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kWindowBytes, size_ - p)));
    window_.resize(read_(p, window_.data(), window_.size()));
    window_at_ = p;
    if (window_.empty()) return {};
  }
  return std::string_view(window_).substr(static_cast<std::size_t>(p - window_at_));
}

// The search runs window by window with memchr, clipped to `end`. For "ab\ncd" and p 0 the answer
// is 3, the offset just after the '\n'.
std::uint64_t MessageBytes::LineEnd(std::uint64_t p, std::uint64_t end) {
  while (p < end) {
    std::string_view view = From(p);
    if (view.empty()) return end;
    if (view.size() > end - p) view = view.substr(0, static_cast<std::size_t>(end - p));
    if (const void* lf = std::memchr(view.data(), '\n', view.size()))
      return p + static_cast<std::uint64_t>(static_cast<const char*>(lf) - view.data()) + 1;
    p += view.size();
  }
  return end;
}

// The comparison goes piece by piece, so `text` may straddle two windows. It fails unless all of
// `text` fits before `end`.
bool MessageBytes::StartsWith(std::uint64_t p, std::uint64_t end, std::string_view text) {
  if (p > end || end - p < text.size()) return false;
  while (!text.empty()) {
    const std::string_view view = From(p);
    if (view.empty()) return false;
    const std::size_t n = std::min(view.size(), text.size());
    if (view.compare(0, n, text.substr(0, n)) != 0) return false;
    text.remove_prefix(n);
    p += n;
  }
  return true;
}

bool MessageBytes::IsBlankLine(std::uint64_t p, std::uint64_t end) {
  return StartsWith(p, end, "\n") || StartsWith(p, end, "\r\n");
}

// An empty range is all blanks. A short read also answers true, because the bytes that could not
// be read are not counted against the range.
bool MessageBytes::OnlyBlanks(std::uint64_t from, std::uint64_t to) {
  while (from < to) {
    std::string_view view = From(from);
    if (view.empty()) return true;
    if (view.size() > to - from) view = view.substr(0, static_cast<std::size_t>(to - from));
    if (!std::all_of(view.begin(), view.end(), Blank)) return false;
    from += view.size();
  }
  return true;
}

// For "x\r\n--b" and p 3 the answer is 2. Both calls to From may move the window, so earlier views
// from From must not be used afterwards.
std::size_t MessageBytes::BreakBefore(std::uint64_t p) {
  if (p == 0 || p > size_ || From(p - 1).front() != '\n') return 0;
  return (p >= 2 && From(p - 2).front() == '\r') ? 2 : 1;
}

// The result is shorter than asked for when a read comes back short.
std::string MessageBytes::Read(std::uint64_t from, std::uint64_t to) {
  std::string out;
  while (from < to) {
    std::string_view view = From(from);
    if (view.empty()) break;
    if (view.size() > to - from) view = view.substr(0, static_cast<std::size_t>(to - from));
    out += view;
    from += view.size();
  }
  return out;
}

// `carry` keeps the last needle.size()-1 bytes searched. For a five-byte needle cut by a window
// edge, its first four bytes wait in `carry` until the next window completes it.
bool MessageBytes::Contains(std::string_view needle) {
  if (needle.empty()) return true;
  std::string carry;  // the end of what was searched, for a needle cut by the window
  for (std::uint64_t p = 0; p < size_;) {
    const std::string_view view = From(p);
    if (view.empty()) break;
    std::string hay = carry;
    hay += view;
    if (hay.find(needle) != std::string::npos) return true;
    carry = hay.substr(hay.size() - std::min(hay.size(), needle.size() - 1));
    p += view.size();
  }
  return false;
}

namespace {

// GObject allocates this instance without running C++ constructors, so the C++ members are plain
// pointers. They are created in source_stream_init and deleted in SourceFinalize.
struct SourceStream {
  GMimeStream parent;
  std::shared_ptr<const StreamSource>* source;  // owned
  std::string* window;                          // owned; the bytes at window_at
  gint64 window_at;
};
struct SourceStreamClass {
  GMimeStreamClass parent_class;
};

GType source_stream_get_type();
G_DEFINE_TYPE(SourceStream, source_stream, GMIME_TYPE_STREAM)

SourceStream* AsSource(GMimeStream* stream) { return reinterpret_cast<SourceStream*>(stream); }
const StreamSource& SourceOf(GMimeStream* stream) { return **AsSource(stream)->source; }

// A `bound_end` below zero means the stream has no upper bound. Either way the end is clipped to
// the size of the source.
gint64 EndOf(GMimeStream* stream) {
  const auto size = static_cast<gint64>(SourceOf(stream).size);
  return stream->bound_end < 0 ? size : std::min(stream->bound_end, size);
}

// The length is first clipped to the stream's end. A request of at least kWindowBytes that misses
// the window goes straight into `buffer`; a smaller one refills the window at the current
// position. A hit copies out only what the window holds from there, so the result may be shorter
// than `length`.
ssize_t SourceRead(GMimeStream* stream, char* buffer, size_t length) {
  SourceStream* self = AsSource(stream);
  const gint64 end = EndOf(stream);
  if (stream->position >= end) return 0;
  length = static_cast<size_t>(std::min<gint64>(static_cast<gint64>(length), end - stream->position));
  std::string& window = *self->window;
  const gint64 at = stream->position;
  if (at < self->window_at || at >= self->window_at + static_cast<gint64>(window.size())) {
    // Past the window: read the next one, unless the caller asked for more.
    if (length >= kWindowBytes) {
      try {
        const std::size_t n = SourceOf(stream).read(static_cast<std::uint64_t>(at), buffer, length);
        stream->position += static_cast<gint64>(n);
        return static_cast<ssize_t>(n);
      } catch (...) {
        SourceOf(stream).failed = true;  // no exception may cross GMime's C code
        return -1;
      }
    }
    try {
      window.resize(static_cast<std::size_t>(std::min<gint64>(static_cast<gint64>(kWindowBytes), end - at)));
      window.resize(SourceOf(stream).read(static_cast<std::uint64_t>(at), window.data(), window.size()));
      self->window_at = at;
    } catch (...) {
      window.clear();
      SourceOf(stream).failed = true;
      return -1;
    }
  }
  // `at` lies inside the window at this point, because the branch above either returned or
  // refilled the window starting at `at`.
  const std::size_t n = std::min(length, window.size() - static_cast<std::size_t>(at - self->window_at));
  std::copy_n(window.data() + (at - self->window_at), n, buffer);
  stream->position += static_cast<gint64>(n);
  return static_cast<ssize_t>(n);
}

// Writing is refused, so the stream is read-only.
ssize_t SourceWrite(GMimeStream*, const char*, size_t) { return -1; }
int SourceNothing(GMimeStream*) { return 0; }
gboolean SourceEos(GMimeStream* stream) { return stream->position >= EndOf(stream); }
int SourceReset(GMimeStream* stream) {
  stream->position = stream->bound_start;
  return 0;
}
// Any target before `bound_start` or past the clipped end is refused with -1. SEEK_END counts from
// the clipped end.
gint64 SourceSeek(GMimeStream* stream, gint64 offset, GMimeSeekWhence whence) {
  gint64 real = offset;
  if (whence == GMIME_STREAM_SEEK_CUR) real = stream->position + offset;
  if (whence == GMIME_STREAM_SEEK_END) real = EndOf(stream) + offset;
  if (real < stream->bound_start || real > EndOf(stream)) return -1;
  stream->position = real;
  return real;
}
gint64 SourceTell(GMimeStream* stream) { return stream->position; }
gint64 SourceLength(GMimeStream* stream) { return EndOf(stream) - stream->bound_start; }

// Each stream, substreams included, gets a window of its own. All of them share the source through
// the shared_ptr, which keeps the source alive while any of them exists.
GMimeStream* NewStream(const std::shared_ptr<const StreamSource>& source, gint64 start, gint64 end) {
  auto* stream = static_cast<SourceStream*>(g_object_new(source_stream_get_type(), nullptr));
  *stream->source = source;
  g_mime_stream_construct(GMIME_STREAM(stream), start, end);
  return GMIME_STREAM(stream);
}

GMimeStream* SourceSubstream(GMimeStream* stream, gint64 start, gint64 end) {
  return NewStream(*AsSource(stream)->source, start, end);
}

void source_stream_init(SourceStream* stream) {
  stream->source = new std::shared_ptr<const StreamSource>();
  stream->window = new std::string();
  stream->window_at = 0;
}

void SourceFinalize(GObject* object) {
  SourceStream* stream = reinterpret_cast<SourceStream*>(object);
  delete stream->source;
  delete stream->window;
  G_OBJECT_CLASS(source_stream_parent_class)->finalize(object);
}

void source_stream_class_init(SourceStreamClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = SourceFinalize;
  GMimeStreamClass* stream = GMIME_STREAM_CLASS(klass);
  stream->read = SourceRead;
  stream->write = SourceWrite;
  stream->flush = SourceNothing;
  stream->close = SourceNothing;
  stream->eos = SourceEos;
  stream->reset = SourceReset;
  stream->seek = SourceSeek;
  stream->tell = SourceTell;
  stream->length = SourceLength;
  stream->substream = SourceSubstream;
}

}  // namespace

// -1 leaves the stream unbounded, so it reaches to the end of the source.
GMimeStream* NewSourceStream(std::shared_ptr<const StreamSource> source) { return NewStream(source, 0, -1); }

bool IsSourceStream(GMimeStream* stream) {
  return stream && G_TYPE_CHECK_INSTANCE_TYPE(stream, source_stream_get_type());
}

// The first line that is only "\n" or "\r\n" ends the fields, and the body starts after it. For
// "A: 1\n\nbody" from 0 this gives {5, 6}. With no blank line both values are `end`.
HeaderBlock FindHeaderBlock(MessageBytes& bytes, std::uint64_t begin, std::uint64_t end) {
  for (std::uint64_t p = begin; p < end; p = bytes.LineEnd(p, end))
    if (bytes.IsBlankLine(p, end)) return {p, bytes.LineEnd(p, end)};
  return {end, end};
}

// Only the root's body is found here. The delimiters and children are found later, by Map, when At
// asks for them.
Layout::Layout(MessageBytes& bytes, GMimeMessage* message)
    : bytes_(bytes), top_(message ? g_mime_message_get_mime_part(message) : nullptr) {
  root_.begin = 0;
  root_.end = bytes.Size();
  root_.body = FindHeaderBlock(bytes, 0, bytes.Size()).body;
}

// Finds the delimiters of `entity`, a multipart, and the bounds of its
// parts. False when they do not give the parts GMime found.
bool Layout::Map(Entity& entity, GMimeObject* object) {
  // `mapped` is set before any early return, so a failed map is never tried again. Its `children`
  // stay empty, and At then answers null for every index below it.
  entity.mapped = true;
  if (!GMIME_IS_MULTIPART(object)) return true;
  GMimeMultipart* multipart = GMIME_MULTIPART(object);
  const int count = g_mime_multipart_get_count(multipart);
  const char* boundary = g_mime_multipart_get_boundary(multipart);
  // A multipart with no boundary can only match GMime when GMime found no parts.
  if (!boundary) return count == 0;
  const std::string delimiter = std::string("--") + boundary;
  // Only lines starting with "--boundary" count. "--" plus blanks after it closes the multipart,
  // and blanks alone open a part. A line with anything else after the boundary text, such as a
  // longer boundary, is skipped.
  for (std::uint64_t p = entity.body; p < entity.end; p = bytes_.LineEnd(p, entity.end)) {
    if (!bytes_.StartsWith(p, entity.end, delimiter)) continue;
    const std::uint64_t after = p + delimiter.size();
    const std::uint64_t line_end = bytes_.LineEnd(p, entity.end);
    if (bytes_.StartsWith(after, line_end, "--") && bytes_.OnlyBlanks(after + 2, line_end)) {
      entity.close = p;
      break;
    }
    if (bytes_.OnlyBlanks(after, line_end)) entity.delimiters.push_back(p);
  }
  if (entity.delimiters.size() != static_cast<std::size_t>(count)) return false;
  entity.children.resize(entity.delimiters.size());
  for (std::size_t k = 0; k < entity.delimiters.size(); ++k) {
    Entity& child = entity.children[k];
    // For "--b\nX\r\n--b--" the child begins at 4. The next delimiter is at 7 and BreakBefore(7)
    // is 2, so the child ends at 5 and holds just "X". With no close delimiter, the last child
    // runs to the entity's end.
    child.begin = bytes_.LineEnd(entity.delimiters[k], entity.end);
    const std::uint64_t next = k + 1 < entity.delimiters.size() ? entity.delimiters[k + 1] : entity.close;
    child.end = next == kNone ? entity.end : next - bytes_.BreakBefore(next);
    // When two delimiters come straight after each other, `next` minus the break lands before
    // `begin`. This clamp turns that part into an empty range.
    child.end = std::max(child.end, child.begin);
    child.body = FindHeaderBlock(bytes_, child.begin, child.end).body;
  }
  return true;
}

// The path is walked alongside GMime's objects, mapping each multipart only when it is first
// passed through. The answer is null when an object is missing, a map fails, a step has no
// multipart to descend into, or an index is out of range.
const Entity* Layout::At(const PartPath& path) {
  Entity* at = &root_;
  GMimeObject* object = top_;
  for (int index : path) {
    if (!object) return nullptr;
    if (!at->mapped && !Map(*at, object)) return nullptr;
    if (!GMIME_IS_MULTIPART(object) || index < 0 || static_cast<std::size_t>(index) >= at->children.size())
      return nullptr;
    at = &at->children[static_cast<std::size_t>(index)];
    object = g_mime_multipart_get_part(GMIME_MULTIPART(object), index);
  }
  if (!object) return nullptr;
  // The last entity is mapped too. For a part that is not a multipart, Map only marks it.
  if (!at->mapped && !Map(*at, object)) return nullptr;
  return at;
}

std::optional<ContentRange> AttachedMessageRange(Layout& layout, GMimeObject* part, const PartPath& path) {
  ContentRange range;
  // With no encoding header the bytes are taken as they stand. Base64 is only flagged, and any
  // other encoding, such as quoted-printable, gives no range.
  if (const char* encoding = g_mime_object_get_header(part, "Content-Transfer-Encoding")) {
    switch (g_mime_content_encoding_from_string(encoding)) {
      case GMIME_CONTENT_ENCODING_BASE64: range.base64 = true; break;
      case GMIME_CONTENT_ENCODING_DEFAULT:
      case GMIME_CONTENT_ENCODING_7BIT:
      case GMIME_CONTENT_ENCODING_8BIT:
      case GMIME_CONTENT_ENCODING_BINARY: break;
      default: return std::nullopt;
    }
  }
  const Entity* entity = layout.At(path);
  if (!entity) return std::nullopt;
  // The range runs from after the part's own header block to the part's end, which excludes the
  // line break before the next delimiter.
  range.offset = entity->body;
  range.length = entity->end - entity->body;
  return range;
}

}  // namespace host::mail::detail
