// Writing a changed message. GMime finds the structure of the file as it
// lies on disk, read in chunks; the layout finds the bytes of its parts; the
// new file is then a plan of stretches of the original (every part that is
// not removed keeps its bytes exactly: GMime's own writer would add a blank
// line after every inner multipart and tidy line breaks), short texts
// (delimiters, header fields) and the added files, encoded as they are read.
// The plan is parsed again, as the stream it will be, and must give exactly
// the parts expected before a byte of it is written; so a message of any
// size or depth is rewritten in a few megabytes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>

#include "host/mail/decode.h"
#include "host/mail/gmime_wrap.h"
#include "host/mail/layout.h"
#include "host/mail/mime.h"
#include "runtime/error.h"

namespace host::mail::detail {

namespace gm {

GRef<GMimeObject> AttachmentPart(const NewPart& add) {
  const std::size_t slash = add.content_type.find('/');
  const std::string type = slash == std::string::npos ? "application" : add.content_type.substr(0, slash);
  const std::string subtype = slash == std::string::npos ? "octet-stream" : add.content_type.substr(slash + 1);
  GRef<GMimePart> part(g_mime_part_new_with_type(type.c_str(), subtype.c_str()));
  if (type == "text") g_mime_object_set_content_type_parameter(GMIME_OBJECT(part.get()), "charset", "utf-8");
  g_mime_part_set_filename(part.get(), add.file_name.c_str());
  const std::string& bytes = add.bytes ? *add.bytes : std::string();
  GRef<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(bytes.data(), bytes.size()));
  GRef<GMimeDataWrapper> content(g_mime_data_wrapper_new_with_stream(stream.get(), GMIME_CONTENT_ENCODING_DEFAULT));
  g_mime_part_set_content(part.get(), content.get());
  // Base64 keeps every byte, line breaks included, whatever the file holds.
  g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
  return GRef<GMimeObject>(GMIME_OBJECT(part.release()));
}

}  // namespace gm

namespace {

using namespace gm;

// Bytes moved at once: from the original to the new file, and compared when
// the plan is checked.
constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// Base64 as mail writers lay it out: lines of 76 characters (57 bytes).
constexpr std::size_t kLineBytes = 57;
constexpr std::size_t kLineChars = 76;

std::size_t EncodeLine(const unsigned char* in, std::size_t n, char* out) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  char* o = out;
  std::size_t i = 0;
  for (; i + 2 < n; i += 3) {
    *o++ = kAlphabet[in[i] >> 2];
    *o++ = kAlphabet[((in[i] & 3) << 4) | (in[i + 1] >> 4)];
    *o++ = kAlphabet[((in[i + 1] & 15) << 2) | (in[i + 2] >> 6)];
    *o++ = kAlphabet[in[i + 2] & 63];
  }
  if (i < n) {
    const unsigned char b = i + 1 < n ? in[i + 1] : 0;
    *o++ = kAlphabet[in[i] >> 2];
    *o++ = kAlphabet[((in[i] & 3) << 4) | (b >> 4)];
    *o++ = i + 1 < n ? kAlphabet[(b & 15) << 2] : '=';
    *o++ = '=';
  }
  return static_cast<std::size_t>(o - out);
}

// --- The new file, as a plan over the original --------------------------------

class Plan {
 public:
  Plan(int original, std::filesystem::path file, std::string newline)
      : original_(MessageBytes::FromFile(original, file)), file_(std::move(file)), newline_(std::move(newline)) {}

  void Copy(std::uint64_t from, std::uint64_t to) {
    if (to <= from) return;
    if (!pieces_.empty() && pieces_.back().kind == Kind::Copy && pieces_.back().from + pieces_.back().length == from) {
      pieces_.back().length += to - from;
      size_ += to - from;
      return;
    }
    Add({Kind::Copy, from, to - from, {}, nullptr});
  }
  void Text(std::string text) {
    if (text.empty()) return;
    const std::uint64_t length = text.size();
    Add({Kind::Text, 0, length, std::move(text), nullptr});
  }
  // `bytes` in base64 lines, without a line break after the last.
  void Base64(std::shared_ptr<const std::string> bytes) {
    const std::uint64_t n = bytes->size();
    if (n == 0) return;
    const std::uint64_t lines = (n + kLineBytes - 1) / kLineBytes;
    Add({Kind::Base64, 0, (n + 2) / 3 * 4 + (lines - 1) * newline_.size(), {}, std::move(bytes)});
  }

  std::uint64_t Size() const { return size_; }
  const std::filesystem::path& File() const { return file_; }

  // The new file's bytes at `offset`; fewer than asked only at its end.
  // Raises runtime::Error when the original cannot be read.
  std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t size) const {
    std::size_t done = 0;
    auto it = std::upper_bound(pieces_.begin(), pieces_.end(), offset,
                               [](std::uint64_t at, const Piece& piece) { return at < piece.start; });
    if (it != pieces_.begin()) --it;
    for (; it != pieces_.end() && done < size; ++it) {
      const Piece& piece = *it;
      const std::uint64_t at = offset + done;
      if (at >= piece.start + piece.length) continue;
      const std::uint64_t within = at - piece.start;
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, piece.length - within));
      switch (piece.kind) {
        case Kind::Copy: ReadOriginal(piece.from + within, out + done, n); break;
        case Kind::Text: std::memcpy(out + done, piece.text.data() + within, n); break;
        case Kind::Base64: ReadBase64(*piece.bytes, within, out + done, n); break;
      }
      done += n;
    }
    return done;
  }

 private:
  enum class Kind { Copy, Text, Base64 };
  struct Piece {
    Kind kind;
    std::uint64_t from;    // Copy: where in the original
    std::uint64_t length;  // bytes in the new file
    std::string text;
    std::shared_ptr<const std::string> bytes;  // Base64: the content
    std::uint64_t start = 0;                   // where in the new file
  };

  void Add(Piece piece) {
    piece.start = size_;
    size_ += piece.length;
    pieces_.push_back(std::move(piece));
  }

  void ReadOriginal(std::uint64_t offset, char* out, std::size_t n) const {
    if (original_(offset, out, n) < n) RaiseIoError(EIO, "read", file_);  // cut short since it was parsed
  }

  void ReadBase64(const std::string& bytes, std::uint64_t within, char* out, std::size_t n) const {
    const std::size_t stride = kLineChars + newline_.size();
    char line[kLineChars + 2];
    for (std::size_t done = 0; done < n;) {
      const std::uint64_t at = within + done;
      const std::uint64_t index = at / stride;
      const std::size_t column = static_cast<std::size_t>(at % stride);
      const std::uint64_t first = index * kLineBytes;
      const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kLineBytes, bytes.size() - first));
      std::size_t length = EncodeLine(reinterpret_cast<const unsigned char*>(bytes.data()) + first, count, line);
      if (first + count < bytes.size()) {
        std::memcpy(line + length, newline_.data(), newline_.size());
        length += newline_.size();
      }
      const std::size_t take = std::min(n - done, length - column);
      std::memcpy(out + done, line + column, take);
      done += take;
    }
  }

  MessageBytes::ReadAt original_;
  std::filesystem::path file_;
  std::string newline_;
  std::vector<Piece> pieces_;
  std::uint64_t size_ = 0;
};

// --- What a reader gets out of a message ------------------------------------

// One part as a reader lists it: what it is called and typed, and where its
// bytes are, as they stand (equal bytes under the same encoding decode the
// same, so nothing is decoded to compare them).
struct Leaf {
  PartPath path;
  std::string key;                 // type, name, content id, encoding
  GMimeStream* content = nullptr;  // a part's content as it stands, owned by its parse
  GMimeContentEncoding encoding = GMIME_CONTENT_ENCODING_DEFAULT;
  std::optional<ContentRange> range;  // an attached message's bytes
  bool message = false;
};

// An inline part counts with its Content-ID: a removal that moves the root
// of its multipart/related would make it read as a plain attachment. An
// attached message counts with all of its bytes, which a changed layout
// around it could change; what lies inside it is those bytes.
void CollectLeaves(GMimeObject* object, PartPath& path, std::vector<Leaf>& out, bool inline_in_related = false) {
  if (!object) return;
  if (GMIME_IS_MULTIPART(object)) {
    GMimeMultipart* multipart = GMIME_MULTIPART(object);
    const int root = MimeTypeOf(object) == "multipart/related" ? RelatedRoot(multipart) : -1;
    for (int i = 0, n = g_mime_multipart_get_count(multipart); i < n; ++i) {
      path.push_back(i);
      CollectLeaves(g_mime_multipart_get_part(multipart, i), path, out, root >= 0 ? i != root : inline_in_related);
      path.pop_back();
    }
    return;
  }
  if (GMIME_IS_MESSAGE_PART(object)) {
    Leaf leaf;
    leaf.path = path;
    leaf.message = true;
    leaf.key = "message";
    if (GMimeMessage* inner = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object))) {
      // Its bytes may read otherwise where the boundaries around them changed.
      leaf.key += '\0' + Text(g_mime_message_get_subject(inner));
      std::vector<Leaf> below;
      PartPath inside;
      CollectLeaves(g_mime_message_get_mime_part(inner), inside, below);
      for (const Leaf& part : below)
        leaf.key += '\0' + part.key + '\0' + std::to_string(part.content ? g_mime_stream_length(part.content) : -1);
    }
    out.push_back(std::move(leaf));
    return;
  }
  if (!GMIME_IS_PART(object)) return;
  GMimeDataWrapper* wrapper = g_mime_part_get_content(GMIME_PART(object));
  GMimeStream* content = wrapper ? g_mime_data_wrapper_get_stream(wrapper) : nullptr;
  const std::string type = MimeTypeOf(object);
  const std::string name = Text(g_mime_part_get_filename(GMIME_PART(object)));
  if (type == "text/plain" && name.empty() && (!content || g_mime_stream_length(content) <= 0))
    return;  // an empty body says nothing
  const std::string id = inline_in_related ? Text(g_mime_object_get_content_id(object)) : std::string();
  Leaf leaf;
  leaf.path = path;
  leaf.encoding = wrapper ? g_mime_data_wrapper_get_encoding(wrapper) : GMIME_CONTENT_ENCODING_DEFAULT;
  leaf.key = type + '\0' + name + '\0' + id;
  leaf.content = content;
  out.push_back(std::move(leaf));
}

// The leaves of a parse, each attached message found in the layout; none
// when one of them cannot be found there.
std::optional<std::vector<Leaf>> LeavesOf(GMimeMessage* message, Layout& layout) {
  std::vector<Leaf> leaves;
  PartPath path;
  if (message) CollectLeaves(g_mime_message_get_mime_part(message), path, leaves);
  for (Leaf& leaf : leaves) {
    if (!leaf.message) continue;
    const Entity* entity = layout.At(leaf.path);
    if (!entity) return std::nullopt;
    leaf.range = ContentRange{entity->body, entity->end - entity->body, false};
  }
  return leaves;
}

// Hands the content of a part out in pieces, as its stream holds it.
class StreamReader {
 public:
  // The content as it stands, or decoded from `encoding`.
  explicit StreamReader(GMimeStream* stream, std::optional<GMimeContentEncoding> encoding = std::nullopt)
      : buffer_(kChunkBytes, '\0') {
    if (!stream) return;
    stream_ = GRef<GMimeStream>(g_mime_stream_substream(stream, stream->bound_start, stream->bound_end));
    if (!stream_) return;
    g_mime_stream_reset(stream_.get());
    if (encoding && *encoding != GMIME_CONTENT_ENCODING_DEFAULT && *encoding != GMIME_CONTENT_ENCODING_7BIT &&
        *encoding != GMIME_CONTENT_ENCODING_8BIT && *encoding != GMIME_CONTENT_ENCODING_BINARY) {
      GRef<GMimeStream> filtered(g_mime_stream_filter_new(stream_.get()));
      GRef<GMimeFilter> decoder(g_mime_filter_basic_new(*encoding, FALSE));
      g_mime_stream_filter_add(GMIME_STREAM_FILTER(filtered.get()), decoder.get());
      stream_ = std::move(filtered);
    }
  }
  // The next piece; empty at the end. False when the stream failed.
  bool Next(std::string_view& piece) {
    piece = {};
    // A file stream fails a read at its end rather than answer 0.
    if (!stream_ || g_mime_stream_eos(stream_.get())) return true;
    const ssize_t n = g_mime_stream_read(stream_.get(), buffer_.data(), buffer_.size());
    if (n < 0) return false;
    piece = std::string_view(buffer_.data(), static_cast<std::size_t>(n));
    return true;
  }

 private:
  GRef<GMimeStream> stream_;
  std::string buffer_;
};

// Compares two sources of pieces to their ends.
template <class A, class B>
bool SamePieces(A next_a, B next_b) {
  std::string_view a, b;
  for (;;) {
    if (a.empty() && !next_a(a)) return false;
    if (b.empty() && !next_b(b)) return false;
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    const std::size_t n = std::min(a.size(), b.size());
    if (a.substr(0, n) != b.substr(0, n)) return false;
    a.remove_prefix(n);
    b.remove_prefix(n);
  }
}

// Pieces of a stretch of message bytes.
auto RangePieces(MessageBytes& bytes, const ContentRange& range) {
  return [&bytes, at = range.offset, end = range.offset + range.length](std::string_view& piece) mutable {
    piece = at < end ? bytes.From(at) : std::string_view();
    if (piece.size() > end - at) piece = piece.substr(0, static_cast<std::size_t>(end - at));
    at += piece.size();
    return true;
  };
}

auto StreamPieces(StreamReader& reader) {
  return [&reader](std::string_view& piece) { return reader.Next(piece); };
}

// The contents of two parts of one encoding read the same: their bytes are
// the same, or (where a line break before a boundary came or went) what
// they decode to is.
bool SameContent(const Leaf& a, const Leaf& b) {
  {
    StreamReader raw_a(a.content), raw_b(b.content);
    if (SamePieces(StreamPieces(raw_a), StreamPieces(raw_b))) return true;
  }
  StreamReader decoded_a(a.content, a.encoding), decoded_b(b.content, b.encoding);
  return SamePieces(StreamPieces(decoded_a), StreamPieces(decoded_b));
}

// --- Header fields of the top entity -----------------------------------------

struct Fields {
  std::string message;  // every field but the Content-* ones, each with its line break
  std::string content;  // the Content-* fields
  bool has_mime_version = false;
  std::uint64_t body = 0;
};

Fields SplitTopHeaders(MessageBytes& bytes, const std::string& newline) {
  Fields out;
  const HeaderBlock block = FindHeaderBlock(bytes, 0, bytes.Size());
  out.body = block.body;
  const std::string s = bytes.Read(0, block.fields_end);
  std::string* current = &out.message;
  for (std::size_t p = 0; p < s.size();) {
    std::size_t line_end = s.find('\n', p);
    line_end = line_end == std::string::npos ? s.size() : line_end + 1;
    std::string line = s.substr(p, line_end - p);
    if (line.empty() || line.back() != '\n') line += newline;
    if (s[p] != ' ' && s[p] != '\t') {
      const std::size_t colon = line.find(':');
      std::string name = line.substr(0, colon == std::string::npos ? 0 : colon);
      while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
      for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      current = name.rfind("content-", 0) == 0 ? &out.content : &out.message;
      if (name == "mime-version") out.has_mime_version = true;
    }
    *current += line;
    p = line_end;
  }
  return out;
}

std::string NewBoundary(MessageBytes& bytes) {
  std::mt19937_64 random{std::random_device{}()};
  for (;;) {
    char tail[17];
    std::snprintf(tail, sizeof tail, "%016llx", static_cast<unsigned long long>(random()));
    std::string boundary = std::string("=-lumivane-") + tail;
    if (!bytes.Contains(boundary)) return boundary;
  }
}

// --- Cutting and joining -------------------------------------------------------

struct AddedText {
  std::string head;  // the part's header fields and the blank line after them
  std::shared_ptr<const std::string> bytes;
};

// Text, then (when `part` is set) a part: its head and its content in base64.
struct Piece {
  std::string text;
  const AddedText* part = nullptr;
};

struct Edit {
  std::uint64_t begin, end;
  std::vector<Piece> pieces;
};

void Put(Plan& plan, const std::vector<Piece>& pieces) {
  for (const Piece& piece : pieces) {
    plan.Text(piece.text);
    if (piece.part) {
      plan.Text(piece.part->head);
      plan.Base64(piece.part->bytes);
    }
  }
}

// The original from `from` to its end with the edits made: at one offset
// what is inserted comes first, then what is removed is skipped.
void PutEdited(Plan& plan, std::uint64_t from, std::uint64_t to, std::vector<Edit> edits) {
  std::stable_sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) {
    return a.begin != b.begin ? a.begin < b.begin : (a.end - a.begin) < (b.end - b.begin);
  });
  std::uint64_t at = from;
  for (const Edit& e : edits) {
    if (e.begin > at) plan.Copy(at, e.begin);
    Put(plan, e.pieces);
    at = std::max(at, e.end);
  }
  plan.Copy(at, to);
}

// The message headers, then a multipart/mixed of the old body (unless it is
// gone) and the new parts.
void Rebuild(Plan& plan, MessageBytes& bytes, bool keep_body, const std::vector<Edit>& edits,
             const std::vector<AddedText>& parts, const std::string& newline) {
  const Fields fields = SplitTopHeaders(bytes, newline);
  plan.Text(fields.message);
  if (parts.empty()) {
    plan.Text(newline);
    return;
  }
  const std::string boundary = NewBoundary(bytes);
  std::string head;
  if (!fields.has_mime_version) head += "MIME-Version: 1.0" + newline;
  head += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"" + newline + newline;
  plan.Text(head);
  if (keep_body) {
    plan.Text("--" + boundary + newline + fields.content + newline);
    PutEdited(plan, fields.body, bytes.Size(), edits);
    plan.Text(newline);
  }
  for (const auto& part : parts) Put(plan, {{"--" + boundary + newline, &part}, {newline, nullptr}});
  plan.Text("--" + boundary + "--" + newline);
}

// A multipart/mixed that takes one more part as it is.
bool IsPlainMixed(GMimeObject* root) {
  return root && GMIME_IS_MULTIPART(root) && !GMIME_IS_MULTIPART_SIGNED(root) && !GMIME_IS_MULTIPART_ENCRYPTED(root) &&
         MimeTypeOf(root) == "multipart/mixed" && g_mime_multipart_get_boundary(GMIME_MULTIPART(root)) != nullptr;
}

bool StartsWith(const PartPath& path, const PartPath& prefix) {
  return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// What goes: the parts asked for and every multipart left with none; the
// whole body when the top is among them.
struct Removal {
  std::vector<PartPath> paths;
  bool body_gone = false;
};

// A multipart emptied of its parts would be left malformed, so it goes too.
std::optional<Removal> WithEmptiedParents(Layout& layout, const std::vector<PartPath>& remove) {
  Removal removal{remove, false};
  std::vector<PartPath>& removed = removal.paths;
  for (std::size_t i = 0; i < removed.size(); ++i) {
    if (removed[i].empty()) {
      removal.body_gone = true;
      continue;
    }
    PartPath parent(removed[i].begin(), removed[i].end() - 1);
    const Entity* holder = layout.At(parent);
    if (!holder) return std::nullopt;
    const std::size_t gone =
        static_cast<std::size_t>(std::count_if(removed.begin(), removed.end(), [&](const PartPath& p) {
          return p.size() == parent.size() + 1 && StartsWith(p, parent);
        }));
    if (gone == holder->children.size() && std::find(removed.begin(), removed.end(), parent) == removed.end())
      removed.push_back(parent);
  }
  return removal;
}

// A part is cut from its delimiter to the next one (or to the close
// delimiter); parts inside a part cut already are passed over. False when
// the layout does not show where a part lies.
bool AddCuts(Layout& layout, const std::vector<PartPath>& removed, std::vector<Edit>& edits) {
  MessageBytes& bytes = layout.Bytes();
  for (const PartPath& path : removed) {
    const bool inside_removed = std::any_of(removed.begin(), removed.end(), [&](const PartPath& other) {
      return other.size() < path.size() && StartsWith(path, other);
    });
    if (inside_removed) continue;
    const Entity* parent = layout.At(PartPath(path.begin(), path.end() - 1));
    const auto i = static_cast<std::size_t>(path.back());
    if (!parent || i >= parent->delimiters.size()) return false;
    std::uint64_t from = parent->delimiters[i];
    std::uint64_t to;
    if (i + 1 < parent->delimiters.size()) {
      to = parent->delimiters[i + 1];
    } else if (parent->close != kNone) {
      to = parent->close;
    } else {
      to = parent->end;  // no close delimiter: take this delimiter's own line break along
      if (from > parent->body) from -= bytes.BreakBefore(from);
    }
    edits.push_back({from, to, {}});
  }
  return true;
}

// The new parts go in before the top multipart's close delimiter; when it
// has none, at the end, closed by one of their own.
Edit AppendToMixed(GMimeObject* top, const Entity& root, MessageBytes& bytes, const std::vector<AddedText>& parts,
                   const std::string& newline) {
  const std::string delimiter = "--" + std::string(g_mime_multipart_get_boundary(GMIME_MULTIPART(top)));
  std::vector<Piece> pieces;
  for (const auto& part : parts) {
    pieces.push_back({delimiter + newline, &part});
    pieces.push_back({newline, nullptr});
  }
  if (root.close != kNone) return {root.close, root.close, std::move(pieces)};
  const std::uint64_t end = bytes.Size();
  if (end > 0 && bytes.BreakBefore(end) == 0) pieces.insert(pieces.begin(), Piece{newline, nullptr});
  pieces.push_back({delimiter + "--" + newline, nullptr});
  return {end, end, std::move(pieces)};
}

// The plan of the message with the parts removed and added: the original
// edited where it stands when its structure allows, else rebuilt around it.
bool Splice(Layout& layout, GMimeMessage* message, const std::vector<PartPath>& remove,
            const std::vector<AddedText>& parts, const std::string& newline, Plan& plan) {
  MessageBytes& bytes = layout.Bytes();
  GMimeObject* top = g_mime_message_get_mime_part(message);
  const Entity* root = top ? layout.At({}) : nullptr;
  if (!root) return false;

  const std::optional<Removal> removal = WithEmptiedParents(layout, remove);
  if (!removal) return false;
  const bool body_gone = removal->body_gone;

  std::vector<Edit> edits;
  if (!body_gone && !AddCuts(layout, removal->paths, edits)) return false;

  const bool append_to_mixed = !body_gone && !parts.empty() && IsPlainMixed(top);
  if (append_to_mixed) edits.push_back(AppendToMixed(top, *root, bytes, parts, newline));

  if (body_gone || (!parts.empty() && !append_to_mixed)) {
    Rebuild(plan, bytes, !body_gone, edits, parts, newline);
  } else {
    PutEdited(plan, 0, bytes.Size(), std::move(edits));
  }
  return true;
}

std::string PartHead(const NewPart& add, GMimeFormatOptions* format, const std::string& newline) {
  NewPart headers_only{add.file_name, add.content_type, nullptr};
  GRef<GMimeObject> part = AttachmentPart(headers_only);
  GText text(g_mime_object_get_headers(part.get(), format));
  return (text ? std::string(text.get()) : std::string()) + newline;
}

// What the parse of the plan must give: the original's parts that stay, in
// order and byte for byte, then the added files, whole.
bool Reads(const Plan& plan, MessageBytes& original, const std::vector<Leaf>& kept, const std::vector<NewPart>& add) {
  const MessageBytes::ReadAt read = [&plan](std::uint64_t offset, char* out, std::size_t size) {
    return plan.ReadAt(offset, out, size);
  };
  const auto source = std::make_shared<const StreamSource>(StreamSource{read, plan.Size()});
  Parsed check;
  check.Parse(GRef<GMimeStream>(NewSourceStream(source)));
  MessageBytes bytes(plan.Size(), read);
  Layout layout(bytes, check.message());
  const std::optional<std::vector<Leaf>> leaves = LeavesOf(check.message(), layout);
  if (source->failed || !leaves || leaves->size() != kept.size() + add.size()) return false;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    const Leaf& want = kept[i];
    const Leaf& got = (*leaves)[i];
    if (got.key != want.key || got.message != want.message) return false;
    if (want.message) {
      if (!SamePieces(RangePieces(original, *want.range), RangePieces(bytes, *got.range))) return false;
    } else if (got.encoding != want.encoding) {
      return false;
    } else if (!SameContent(want, got)) {
      return false;
    }
  }
  for (std::size_t k = 0; k < add.size(); ++k) {
    const Leaf& got = (*leaves)[kept.size() + k];
    const NewPart& want = add[k];
    if (got.key != want.content_type + '\0' + want.file_name + '\0' || got.encoding != GMIME_CONTENT_ENCODING_BASE64)
      return false;
    StreamReader encoded(got.content);
    Base64Decoder decoder;
    std::string decoded(Base64Decoder::MaxOutput(kChunkBytes), '\0');
    std::string_view rest(*want.bytes);
    for (std::string_view piece;;) {
      if (!encoded.Next(piece)) return false;
      if (piece.empty()) break;
      const std::size_t n = decoder.Step(piece, reinterpret_cast<unsigned char*>(decoded.data()));
      if (rest.substr(0, n) != std::string_view(decoded).substr(0, n)) return false;
      rest.remove_prefix(n);
    }
    if (!rest.empty()) return false;
  }
  return !source->failed;
}

class PlannedRewrite final : public Rewrite {
 public:
  explicit PlannedRewrite(std::unique_ptr<Plan> plan) : plan_(std::move(plan)) {}
  void WriteTo(int fd, const std::filesystem::path& target) const override {
    std::string buffer(kChunkBytes, '\0');
    for (std::uint64_t at = 0; at < plan_->Size();) {
      const std::size_t n = plan_->ReadAt(at, buffer.data(), buffer.size());
      if (n == 0) RaiseIoError(EIO, "read", plan_->File());
      WriteAll(fd, std::string_view(buffer.data(), n), target);
      at += n;
    }
  }

 private:
  std::unique_ptr<Plan> plan_;
};

}  // namespace

std::unique_ptr<Rewrite> PlanRewrite(int original, const std::filesystem::path& file,
                                     const std::vector<PartPath>& remove, const std::vector<NewPart>& add) {
  struct stat st {};
  if (::fstat(original, &st) != 0) RaiseIoError(errno, "read", file);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const auto source = std::make_shared<const StreamSource>(StreamSource{MessageBytes::FromFile(original, file), size});
  Parsed parsed;
  parsed.Parse(GRef<GMimeStream>(NewSourceStream(source)));
  GMimeMessage* message = parsed.message();
  if (source->failed) RaiseIoError(EIO, "read", file);
  if (!message) runtime::Raise(runtime::err::kPathFileAccessError, "the file is not a mail message");

  MessageBytes original_bytes(size, MessageBytes::FromFile(original, file));
  const GMimeNewLineFormat newline_format = NewlineOf(original_bytes.From(0).substr(0, 1024));
  const std::string newline = newline_format == GMIME_NEWLINE_FORMAT_DOS ? "\r\n" : "\n";
  const FormatOptions format = FormatFor(newline_format);
  Layout layout(original_bytes, message);

  // What the new file must give a reader: every part that stays, unchanged
  // and in order, then the added files.
  std::vector<Leaf> kept;
  std::vector<AddedText> parts;
  auto plan = std::make_unique<Plan>(original, file, newline);
  bool planned = false;
  if (std::optional<std::vector<Leaf>> leaves = LeavesOf(message, layout)) {
    for (Leaf& leaf : *leaves) {
      const bool gone =
          std::any_of(remove.begin(), remove.end(), [&](const PartPath& p) { return StartsWith(leaf.path, p); });
      if (!gone) kept.push_back(std::move(leaf));
    }
    for (const NewPart& part : add) parts.push_back({PartHead(part, format.get(), newline), part.bytes});
    planned = Splice(layout, message, remove, parts, newline, *plan) && Reads(*plan, original_bytes, kept, add);
  }
  if (planned) return std::make_unique<PlannedRewrite>(std::move(plan));

  std::string why;
  for (const auto& problem : parsed.problems()) why += (why.empty() ? "" : "; ") + problem;
  runtime::Raise(runtime::err::kPathFileAccessError,
                 "the message cannot be changed without losing part of it" + (why.empty() ? "" : " (" + why + ")"));
}

}  // namespace host::mail::detail
