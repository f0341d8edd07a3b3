// Reads and writes a hive as REGEDIT4 text that a person can read and edit.
#include "platform/registry/hive_file.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform::registry {

namespace {

constexpr long kSz = 1;
constexpr long kBinary = 3;
constexpr long kDword = 4;
constexpr std::size_t kHexLineWidth = 76;

const char* const kHexDigits = "0123456789abcdef";

void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
}

// A REG_SZ can be written in quotes when it is one line of text followed by exactly one NUL.
bool IsQuotable(const ByteArray& data) {
  if (data.empty() || data.back() != 0) return false;
  return std::none_of(data.begin(), data.end() - 1, [](std::uint8_t b) { return b == 0 || b == '\r' || b == '\n'; });
}

std::string HexNumber(std::uint32_t v, int width) {
  std::string out;
  do {
    out.insert(out.begin(), kHexDigits[v & 0xF]);
    v >>= 4;
  } while (v != 0);
  while (static_cast<int>(out.size()) < width) out.insert(out.begin(), '0');
  return out;
}

void WriteValue(std::string& out, const ValueEntry& v) {
  std::size_t lineStart = out.size();
  if (v.name.empty()) {
    out += '@';
  } else {
    out += '"';
    AppendEscaped(out, v.name);
    out += '"';
  }
  out += '=';
  if (v.type == kSz && IsQuotable(v.data)) {
    out += '"';
    AppendEscaped(out, std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
    out += '"';
  } else if (v.type == kDword && v.data.size() == 4) {
    const std::uint32_t n = static_cast<std::uint32_t>(v.data[0]) | static_cast<std::uint32_t>(v.data[1]) << 8 |
                            static_cast<std::uint32_t>(v.data[2]) << 16 | static_cast<std::uint32_t>(v.data[3]) << 24;
    out += "dword:" + HexNumber(n, 8);
  } else {
    out += v.type == kBinary ? std::string("hex:") : "hex(" + HexNumber(static_cast<std::uint32_t>(v.type), 1) + "):";
    for (std::size_t i = 0; i < v.data.size(); ++i) {
      out += kHexDigits[v.data[i] >> 4];
      out += kHexDigits[v.data[i] & 0xF];
      if (i + 1 == v.data.size()) break;
      out += ',';
      if (out.size() - lineStart >= kHexLineWidth) {
        out += "\\\n  ";
        lineStart = out.size() - 2;
      }
    }
  }
  out += '\n';
}

void WriteSection(std::string& out, const KeyNode& key, const std::string& path) {
  out += '[' + path + "]\n";
  for (const auto& v : key.values) WriteValue(out, v);
  out += '\n';
}

// Depth first, in subkey order, with one path that grows and shrinks: no
// recursion on the depth and no copy of the path per level.
void WriteTree(std::string& out, const KeyNode& top, std::string_view rootName) {
  std::string path(rootName);
  if (!top.values.empty()) WriteSection(out, top, path);
  struct Level {
    const KeyNode* key;
    std::size_t next;
    std::size_t pathLength;
  };
  std::vector<Level> levels{{&top, 0, path.size()}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.key->subkeys.size()) {
      levels.pop_back();
      continue;
    }
    const KeyNode& sub = *level.key->subkeys[level.next++];
    path.resize(level.pathLength);
    path += '\\';
    path += sub.name;
    WriteSection(out, sub, path);
    levels.push_back({&sub, 0, path.size()});
  }
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && NamesEqual(s.substr(0, prefix.size()), prefix);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct Failure {
  std::string message;
};

// A quoted text starting at s[pos] == '"'; pos ends after the closing quote.
std::string ReadQuoted(std::string_view s, std::size_t& pos) {
  std::string out;
  for (++pos; pos < s.size(); ++pos) {
    const char c = s[pos];
    if (c == '"') {
      ++pos;
      return out;
    }
    if (c == '\\' && pos + 1 < s.size() && (s[pos + 1] == '\\' || s[pos + 1] == '"')) {
      out += s[++pos];
      continue;
    }
    out += c;
  }
  throw Failure{"a quoted text has no closing quote"};
}

ByteArray ReadHexList(std::string_view s) {
  ByteArray out;
  s = TrimBlanks(s);
  if (s.empty()) return out;
  if (s.back() == ',') s.remove_suffix(1);
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = s.find(',', start);
    const std::string_view item = TrimBlanks(s.substr(start, comma == std::string_view::npos ? s.npos : comma - start));
    if (item.empty() || item.size() > 2 || HexValue(item[0]) < 0 || (item.size() == 2 && HexValue(item[1]) < 0))
      throw Failure{"'" + std::string(item) + "' is not a byte in hexadecimal (like 0a or ff)"};
    out.push_back(
        static_cast<std::uint8_t>(item.size() == 1 ? HexValue(item[0]) : HexValue(item[0]) * 16 + HexValue(item[1])));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

// Finds an entry of a list being filled (the values or the subkeys of a key
// being read) by its case-blind name. A list of many entries gets a table
// of their positions, kept while the file is read: a key of many values or
// subkeys is read in linear time, not by a search per entry, and coming
// back to it in a later section of the file does not index it again.
class NameIndex {
 public:
  // The position of the entry called `name` among the `count` entries of
  // `list` (nameAt(i) names entry i); `count` when there is none.
  template <class NameAt>
  std::size_t Find(const void* list, std::size_t count, const NameAt& nameAt, std::string_view name) {
    if (count <= kSearchedOneByOne) {
      for (std::size_t i = 0; i < count; ++i)
        if (NamesEqual(nameAt(i), name)) return i;
      return count;
    }
    std::vector<std::uint32_t>& slots = tables_[list];
    if (slots.empty()) Rebuild(slots, count, nameAt);
    const std::size_t mask = slots.size() - 1;
    for (std::size_t slot = Hash(name) & mask; slots[slot] != 0; slot = (slot + 1) & mask)
      if (NamesEqual(nameAt(slots[slot] - 1), name)) return slots[slot] - 1;
    return count;
  }
  // The entry at `count - 1` was added.
  template <class NameAt>
  void Added(const void* list, std::size_t count, const NameAt& nameAt) {
    if (count <= kSearchedOneByOne) return;
    std::vector<std::uint32_t>& slots = tables_[list];
    if (slots.empty() || count * 2 > slots.size()) {
      Rebuild(slots, count, nameAt);
      return;
    }
    Place(slots, count - 1, nameAt(count - 1));
  }

 private:
  static constexpr std::size_t kSearchedOneByOne = 8;

  static std::size_t Hash(std::string_view name) {
    std::uint64_t h = 14695981039346656037ull;
    for (char c : name) {
      const auto u = static_cast<unsigned char>(c);
      h = (h ^ ((u >= 'a' && u <= 'z') ? u - 'a' + 'A' : u)) * 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
  }
  // Open addressing: a slot holds a position + 1, 0 when free; at most half are used.
  static void Place(std::vector<std::uint32_t>& slots, std::size_t position, std::string_view name) {
    const std::size_t mask = slots.size() - 1;
    std::size_t slot = Hash(name) & mask;
    while (slots[slot] != 0) slot = (slot + 1) & mask;
    slots[slot] = static_cast<std::uint32_t>(position + 1);
  }
  template <class NameAt>
  static void Rebuild(std::vector<std::uint32_t>& slots, std::size_t count, const NameAt& nameAt) {
    std::size_t size = 16;
    while (size < count * 4) size *= 2;
    slots.assign(size, 0);
    for (std::size_t i = 0; i < count; ++i) Place(slots, i, nameAt(i));
  }

  std::unordered_map<const void*, std::vector<std::uint32_t>> tables_;
};

void SetValue(KeyNode& key, std::string name, long type, ByteArray data, NameIndex& index) {
  std::vector<ValueEntry>& values = key.values;
  const auto nameAt = [&](std::size_t i) -> std::string_view { return values[i].name; };
  const std::size_t at = index.Find(&values, values.size(), nameAt, name);
  if (at < values.size()) {
    values[at].type = type;  // the first spelling and position stay
    values[at].data = std::move(data);
    return;
  }
  values.push_back(ValueEntry{std::move(name), type, std::move(data)});
  index.Added(&values, values.size(), nameAt);
}

// While a file is read, subkeys are added in the order they come and put in
// name order once, at the end: keys in any order cost linear time, not an
// insertion into the middle of a sorted list each.
KeyNode& Subkey(KeyNode& parent, std::string_view name, NameIndex& index) {
  std::vector<std::shared_ptr<KeyNode>>& subkeys = parent.subkeys;
  const auto nameAt = [&](std::size_t i) -> std::string_view { return subkeys[i]->name; };
  const std::size_t at = index.Find(&subkeys, subkeys.size(), nameAt, name);
  if (at < subkeys.size()) return *subkeys[at];
  auto node = std::make_shared<KeyNode>();
  node->name = std::string(name);
  node->parent = &parent;
  subkeys.push_back(std::move(node));
  index.Added(&subkeys, subkeys.size(), nameAt);
  return *subkeys.back();
}

void SortSubkeys(KeyNode& top) {
  std::vector<KeyNode*> pending{&top};
  while (!pending.empty()) {
    KeyNode* key = pending.back();
    pending.pop_back();
    std::sort(key->subkeys.begin(), key->subkeys.end(),
              [](const std::shared_ptr<KeyNode>& a, const std::shared_ptr<KeyNode>& b) {
                return NameLess(a->name, b->name);
              });
    for (const auto& sub : key->subkeys) pending.push_back(sub.get());
  }
}

void ReadValueLine(std::string_view line, KeyNode& key, NameIndex& index) {
  std::size_t pos = 0;
  std::string name;
  if (line[0] == '@') {
    pos = 1;
  } else {
    name = ReadQuoted(line, pos);
  }
  std::string_view rest = TrimBlanks(line.substr(pos));
  if (rest.empty() || rest[0] != '=') throw Failure{"expected '=' after the value name"};
  rest = TrimBlanks(rest.substr(1));

  long type = 0;
  ByteArray data;
  if (!rest.empty() && rest[0] == '"') {
    std::size_t p = 0;
    const std::string text = ReadQuoted(rest, p);
    if (!TrimBlanks(rest.substr(p)).empty()) throw Failure{"unexpected characters after the quoted text"};
    type = kSz;
    data.assign(text.begin(), text.end());
    data.push_back(0);
  } else if (StartsWithNoCase(rest, "dword:")) {
    const std::string_view digits = rest.substr(6);
    if (digits.empty() || digits.size() > 8 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return HexValue(c) >= 0; }))
      throw Failure{"a dword needs 1 to 8 hexadecimal digits"};
    std::uint32_t n = 0;
    for (char c : digits) n = n << 4 | static_cast<std::uint32_t>(HexValue(c));
    type = kDword;
    data = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
            static_cast<std::uint8_t>(n >> 24)};
  } else if (StartsWithNoCase(rest, "hex:")) {
    type = kBinary;
    data = ReadHexList(rest.substr(4));
  } else if (StartsWithNoCase(rest, "hex(")) {
    const std::size_t close = rest.find("):");
    const std::string_view digits = close == std::string_view::npos ? std::string_view() : rest.substr(4, close - 4);
    if (digits.empty() || digits.size() > 8 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return HexValue(c) >= 0; }))
      throw Failure{"expected hex(<type>): with the type in hexadecimal"};
    std::uint32_t t = 0;
    for (char c : digits) t = t << 4 | static_cast<std::uint32_t>(HexValue(c));
    type = static_cast<long>(t);
    data = ReadHexList(rest.substr(close + 2));
  } else {
    throw Failure{"the data must be a quoted text, dword:, hex: or hex(<type>):"};
  }
  SetValue(key, std::move(name), type, std::move(data), index);
}

// A line of the file as a message shows it: on one line of at most 60
// bytes (not cut inside a character), a tab as a space and other control
// characters as '?'.
std::string ShownLine(std::string_view line) {
  constexpr std::size_t kShown = 60;
  const bool shortened = line.size() > kShown;
  if (shortened) {
    std::size_t end = kShown;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    line = line.substr(0, end);
  }
  std::string out;
  for (char c : line) out += c == '\t' ? ' ' : (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  if (shortened) out += "...";
  return out;
}

KeyNode& ReadSection(std::string_view path, std::string_view rootName, KeyNode& top, NameIndex& index) {
  if (!path.empty() && path[0] == '-') throw Failure{"entries that delete a key are not supported"};
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t slash = path.find('\\', start);
    parts.push_back(path.substr(start, slash == std::string_view::npos ? path.npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  if (!NamesEqual(parts[0], rootName))
    throw Failure{"the key [" + std::string(path) + "] does not belong to " + std::string(rootName)};
  if (parts.size() - 1 > kMaxKeyDepth)
    throw Failure{"a key is nested " + std::to_string(parts.size() - 1) + " levels deep; at most " +
                  std::to_string(kMaxKeyDepth) + " are allowed"};
  if (std::any_of(parts.begin() + 1, parts.end(), [](std::string_view part) { return part.empty(); }))
    throw Failure{"the key [" + std::string(path) + "] has an empty name in it"};
  KeyNode* key = &top;
  for (std::size_t i = 1; i < parts.size(); ++i) key = &Subkey(*key, parts[i], index);
  return *key;
}

}  // namespace

std::string WriteHiveText(const KeyNode& top, std::string_view rootName) {
  std::string out = "REGEDIT4\n\n";
  WriteTree(out, top, rootName);
  return out;
}

std::optional<HiveFileError> ReadHiveText(std::string_view text, std::string_view rootName, KeyNode& top) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // A last line without its line break may be cut inside ("dword:0000"):
  // it is not read.
  const bool terminated = !text.empty() && text.back() == '\n';
  std::size_t next = 0;    // where the next line starts
  int number = 0;          // the number of the line read last
  bool lastBlank = false;  // whether that line is blank
  // The next whole line, trimmed; false when none is left. Lines are taken
  // one at a time, so reading needs no memory beyond the text and the tree.
  const auto nextLine = [&](std::string_view& line) {
    const std::size_t nl = text.find('\n', next);
    if (nl == std::string_view::npos) return false;
    line = text.substr(next, nl - next);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = TrimBlanks(line);
    next = nl + 1;
    ++number;
    lastBlank = line.empty();
    return true;
  };

  // A line that cannot be read is left out and the rest is read: one
  // mistyped value must not cost every other setting.
  HiveFileError error;
  bool failed = false;
  bool sawHeader = false;
  KeyNode* key = nullptr;
  bool inRefusedKey = false;  // the values below a key line that could not be read have no key
  NameIndex index;
  std::string_view line;
  while (nextLine(line)) {
    if (line.empty() || line[0] == ';') continue;
    const int lineNumber = number;
    const std::string_view first = line;
    try {
      if (!sawHeader) {
        if (line != "REGEDIT4") {
          error.line = lineNumber;
          error.text = ShownLine(line);
          error.message = "the file must start with the line REGEDIT4";
          error.wholeFile = true;
          return error;
        }
        sawHeader = true;
      } else if (line[0] == '[') {
        key = nullptr;
        inRefusedKey = true;
        if (line.back() != ']') throw Failure{"a key line must end with ']'"};
        key = &ReadSection(line.substr(1, line.size() - 2), rootName, top, index);
        inRefusedKey = false;
      } else if (line[0] == '"' || line[0] == '@') {
        std::string logical(line);
        std::string_view more;
        bool cutInside = false;
        while (!logical.empty() && logical.back() == '\\') {
          if (!nextLine(more)) {
            cutInside = !terminated;
            break;
          }
          logical.pop_back();
          logical += more;
        }
        // Its continuation was cut off: the value is not whole.
        if (cutInside) break;
        if (key == nullptr) {
          if (!inRefusedKey) throw Failure{"a value comes before the first [key] line"};
          ++error.otherLines;
          continue;
        }
        ReadValueLine(logical, *key, index);
      } else {
        throw Failure{"this line is neither a [key], a value nor a ; comment"};
      }
    } catch (const Failure& f) {
      if (failed) {
        ++error.otherLines;
      } else {
        failed = true;
        error.line = lineNumber;
        error.text = ShownLine(first);
        error.message = f.message;
      }
    }
  }
  SortSubkeys(top);
  if (!sawHeader) {
    error = HiveFileError{};
    error.wholeFile = true;
    error.message = text.find_first_not_of(" \t\r\n") == std::string_view::npos
                        ? "the file is empty; it must start with the line REGEDIT4"
                        : "the file was cut short before its REGEDIT4 line was whole";
    return error;
  }
  // Every file written here ends with a blank line; without it the file was
  // cut short (after a whole line, which reads as a sound file) or not
  // written whole, and settings after the cut would silently fall back to
  // their defaults.
  error.cut = !terminated || !lastBlank;
  if (!failed && !error.cut) return std::nullopt;
  return error;
}

std::string DescribeHiveFileError(const HiveFileError& error) {
  std::string out = error.message;
  if (error.line > 0) out = "line " + std::to_string(error.line) + " (" + error.text + "): " + out;
  if (error.otherLines > 0)
    out += "; " + std::to_string(error.otherLines) + (error.otherLines == 1 ? " more line" : " more lines") +
           " could not be read either";
  if (error.cut) {
    if (!out.empty()) out += "; ";
    out += "the file does not end with its final blank line: it was cut short or not written whole";
  }
  return out;
}

}  // namespace platform::registry
