// The folder question of the save, export and settings commands, asked
// through the shell's folder dialog.
#include "attachments/browse_for_folder.h"

#include "platform/shell/special_folders.h"
#include "runtime/handlers.h"
#include "settings/app.h"

#include "platform/system_guard.h"

namespace lumivane {

namespace {

namespace shell = platform::shell;

constexpr std::size_t kDisplayNameBuffer = 260;
constexpr const char* kNoTitle = "@@@";

runtime::OnError Handler(const char* procedure) {
  return ErrorBox(procedure, runtime::ModuleKind::ClassModule, "BrowseForFolder");
}

}  // namespace

std::string BrowseForFolder::BrowseFolders(long hwnd, const std::string& DialogText) {
  auto eh = Handler("BrowseFolders");
  std::string path;
  // Any failure inside is handed to the handler, and the path is returned as far as it was set,
  // which is empty unless the final assignment ran.
  eh([&] {
    std::string displayName;
    shell::BROWSEINFO info;
    info.hwndOwner = hwnd;
    info.pszDisplayName = &displayName;
    info.displayNameBuffer = kDisplayNameBuffer;
    // Only the "@@@" value leaves lpszTitle unset; an empty DialogText is still passed as the
    // title.
    if (DialogText != kNoTitle) info.lpszTitle = DialogText;
    info.ulFlags = shell::BIF_RETURNONLYFSDIRS;
    // The item list is freed with its last reference.
    const shell::Pidl pidl = shell::SHBrowseForFolder(info);
    std::string buffer;
    // The shell's buffer is cut at its first NUL; a buffer with no NUL is kept whole, since find
    // then gives npos.
    if (pidl && shell::SHGetPathFromIDList(pidl, buffer)) path = buffer.substr(0, buffer.find('\0'));
  });
  return path;
}

std::string BrowseForFolder::BrowseFolders2(long hwnd, const std::string& DialogText) {
  auto eh = Handler("BrowseFolders2");
  std::string path;
  eh([&] { path = ShowBrowseDialog(shell::CSIDL_DESKTOP, shell::BIF_NEWDIALOGSTYLE, DialogText, hwnd); });
  return path;
}

std::string BrowseForFolder::ShowBrowseDialog(long rootFolder, long flags, const std::string& title, long hwndOwner) {
  std::string displayName;
  shell::BROWSEINFO info;
  info.hwndOwner = hwndOwner;
  // A null root comes back for folder numbers below 1 or when the shell lookup fails.
  info.pidlRoot = GetSpecialFolderIDList(hwndOwner, rootFolder);
  info.pszDisplayName = &displayName;
  info.displayNameBuffer = kDisplayNameBuffer;
  info.lpszTitle = title;
  info.ulFlags = flags;
  const shell::Pidl pidl = shell::SHBrowseForFolder(info);
  std::string buffer;
  if (pidl && shell::SHGetPathFromIDList(pidl, buffer)) return buffer.substr(0, buffer.find('\0'));
  return {};
}

shell::Pidl BrowseForFolder::GetSpecialFolderIDList(long hwnd, long folder) {
  if (folder < 1) return nullptr;
  long pidl = 0;
  if (shell::SHGetSpecialFolderLocation(hwnd, folder, pidl) != shell::S_OK) return nullptr;
  // The string is presized to kMaxPath NULs for the shell to fill, and cut at the first NUL below.
  std::string path(shell::kMaxPath, '\0');
  const bool onDisk = shell::SHGetPathFromIDList(pidl, path);
  // The shell's list is freed as soon as the path is read, whether or not a path was found.
  shell::CoTaskMemFree(pidl);
  auto item = std::make_shared<shell::ItemIdList>();
  // A folder with no file-system path still yields an item, marked as not on disk and with an
  // empty path.
  item->fileSystem = onDisk;
  if (onDisk) item->path = path.substr(0, path.find('\0'));
  return item;
}

}  // namespace lumivane
