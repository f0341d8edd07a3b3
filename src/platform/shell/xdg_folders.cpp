// Fills the special folders from the XDG user directories and the install
// prefix, from an environment handed in.
#include "platform/shell/xdg_folders.h"

#include <fstream>
#include <map>

#include "platform/shell/shell.h"

namespace platform::shell {

namespace {

// Gives the variable only when it is set and starts with '/'; an unset, empty or relative value
// counts as absent, so the callers fall back to paths under HOME or leave the folder out.
std::optional<std::string> AbsoluteValue(const EnvironmentLookup& environment, std::string_view name) {
  auto value = environment(name);
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return value;
}

// Drops every trailing slash but keeps a lone "/", e.g. "/home/a//" becomes "/home/a" and "/"
// stays "/".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// user-dirs.dirs lines look like  XDG_PICTURES_DIR="$HOME/Pictures"  and may
// also give an absolute path; anything else in the file is ignored.
std::map<std::string, std::string> ReadUserDirs(const std::string& file, const std::string& home, bool& present) {
  std::map<std::string, std::string> dirs;
  std::ifstream in(file);
  // Records only whether the file opened, even if no line in it is usable; the caller then takes
  // this file's entries instead of the usual folder names.
  present = static_cast<bool>(in);
  std::string line;
  while (std::getline(in, line)) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const auto eq = line.find('=', start);
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(start, eq - start);
    std::string raw = line.substr(eq + 1);
    // A value must open with a double quote; inside it a backslash takes the next character as it
    // is, and a value with no closing quote is skipped.
    if (raw.size() < 2 || raw.front() != '"') continue;
    std::string value;
    bool closed = false;
    for (std::size_t i = 1; i < raw.size(); ++i) {
      if (raw[i] == '\\' && i + 1 < raw.size()) {
        value += raw[++i];
      } else if (raw[i] == '"') {
        closed = true;
        break;
      } else {
        value += raw[i];
      }
    }
    if (!closed) continue;
    // "$HOME" counts only when it is the whole value or is followed by '/', e.g. "$HOME/Pictures"
    // with home "/home/a" becomes "/home/a/Pictures"; "$HOMEX" is not absolute and so is dropped.
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      // Without a usable HOME an entry built on $HOME cannot be resolved and is dropped.
      if (home.empty()) continue;
      value = home + value.substr(5);
    } else if (value.empty() || value.front() != '/') {
      continue;
    }
    // A key given twice keeps its last value.
    dirs[key] = WithoutTrailingSlash(value);
  }
  return dirs;
}

}  // namespace

LinuxFolders ResolveLinuxFolders(const EnvironmentLookup& environment, const std::string& installPrefix) {
  LinuxFolders out;
  // HOME is trimmed so that the comparison with entries and the joins such as home + "/.config"
  // see one form of it.
  const std::string home = WithoutTrailingSlash(AbsoluteValue(environment, "HOME").value_or(""));

  std::string config = AbsoluteValue(environment, "XDG_CONFIG_HOME").value_or("");
  if (config.empty() && !home.empty()) config = home + "/.config";
  bool present = false;
  std::map<std::string, std::string> dirs;
  // With neither XDG_CONFIG_HOME nor HOME nothing is read, so present stays false and the usual
  // names under home apply.
  if (!config.empty()) dirs = ReadUserDirs(WithoutTrailingSlash(config) + "/user-dirs.dirs", home, present);

  auto userDir = [&](const char* key, const char* usual) -> std::optional<std::string> {
    // With no file the usual name under home is used; with a file only its entries count, and a
    // key it lacks gives no folder.
    if (!present) {
      if (home.empty()) return std::nullopt;
      return home + "/" + usual;
    }
    auto it = dirs.find(key);
    // An entry that resolves to home itself gives no folder.
    if (it == dirs.end() || it->second == home) return std::nullopt;
    return it->second;
  };
  out.desktop = userDir("XDG_DESKTOP_DIR", "Desktop");
  out.documents = userDir("XDG_DOCUMENTS_DIR", "Documents");
  out.pictures = userDir("XDG_PICTURES_DIR", "Pictures");

  // Only an absolute XDG_DATA_HOME is used; otherwise ~/.local/share, or nothing without HOME.
  if (auto data = AbsoluteValue(environment, "XDG_DATA_HOME")) {
    out.localAppData = WithoutTrailingSlash(*data);
  } else if (!home.empty()) {
    out.localAppData = home + "/.local/share";
  }
  if (!installPrefix.empty()) out.programFiles = WithoutTrailingSlash(installPrefix);
  out.system = "/usr/bin";
  return out;
}

// Writes the resolved paths into the current special-folder table: each path that is present is
// defined, and each absent one is undefined.
void UseLinuxFolders(const LinuxFolders& folders) {
  SpecialFolders& table = Current().folders;
  auto put = [&](long folder, const std::optional<std::string>& path) {
    if (path) {
      table.Define(folder, *path);
    } else {
      table.Undefine(folder);
    }
  };
  if (folders.desktop) {
    table.Define(CSIDL_DESKTOP, *folders.desktop);
  } else {
    table.MakeVirtual(CSIDL_DESKTOP);  // the desktop root exists even without a folder behind it
  }
  put(CSIDL_PERSONAL, folders.documents);
  put(CSIDL_MYPICTURES, folders.pictures);
  put(CSIDL_LOCAL_APPDATA, folders.localAppData);
  put(CSIDL_PROGRAM_FILES, folders.programFiles);
  put(CSIDL_SYSTEM, folders.system);
}

}  // namespace platform::shell
