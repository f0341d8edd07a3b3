// Turns the machine's .desktop files into the registry keys the add-in's
// viewer discovery reads, so "open with" offers programs really installed.
#include "host/desktop_entries.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

#include "platform/fso/resolve.h"
#include "platform/registry/registry.h"
#include "runtime/text.h"

namespace host::desktop {

namespace fs = std::filesystem;
namespace reg = platform::registry;

namespace {

constexpr std::string_view kMark = "DesktopEntry";
constexpr std::string_view kApplications = "Applications";
constexpr std::string_view kBrowsers = "SOFTWARE\\Clients\\StartMenuInternet";

// Stripping '\r' as well lets files with CRLF line ends parse like the others.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A value with the escapes of the format (\s \n \t \r \\) undone.
std::string Unescape(std::string_view v) {
  // A backslash at the very end is kept as it is, and an unknown escape keeps both characters:
  // "a\sb" becomes "a b", while "a\xb" stays "a\xb".
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    switch (v[++i]) {
      case 's': out += ' '; break;
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '\\': out += '\\'; break;
      default: out += '\\'; out += v[i];
    }
  }
  return out;
}

// Empty pieces are dropped, so "image/png;;image/gif;" gives two items and an empty value gives
// none.
std::vector<std::string> List(std::string_view v) {
  std::vector<std::string> out;
  std::string current;
  for (char c : v) {
    if (c == ';') {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

// Only the exact lower-case word counts as true.
bool IsTrue(std::string_view v) { return v == "true"; }

// A filesystem error counts as not executable, and so does a file that this process may not run.
bool Executable(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec) && ::access(p.c_str(), X_OK) == 0;
}

// ---- the registry ----

class Key {
 public:
  Key() = default;
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  ~Key() {
    if (h_ != 0) reg::RegCloseKey(h_);
  }
  bool Open(reg::HKEY root, std::string_view path) {
    return reg::RegOpenKeyEx(root, path, 0, reg::KEY_READ, &h_) == reg::ERROR_SUCCESS;
  }
  bool Create(reg::HKEY root, std::string_view path) {
    return reg::RegCreateKeyEx(root, path, "", reg::REG_OPTION_NON_VOLATILE, reg::KEY_ALL_ACCESS, nullptr, &h_,
                               nullptr) == reg::ERROR_SUCCESS;
  }
  void Set(std::string_view name, std::string_view text) {
    const auto data = reg::SzData(text);
    reg::RegSetValueEx(h_, name, reg::REG_SZ, data.data(), static_cast<long>(data.size()));
  }
  // Only the type and size are asked for; success means the value exists, whatever its data.
  bool Has(std::string_view name) const {
    long type = 0;
    long size = 0;
    return reg::RegQueryValueEx(h_, name, &type, nullptr, &size) == reg::ERROR_SUCCESS;
  }
  // Enumerates by index until the registry gives anything other than success. `chars` goes in as
  // the buffer size and comes back as the name's length.
  std::vector<std::string> Subkeys() const {
    std::vector<std::string> out;
    for (long i = 0;; ++i) {
      char name[512];
      long chars = sizeof name;
      if (reg::RegEnumKeyEx(h_, i, name, &chars, nullptr, nullptr) != reg::ERROR_SUCCESS) break;
      out.emplace_back(name, static_cast<std::size_t>(chars));
    }
    return out;
  }

 private:
  reg::HKEY h_ = 0;
};

bool Exists(reg::HKEY root, const std::string& path) {
  Key k;
  return k.Open(root, path);
}

bool IsOurs(reg::HKEY root, const std::string& path) {
  Key k;
  return k.Open(root, path) && k.Has(kMark);
}

// The child names are read in their own scope, so this key's handle is closed before anything
// under it is deleted. Children go first, so each key is empty when it is removed.
void DeleteTree(reg::HKEY root, const std::string& path) {
  std::vector<std::string> children;
  {
    Key k;
    if (!k.Open(root, path)) return;
    children = k.Subkeys();
  }
  for (const auto& child : children) DeleteTree(root, path + "\\" + child);
  reg::RegDeleteKey(root, path);
}

// Removes the keys under `parent` that carry our mark and are not in `keep`.
void RemoveStale(reg::HKEY root, std::string_view parent, const std::set<std::string>& keep) {
  std::vector<std::string> names;
  {
    Key k;
    if (!k.Open(root, parent)) return;
    names = k.Subkeys();
  }
  for (const auto& name : names) {
    const std::string path = std::string(parent) + "\\" + name;
    if (keep.count(runtime::LCase(name)) == 0 && IsOurs(root, path)) DeleteTree(root, path);
  }
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

// The command line the discovery reads: the program's full path, then the
// arguments with the file field codes as "%1" (added at the end when the
// entry has none) and the other field codes dropped.
std::string CommandLine(const std::string& program, const std::vector<std::string>& args) {
  // With program "/usr/bin/eog" and args ["--new", "%U"] the line is "/usr/bin/eog" --new "%1",
  // each part quoted as shown. With args ["-n"] it becomes "/usr/bin/eog" -n "%1". Other codes
  // such as %i or %k vanish, and an argument left empty is skipped entirely; a '%' at the end of
  // an argument is kept.
  std::string line = Quote(program);
  bool file = false;
  for (const auto& arg : args) {
    std::string out;
    for (std::size_t i = 0; i < arg.size(); ++i) {
      if (arg[i] != '%' || i + 1 == arg.size()) {
        out += arg[i];
        continue;
      }
      const char code = arg[++i];
      if (code == '%') {
        out += '%';
      } else if (code == 'f' || code == 'F' || code == 'u' || code == 'U') {
        out += "%1";
        file = true;
      }
    }
    if (out.empty()) continue;
    line += " ";
    line += out == "%1" || out.find(' ') != std::string::npos ? Quote(out) : out;
  }
  if (!file) line += " \"%1\"";
  return line;
}

// The program an Exec line runs: "env VAR=x prog" runs prog.
std::size_t ProgramIndex(const std::vector<std::string>& exec) {
  // ["env", "LANG=C", "gimp", "%U"] gives 2. When only env and assignments are present, the result
  // equals the size, which ParseDesktopEntry rejects.
  std::size_t i = 0;
  if (!exec.empty() && (exec[0] == "env" || exec[0] == "/usr/bin/env")) {
    i = 1;
    while (i < exec.size() && exec[i].find('=') != std::string::npos) ++i;
  }
  return i;
}

std::string FileName(std::string_view path) {
  const std::size_t cut = path.rfind('/');
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The length must exceed 8, so a bare ".desktop" is left unchanged.
std::string WithoutSuffix(std::string id) {
  if (id.size() > 8 && id.compare(id.size() - 8, 8, ".desktop") == 0) id.resize(id.size() - 8);
  return id;
}

// Registry key names hold no backslash.
std::string KeyName(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '_');
  return name;
}

void Collect(const fs::path& dir, const std::string& prefix, int depth, std::map<std::string, fs::path>& into) {
  if (depth > 8) return;
  for (const auto& name : platform::fso::ListFolder(dir, platform::fso::EntryKind::All)) {
    const fs::path p = dir / name;
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
      Collect(p, prefix + name + "-", depth + 1, into);
    } else if (name.size() > 8 && name.compare(name.size() - 8, 8, ".desktop") == 0) {
      into.emplace(prefix + name, p);
    }
  }
}

}  // namespace

// Words split on spaces and tabs outside double quotes. Inside quotes, a backslash escapes only "
// ` $ and \; outside quotes it stays literal. A quoted "" still makes an empty word. An unclosed
// quote yields nothing. For example, "/opt/My App/run" --x %f gives ["/opt/My App/run", "--x",
// "%f"].
std::optional<std::vector<std::string>> SplitExec(std::string_view exec) {
  std::vector<std::string> words;
  std::string current;
  bool inWord = false;
  bool quoted = false;
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '\\' && i + 1 < exec.size() && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
        current += exec[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == ' ' || c == '\t') {
      if (inWord) words.push_back(std::move(current));
      current.clear();
      inWord = false;
    } else if (c == '"') {
      quoted = true;
      inWord = true;
    } else {
      current += c;
      inWord = true;
    }
  }
  if (quoted) return std::nullopt;
  if (inWord) words.push_back(std::move(current));
  return words;
}

// Only the [Desktop Entry] group is read. Keys before any group header are ignored, and a later
// duplicate key overrides an earlier one. The entry is rejected unless Type is Application, Name
// is non-empty and Exec splits into words with a program word after any env prefix. An empty Exec
// therefore fails, because ProgramIndex gives 0 for zero words.
std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text) {
  DesktopEntry entry;
  std::string type;
  std::string exec;
  bool inGroup = false;
  bool seenGroup = false;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = Trim(text.substr(0, nl));
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      // Only a header that comes while inside the main group ends the scan; groups before it are
      // simply skipped.
      if (seenGroup && inGroup) break;  // the main group is over
      inGroup = line == "[Desktop Entry]";
      seenGroup = seenGroup || inGroup;
      continue;
    }
    if (!inGroup) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    // The value is unescaped; the key is compared as written.
    const std::string value = Unescape(Trim(line.substr(eq + 1)));
    // Localised keys ("Name[de]") are left to the plain one.
    if (key == "Type")
      type = value;
    else if (key == "Name")
      entry.name = value;
    else if (key == "Exec")
      exec = value;
    else if (key == "TryExec")
      entry.tryExec = value;
    else if (key == "MimeType")
      entry.mimeTypes = List(value);
    else if (key == "Categories")
      entry.categories = List(value);
    else if (key == "Hidden")
      entry.hidden = IsTrue(value);
  }
  if (type != "Application" || entry.name.empty()) return std::nullopt;
  auto words = SplitExec(exec);
  if (!words || ProgramIndex(*words) >= words->size()) return std::nullopt;
  entry.exec = std::move(*words);
  return entry;
}

// The user directory comes first (XDG_DATA_HOME, or HOME/.local/share when that is unset or
// relative), then the system list. This order matters because ReadDesktopEntries keeps the first
// file found for each id. Relative entries are dropped.
std::vector<fs::path> DataDirectories(const platform::shell::EnvironmentLookup& environment) {
  std::vector<fs::path> out;
  const auto absolute = [](const std::string& s) { return !s.empty() && s.front() == '/'; };
  const auto home = environment("XDG_DATA_HOME");
  if (home && absolute(*home)) {
    out.emplace_back(*home);
  } else if (const auto h = environment("HOME"); h && absolute(*h)) {
    out.push_back(fs::path(*h) / ".local" / "share");
  }
  auto dirs = environment("XDG_DATA_DIRS");
  const std::string list = dirs && !dirs->empty() ? *dirs : "/usr/local/share:/usr/share";
  for (const auto& d : runtime::Split(list, ":"))
    if (absolute(d)) out.emplace_back(d);
  return out;
}

std::vector<fs::path> SearchPath(const platform::shell::EnvironmentLookup& environment) {
  std::vector<fs::path> out;
  const auto path = environment("PATH");
  // The default list is used only when PATH is unset; a PATH set to an empty text gives no
  // directories.
  for (const auto& d : runtime::Split(path ? *path : "/usr/local/bin:/usr/bin:/bin", ":"))
    if (!d.empty()) out.emplace_back(d);
  return out;
}

std::vector<DesktopEntry> ReadDesktopEntries(const std::vector<fs::path>& dataDirectories) {
  // emplace keeps the existing file for an id, so a user's entry hides a system one with the same
  // id.
  std::map<std::string, fs::path> chosen;  // by id; the first directory wins
  for (const auto& dir : dataDirectories) {
    std::map<std::string, fs::path> found;
    Collect(dir / "applications", "", 0, found);
    for (auto& [id, file] : found) chosen.emplace(id, file);
  }
  std::vector<DesktopEntry> out;
  for (const auto& [id, file] : chosen) {
    std::ifstream in(file, std::ios::binary);
    // Files that cannot be opened or parsed, and entries marked Hidden, are skipped silently.
    if (!in) continue;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto entry = ParseDesktopEntry(text);
    if (!entry || entry->hidden) continue;
    entry->id = id;
    entry->file = file.string();
    out.push_back(std::move(*entry));
  }
  // The map already gives byte order; the stable sort makes the order case-blind and keeps byte
  // order among ids that differ only in case.
  std::stable_sort(out.begin(), out.end(), [](const DesktopEntry& a, const DesktopEntry& b) {
    return platform::fso::CaseBlindLess(a.id, b.id);
  });
  return out;
}

std::string FindProgram(std::string_view program, const std::vector<fs::path>& searchPath) {
  if (program.empty()) return {};
  // A name containing '/' is checked as given, relative to the working directory if it is not
  // absolute; the search path is not used.
  if (program.find('/') != std::string_view::npos) return Executable(program) ? std::string(program) : std::string();
  // The first directory holding an executable file of that name wins; an empty result means not
  // installed.
  for (const auto& dir : searchPath) {
    const fs::path candidate = dir / std::string(program);
    if (Executable(candidate)) return candidate.string();
  }
  return {};
}

std::vector<std::string> ExtensionsForMimeType(std::string_view mimeType) {
  struct Row {
    std::string_view type;
    std::vector<std::string> extensions;
  };
  static const Row kRows[] = {
      {"image/jpeg", {".jpg", ".jpeg"}},
      {"image/pjpeg", {".jpg", ".jpeg"}},
      {"image/png", {".png"}},
      {"image/gif", {".gif"}},
      {"image/bmp", {".bmp"}},
      {"image/x-bmp", {".bmp"}},
      {"image/x-ms-bmp", {".bmp"}},
      {"image/tiff", {".tif", ".tiff"}},
      {"image/emf", {".emf"}},
      {"image/x-emf", {".emf"}},
      {"image/wmf", {".wmf"}},
      {"image/x-wmf", {".wmf"}},
      {"application/x-msmetafile", {".wmf"}},
  };
  // The MIME type is matched without regard to case. Only these picture types yield extensions;
  // any other type gives none.
  for (const auto& row : kRows)
    if (runtime::TextEqual(row.type, mimeType)) return row.extensions;
  return {};
}

namespace {

// An entry's installed program and the command line that starts it.
struct Launch {
  std::string program;
  std::string command;
};

// Nothing when the program is not installed. "env VAR=x prog": the
// variables go with the command.
std::optional<Launch> LaunchOf(const DesktopEntry& entry, const std::vector<fs::path>& searchPath) {
  // A TryExec program that cannot be found rules the entry out, even if its Exec program exists.
  if (!entry.tryExec.empty() && FindProgram(entry.tryExec, searchPath).empty()) return std::nullopt;
  const std::size_t at = ProgramIndex(entry.exec);
  Launch launch{FindProgram(entry.exec[at], searchPath), {}};
  if (launch.program.empty()) return std::nullopt;
  // The arguments are the words after the program word, so env assignments never reach
  // CommandLine.
  const std::vector<std::string> args(entry.exec.begin() + static_cast<std::ptrdiff_t>(at) + 1, entry.exec.end());
  // With Exec ["env", "A=1", "gimp", "%U"] the command is "/usr/bin/env" "A=1" "/usr/bin/gimp"
  // "%1", each part quoted, with env taken from the search path when it is found there.
  if (at > 0) {
    const std::string env = FindProgram("env", searchPath);
    launch.command = Quote(env.empty() ? "/usr/bin/env" : env);
    for (std::size_t i = 1; i < at; ++i) launch.command += " " + Quote(entry.exec[i]);
    launch.command += " ";
  }
  launch.command += CommandLine(launch.program, args);
  return launch;
}

// What an entry opens: picture extensions from its MIME types, and whether
// it is a web browser (by category or by handling web addresses).
struct Opens {
  std::vector<std::string> extensions;
  bool browser = false;
};

Opens WhatItOpens(const DesktopEntry& entry) {
  Opens opens;
  // The WebBrowser category alone makes a browser; http or https scheme handling in the loop below
  // does too.
  opens.browser = std::find(entry.categories.begin(), entry.categories.end(), "WebBrowser") != entry.categories.end();
  for (const auto& type : entry.mimeTypes) {
    // Extensions are kept unique in first-seen order, so image/jpeg plus image/pjpeg gives .jpg
    // and .jpeg once.
    for (auto& ext : ExtensionsForMimeType(type))
      if (std::find(opens.extensions.begin(), opens.extensions.end(), ext) == opens.extensions.end())
        opens.extensions.push_back(ext);
    if (runtime::TextEqual(type, "x-scheme-handler/http") || runtime::TextEqual(type, "x-scheme-handler/https"))
      opens.browser = true;
  }
  return opens;
}

// One key with its text values, made afresh.
void WriteKey(reg::HKEY root, const std::string& path,
              std::initializer_list<std::pair<std::string_view, std::string_view>> values) {
  Key k;
  // Create also opens an existing key, so callers delete the tree first. If creation fails,
  // nothing is written and nothing is reported.
  if (!k.Create(root, path)) return;
  for (const auto& [name, text] : values) k.Set(name, text);
}

// Names published in this run (lower case), so a second entry of the same
// name does not replace the first.
using Taken = std::set<std::string>;

// A key is ours to (re)write when nobody wrote it by hand and this run has
// not written it yet.
bool MayWrite(reg::HKEY root, const std::string& path, const std::string& name, const Taken& taken) {
  // A key is writable when this run has not used the name (case-blind) and the key is either
  // absent or carries kMark.
  return taken.count(runtime::LCase(name)) == 0 && (!Exists(root, path) || IsOurs(root, path));
}

// A picture viewer: "Applications\<program>" with its name, the
// extensions it supports and its open command.
void PublishViewer(const DesktopEntry& entry, const std::string& program, const std::string& command,
                   const std::vector<std::string>& extensions, Taken& taken, std::vector<std::string>& published) {
  // Two entries that run the same program would clash. The second falls back to its id without
  // ".desktop", and if that name is also taken, it is skipped.
  std::string name = KeyName(FileName(program));
  if (taken.count(runtime::LCase(name)) != 0) name = KeyName(WithoutSuffix(entry.id));
  const std::string path = std::string(kApplications) + "\\" + name;
  if (!MayWrite(reg::HKEY_CLASSES_ROOT, path, name, taken)) return;
  // The old tree is deleted so that extensions or values from an earlier run do not linger.
  DeleteTree(reg::HKEY_CLASSES_ROOT, path);
  WriteKey(reg::HKEY_CLASSES_ROOT, path, {{"FriendlyAppName", entry.name}, {kMark, entry.file}});
  {
    Key k;
    if (k.Create(reg::HKEY_CLASSES_ROOT, path + "\\SupportedTypes"))
      for (const auto& ext : extensions) k.Set(ext, "");
  }
  WriteKey(reg::HKEY_CLASSES_ROOT, path + "\\shell\\open\\command", {{"", command}});
  // The name is recorded only after the keys are written, so a failed MayWrite leaves it free for
  // a later entry.
  taken.insert(runtime::LCase(name));
  published.push_back(name);
}

// A web browser: "StartMenuInternet\<name>" with its open command.
void PublishBrowser(const DesktopEntry& entry, const std::string& command, Taken& taken,
                    std::vector<std::string>& published) {
  // Browsers are keyed by their display name, not by program, so two entries with the same Name
  // produce one key: the first in id order.
  const std::string name = KeyName(entry.name);
  const std::string path = std::string(kBrowsers) + "\\" + name;
  if (!MayWrite(reg::HKEY_LOCAL_MACHINE, path, name, taken)) return;
  DeleteTree(reg::HKEY_LOCAL_MACHINE, path);
  WriteKey(reg::HKEY_LOCAL_MACHINE, path, {{"", entry.name}, {kMark, entry.file}});
  WriteKey(reg::HKEY_LOCAL_MACHINE, path + "\\shell\\open\\command", {{"", command}});
  taken.insert(runtime::LCase(name));
  published.push_back(name);
}

}  // namespace

Published PublishToRegistry(const std::vector<DesktopEntry>& entries, const std::vector<fs::path>& searchPath) {
  // Its keys are deleted and made again at every start: one batch, so a
  // root is written once, and not at all when its keys come out as they were.
  reg::Batch batch;
  Published published;
  Taken viewerKeys;
  // There are separate name sets because viewers and browsers live under different parents, and
  // one entry may be published as both.
  Taken browserKeys;
  for (const auto& entry : entries) {
    const std::optional<Launch> launch = LaunchOf(entry, searchPath);
    if (!launch) continue;  // not installed
    const Opens opens = WhatItOpens(entry);
    if (!opens.extensions.empty())
      PublishViewer(entry, launch->program, launch->command, opens.extensions, viewerKeys, published.viewers);
    if (opens.browser) PublishBrowser(entry, launch->command, browserKeys, published.browsers);
  }
  // Stale keys are removed only after publishing, using the names written in this run. A marked
  // key whose entry is gone or no longer installed is deleted.
  RemoveStale(reg::HKEY_CLASSES_ROOT, kApplications, viewerKeys);
  RemoveStale(reg::HKEY_LOCAL_MACHINE, kBrowsers, browserKeys);
  return published;
}

}  // namespace host::desktop
