// The long form of an existing path, resolving each component exactly first
// and then without regard to case.
#include "platform/shell/long_path.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/shell/shell.h"
#include "runtime/text.h"

namespace platform::shell {

namespace fs = std::filesystem;

namespace {

// Rejects an empty path, control characters and the characters " * ? < > |. Colons and backslashes
// are allowed.
bool InvalidPath(std::string_view path) {
  if (path.empty()) return true;
  return std::any_of(path.begin(), path.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '*' || c == '?' || c == '<' || c == '>' || c == '|';
  });
}

// Splits on either slash and drops empty parts, so "a//b\c/" gives a, b and c.
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> out;
  std::string part;
  for (char c : path) {
    if (c == '/' || c == '\\') {
      if (!part.empty()) out.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) out.push_back(std::move(part));
  return out;
}

// The name of the entry of `dir` that `name` refers to: the exact spelling
// when it exists, else the first (in ordinal order) that differs only in case.
bool ResolveEntry(const fs::path& dir, const std::string& name, std::string& found) {
  std::error_code ec;
  // The exact spelling is tried first, so the directory is scanned only on a miss. A scan error
  // ends the loop with whatever was found so far.
  if (fs::exists(dir / name, ec)) {
    found = name;
    return true;
  }
  bool any = false;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (runtime::TextEqual(entry, name) && (!any || entry < found)) {
      found = std::move(entry);
      any = true;
    }
  }
  return any;
}

// Needs a non-empty path, which InvalidPath ensures. A leading slash or backslash makes it
// absolute. "/HOME/User/./docs" can become "/home/user/docs" when those entries exist.
bool LongForm(std::string_view shortPath, std::string& result) {
  const bool absolute = shortPath.front() == '/' || shortPath.front() == '\\';
  fs::path at = absolute ? fs::path("/") : fs::path(".");
  std::vector<std::string> resolved;
  for (const std::string& part : Components(shortPath)) {
    if (part == ".") continue;
    // ".." drops the last resolved name. At an absolute root it is dropped itself, while a leading
    // ".." of a relative path is kept. `at` still takes the "..", so the walk follows the real
    // parent.
    if (part == "..") {
      if (!resolved.empty() && resolved.back() != "..") {
        resolved.pop_back();
      } else if (!absolute) {
        resolved.push_back(part);
      }
      at /= part;
      continue;
    }
    std::string name;
    if (!ResolveEntry(at, part, name)) return false;
    at /= name;
    resolved.push_back(std::move(name));
  }
  std::error_code ec;
  // The final existence check catches ".." steps that lead nowhere.
  if (!fs::exists(at, ec)) return false;
  result = absolute ? "/" : "";
  for (std::size_t i = 0; i < resolved.size(); ++i) {
    if (i > 0) result += '/';
    result += resolved[i];
  }
  // A relative path that resolves to nothing, such as "x/..", becomes ".".
  if (result.empty()) result = ".";
  return true;
}

}  // namespace

// Returns 0 on a bad or unresolvable path. If the result does not fit, it returns the size needed
// including the NUL and leaves the buffer untouched. Otherwise it copies and returns the length
// without the NUL. For "/tmp" with bufferLength 4, needed is 5, so 5 is returned.
long GetLongPathNameA(std::string_view shortPath, std::string& buffer, long bufferLength) {
  Current().seam.Enter("GetLongPathNameA", FormatCall("GetLongPathNameA", shortPath, bufferLength));
  if (InvalidPath(shortPath)) return 0;
  std::string longPath;
  if (!LongForm(shortPath, longPath)) return 0;
  const long needed = static_cast<long>(longPath.size()) + 1;
  // Usable room is the smaller of the stated length, with negatives treated as 0, and the string's
  // actual size.
  const long room = std::min(std::max(bufferLength, 0L), static_cast<long>(buffer.size()));
  if (needed > room) return needed;
  std::copy(longPath.begin(), longPath.end(), buffer.begin());
  buffer[longPath.size()] = '\0';
  return needed - 1;
}

}  // namespace platform::shell
