// A mail store on disk: Maildir and plain .eml folders, their subfolders and
// messages, found and listed for the client.
#include "host/mail/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "host/mail/atomic_file.h"
#include "host/mail/header_scan.h"
#include "host/mail/mime.h"
#include "host/mail/text_util.h"
#include "platform/file_writer.h"
#include "platform/unique_dir.h"
#include "runtime/error.h"
#include "runtime/text.h"

namespace host::mail {

namespace fs = std::filesystem;

namespace {

// A Maildir copied by a tool that keeps no empty folders may have lost new/
// or tmp/ (tmp/ is made again when a message is written): either of cur/
// and new/ makes one.
bool IsMaildir(const fs::path& dir) {
  std::error_code ec;
  return fs::is_directory(dir / "cur", ec) || fs::is_directory(dir / "new", ec);
}

// A regular file, or a link to one, as the listing `entry` of the folder
// `dir` shows it: a stat only where the listing cannot tell.
bool IsFile(int dir, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat st {};
  return ::fstatat(dir, entry.d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

// The file system of `dir` is the system's own (processes, devices, kernel
// objects, mount triggers), never a person's files: a walk from "/" would
// otherwise spend minutes in /proc and /sys. devtmpfs says it is tmpfs,
// which may well hold mail; the mount table tells the two apart.
bool IsSystemFileSystem(const fs::path& dir, dev_t device) {
  struct statfs fs {};
  if (::statfs(dir.c_str(), &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BPF_FS_MAGIC:
    case BINFMTFS_MAGIC:
    case NSFS_MAGIC:
    case AUTOFS_SUPER_MAGIC:
    case HUGETLBFS_MAGIC:
    case RDTGROUP_SUPER_MAGIC:
    case 0x62656570:  // configfs
    case 0x19800202:  // mqueue
    case 0x65735543:  // fusectl
      return true;
    case TMPFS_MAGIC: break;
    default: return false;
  }
  std::ifstream mounts("/proc/self/mountinfo");
  const std::string id = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  for (std::string line; std::getline(mounts, line);) {
    // "36 25 0:5 / /dev rw,nosuid - devtmpfs udev rw,...": the third field
    // is the device, the one after " - " the type.
    std::istringstream fields(line);
    std::string mount_id, parent, numbers;
    fields >> mount_id >> parent >> numbers;
    const std::size_t dash = line.find(" - ");
    if (numbers == id && dash != std::string::npos && line.compare(dash + 3, 9, "devtmpfs ") == 0) return true;
  }
  return false;
}

// What a walk finds in one directory: its subdirectories (never through a
// link: a link back up would loop), in name order, and whether it holds
// mail files.
struct Listing {
  std::vector<std::string> folders;
  bool eml = false;
};

Listing List(const fs::path& dir) {
  Listing listing;
  const platform::UniqueDir open(::opendir(dir.c_str()));
  if (!open) return listing;
  while (const dirent* entry = ::readdir(open.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    unsigned char type = entry->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (::fstatat(::dirfd(open.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
    }
    if (type == DT_DIR) {
      listing.folders.emplace_back(name);
    } else if (type == DT_REG && name.size() > 4 && runtime::TextEqual(name.substr(name.size() - 4), ".eml")) {
      listing.eml = true;
    }
  }
  std::sort(listing.folders.begin(), listing.folders.end(),
            [](const std::string& a, const std::string& b) { return detail::LessCaseBlind(a, b); });
  return listing;
}

std::vector<std::string> SubdirectoryNames(const fs::path& dir) { return List(dir).folders; }

std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

void SortFolders(std::vector<std::shared_ptr<Folder>>& folders) {
  std::sort(folders.begin(), folders.end(),
            [](const auto& a, const auto& b) { return detail::LessCaseBlind(a->Name(), b->Name()); });
}

std::string JoinPath(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

}  // namespace

struct StoreBuilder {
  Store& store;
  WalkLimits limits = {};
  int folders_made = 0;
  bool too_deep = false;
  bool too_many = false;
  bool mail_seen = false;  // a Maildir, an .eml file, a folder settings file

  std::shared_ptr<Folder> Make(std::string name, const std::string& parent_path, FolderFormat format, fs::path dir) {
    std::shared_ptr<Folder> folder(new Folder());
    folder->name_ = std::move(name);
    folder->path_ = JoinPath(parent_path, folder->name_);
    folder->format_ = format;
    folder->dir_ = std::move(dir);
    folder->key_ = folder->dir_ == store.root_ ? std::string() : folder->dir_.lexically_relative(store.root_).string();
    folder->faults_ = store.faults_;
    folder->drafts_ = runtime::TextEqual(folder->name_, "Drafts");
    mail_seen = ReadSettings(*folder) || mail_seen;
    ++folders_made;
    store.by_key_[folder->key_] = folder;
    return folder;
  }

  // Whether the folder has a settings file.
  static bool ReadSettings(Folder& folder) {
    const fs::path file = folder.dir_ / kFolderSettingsFile;
    std::error_code ec;
    if (!fs::exists(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) runtime::Raise(runtime::err::kPathFileAccessError, "Could not read '" + file.string() + "'");
    std::string line;
    int number = 0;
    const auto fail = [&](const std::string& why) {
      runtime::Raise(runtime::err::kPathFileAccessError,
                     "Folder settings '" + file.string() + "' line " + std::to_string(number) + ": " + why);
    };
    while (std::getline(in, line)) {
      ++number;
      const std::string_view text = Trim(line);
      if (text.empty() || text.front() == '#') continue;
      const std::size_t equals = text.find('=');
      if (equals == std::string_view::npos) fail("expected \"key = value\"");
      const std::string_view key = Trim(text.substr(0, equals));
      const std::string value(Trim(text.substr(equals + 1)));
      if (runtime::TextEqual(key, "type")) {
        static constexpr std::string_view kNames[] = {"mail",    "appointment", "contact", "task",
                                                      "journal", "note",        "post"};
        int type = -1;
        for (int i = 0; i < 7; ++i)
          if (runtime::TextEqual(value, kNames[i]) || value == std::to_string(i)) type = i;
        if (type < 0) fail("unknown item type '" + value + "'");
        folder.default_item_type_ = type;
      } else if (runtime::TextEqual(key, "drafts")) {
        if (runtime::TextEqual(value, "yes") || runtime::TextEqual(value, "true") || value == "1") {
          folder.drafts_ = true;
        } else if (runtime::TextEqual(value, "no") || runtime::TextEqual(value, "false") || value == "0") {
          folder.drafts_ = false;
        } else {
          fail("drafts must be yes or no, not '" + value + "'");
        }
      } else {
        fail("unknown setting '" + std::string(key) + "'");
      }
    }
    return true;
  }

  // Maildir++ folders of the Maildir `dir`: ".A" and ".A.B" become A and its
  // child B, placed into `into`. A folder whose parent is missing hangs from
  // the nearest one present, named with the rest of its dotted name.
  void AddMaildirPlusPlus(const fs::path& dir, std::vector<std::shared_ptr<Folder>>& into,
                          const std::string& parent_path) {
    struct Entry {
      std::string dir_name;
      std::vector<std::string> segments;
    };
    std::vector<Entry> entries;
    for (const std::string& name : SubdirectoryNames(dir)) {
      if (name.size() < 2 || name[0] != '.' || name == ".." || !IsMaildir(dir / name)) continue;
      Entry entry{name, {}};
      std::string_view rest = std::string_view(name).substr(1);
      for (std::size_t dot; (dot = rest.find('.')) != std::string_view::npos; rest.remove_prefix(dot + 1))
        entry.segments.emplace_back(rest.substr(0, dot));
      entry.segments.emplace_back(rest);
      entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      if (a.segments.size() != b.segments.size()) return a.segments.size() < b.segments.size();
      return a.dir_name < b.dir_name;
    });

    std::map<std::string, Folder*> by_dotted;
    for (const Entry& entry : entries) {
      std::vector<std::shared_ptr<Folder>>* container = &into;
      std::string path = parent_path;
      std::size_t first = 0;
      for (std::size_t k = entry.segments.size() - 1; k >= 1; --k) {
        std::string prefix = entry.segments[0];
        for (std::size_t i = 1; i < k; ++i) prefix += "." + entry.segments[i];
        if (auto it = by_dotted.find(prefix); it != by_dotted.end()) {
          container = &it->second->folders_;
          path = it->second->path_;
          first = k;
          break;
        }
      }
      std::string name = entry.segments[first];
      for (std::size_t i = first + 1; i < entry.segments.size(); ++i) name += "." + entry.segments[i];
      auto folder = Make(name, path, FolderFormat::Maildir, dir / entry.dir_name);
      by_dotted[entry.dir_name.substr(1)] = folder.get();
      container->push_back(std::move(folder));
    }
  }

  // Subdirectories of a plain directory, each a Maildir or a plain folder;
  // none on a file system of the system's own.
  void AddPlain(const fs::path& dir, dev_t device, std::vector<std::shared_ptr<Folder>>& into,
                const std::string& parent_path, int depth) {
    const Listing listing = List(dir);
    mail_seen = mail_seen || listing.eml;
    for (const std::string& name : listing.folders) {
      if (name[0] == '.') continue;
      if (depth + 1 > limits.depth) {
        too_deep = true;
        return;
      }
      if (folders_made >= limits.folders) {
        too_many = true;
        return;
      }
      const fs::path sub = dir / name;
      struct stat st {};
      if (::lstat(sub.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
      if (st.st_dev != device && IsSystemFileSystem(sub, st.st_dev)) continue;
      if (IsMaildir(sub)) {
        mail_seen = true;
        auto folder = Make(name, parent_path, FolderFormat::Maildir, sub);
        AddMaildirPlusPlus(sub, folder->folders_, folder->path_);
        into.push_back(std::move(folder));
      } else {
        auto folder = Make(name, parent_path, FolderFormat::Eml, sub);
        AddPlain(sub, st.st_dev, folder->folders_, folder->path_, depth + 1);
        into.push_back(std::move(folder));
      }
    }
  }

  static void SortAll(std::vector<std::shared_ptr<Folder>>& folders) {
    SortFolders(folders);
    for (auto& folder : folders) SortAll(folder->folders_);
  }
};

std::shared_ptr<Store> Store::Open(const fs::path& root, const WalkLimits& limits) {
  std::error_code ec;
  const fs::path canonical = fs::canonical(root, ec);
  struct stat st {};
  if (ec || ::stat(canonical.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    runtime::Raise(runtime::err::kPathNotFound, "The mail store '" + root.string() + "' is not a folder");
  const auto not_a_store = [&](const std::string& why) {
    runtime::Raise(runtime::err::kPathFileAccessError,
                   "The folder '" + root.string() + "' is not a mail store: " + why +
                       ". A mail store is a Maildir, or a folder of Maildirs and folders of .eml files.");
  };
  if (IsSystemFileSystem(canonical, st.st_dev)) not_a_store("it holds what the system shows of itself, not files");

  std::shared_ptr<Store> store(new Store());
  store->root_ = canonical;
  store->faults_ = std::make_shared<WriteFaults>();
  StoreBuilder builder{*store, limits};
  if (IsMaildir(canonical)) {
    store->folders_.push_back(builder.Make("Inbox", "", FolderFormat::Maildir, canonical));
    builder.AddMaildirPlusPlus(canonical, store->folders_, "");
  } else {
    builder.AddPlain(canonical, st.st_dev, store->folders_, "", 0);
    // An empty folder is a new store; one full of other things is none.
    if (!builder.mail_seen && (!store->folders_.empty() || !fs::is_empty(canonical, ec)))
      not_a_store("no Maildir, no .eml file and no " + std::string(kFolderSettingsFile) + " file in it" +
                  (builder.too_many || builder.too_deep
                       ? " (within the first " + std::to_string(limits.folders) + " folders, " +
                             std::to_string(limits.depth) + " levels deep)"
                       : std::string()));
  }
  if (builder.too_many)
    store->unlisted_ = "Only the first " + std::to_string(limits.folders) + " folders of the mail store '" +
                       canonical.string() + "' are listed.";
  else if (builder.too_deep)
    store->unlisted_ = "Folders more than " + std::to_string(limits.depth) + " levels deep in the mail store '" +
                       canonical.string() + "' are not listed.";
  StoreBuilder::SortAll(store->folders_);
  // What saves that were killed left in tmp/, as Maildir readers are
  // expected to clear it; only our own files, and only old ones.
  for (const auto& [key, folder] : store->by_key_)
    if (folder->Format() == FolderFormat::Maildir)
      platform::RemoveStaleTemporaryFiles(folder->Directory() / "tmp", 24LL * 60 * 60);
  return store;
}

std::shared_ptr<Folder> Store::MakeFolder(std::string_view name) {
  if (auto found = FindFolder(name)) return found;
  const std::string plain(name);
  if (plain.empty() || plain.find_first_of("/\\.") != std::string::npos)
    runtime::Raise(runtime::err::kPathFileAccessError, "'" + plain + "' cannot be a folder name");
  const bool inside = IsMaildir(root_);
  const fs::path dir = root_ / (inside ? "." + plain : plain);
  std::error_code ec;
  for (const char* sub : {"cur", "new", "tmp"}) {
    ec = detail::MakeFolders(dir / sub);
    if (ec)
      runtime::Raise(runtime::err::kPathFileAccessError,
                     "Could not make the folder '" + (dir / sub).string() + "': " + ec.message());
  }
  StoreBuilder builder{*this};
  auto folder = builder.Make(plain, "", FolderFormat::Maildir, dir);
  folders_.push_back(folder);
  SortFolders(folders_);
  return folder;
}

std::shared_ptr<Folder> Store::FindFolder(std::string_view path) const {
  const std::vector<std::shared_ptr<Folder>>* level = &folders_;
  std::shared_ptr<Folder> found;
  while (!path.empty()) {
    const std::size_t cut = path.find_first_of("/\\");
    const std::string_view name = path.substr(0, cut);
    path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
    if (name.empty()) continue;
    const auto it = std::find_if(level->begin(), level->end(),
                                 [&](const auto& folder) { return runtime::TextEqual(folder->Name(), name); });
    if (it == level->end()) return nullptr;
    found = *it;
    level = &found->Folders();
  }
  return found;
}

std::shared_ptr<Message> Store::FindMessage(std::string_view entry_id) const {
  std::string decoded;
  if (entry_id.empty() || !detail::HexDecode(entry_id, decoded)) return nullptr;
  const std::size_t slash = decoded.rfind('/');
  if (slash == std::string::npos) return nullptr;
  // Looked up in parts, with no copy of them: a list looks up every
  // message of a folder by its item's EntryID.
  const std::string_view whole(decoded);
  const auto it = by_key_.find(whole.substr(0, slash));
  if (it == by_key_.end()) return nullptr;
  return it->second->FindMessage(whole.substr(slash + 1));
}

const std::vector<std::shared_ptr<Message>>& Folder::Messages() {
  if (!listed_) Refresh();
  return messages_;
}

std::shared_ptr<Message> Folder::FindMessage(std::string_view unique_name) {
  Messages();
  const auto it = by_unique_.find(unique_name);
  return it == by_unique_.end() ? nullptr : messages_[it->second];
}

void Folder::Refresh() {
  struct Found {
    std::string file_name;
    std::size_t unique_length;  // the unique name is the start of the file name
    const char* subdir;
    std::string_view Unique() const { return std::string_view(file_name).substr(0, unique_length); }
  };
  std::vector<Found> found;
  // Read with readdir itself: a folder may hold a hundred thousand
  // messages, and the walk's own types save a stat and a path object each.
  const auto scan = [&](const fs::path& dir, const char* subdir) {
    const platform::UniqueDir listing(::opendir(dir.c_str()));
    if (!listing && errno == ENOENT && format_ == FolderFormat::Maildir) return;  // see IsMaildir
    if (!listing)
      runtime::Raise(runtime::err::kPathFileAccessError,
                     "Could not list the folder '" + dir.string() + "': " + std::generic_category().message(errno));
    while (const dirent* entry = ::readdir(listing.get())) {
      if (entry->d_name[0] == '.' || !IsFile(::dirfd(listing.get()), *entry)) continue;
      const std::string_view name = entry->d_name;
      std::size_t unique = name.size();
      if (format_ == FolderFormat::Maildir) {
        unique = std::min(name.find(':'), name.size());
      } else {
        const std::size_t dot = name.rfind('.');
        if (dot == std::string::npos || !runtime::TextEqual(name.substr(dot), ".eml")) continue;
      }
      found.push_back({std::string(name), unique, subdir});
    }
  };
  if (format_ == FolderFormat::Maildir) {
    scan(dir_ / "cur", "cur");
    scan(dir_ / "new", "new");
  } else {
    scan(dir_, "");
  }
  // In order by their places, not moving the names about. Names equal
  // without regard to case stand in byte order, so the same unique name
  // twice (in cur/ and new/: a crash between two renames) comes together,
  // first as it was found: it is listed once, from cur/.
  std::vector<std::uint32_t> order(found.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return detail::LessCaseBlind(found[a].Unique(), found[b].Unique());
  });
  order.erase(std::unique(order.begin(), order.end(),
                          [&](std::uint32_t a, std::uint32_t b) { return found[a].Unique() == found[b].Unique(); }),
              order.end());

  // Messages listed before keep their objects; the new ones are made on
  // several cores, each in its own slot.
  std::vector<std::shared_ptr<Message>> messages(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    Found& f = found[order[i]];
    if (auto old = by_unique_.find(f.Unique()); old != by_unique_.end()) {
      messages[i] = messages_[old->second];
      messages[i]->Moved(f.subdir, std::move(f.file_name));
    }
  }
  detail::ForEachOnCores(order.size(), [&](std::size_t i) {
    if (messages[i]) return;
    Found& f = found[order[i]];
    MessagePlace place;
    place.folder_dir = dir_;
    place.maildir = format_ == FolderFormat::Maildir;
    place.subdir = f.subdir;
    place.unique = f.Unique();
    place.file_name = std::move(f.file_name);
    place.folder_key = key_;
    place.drafts_folder = drafts_;
    place.faults = faults_;
    messages[i] = std::make_shared<Message>(std::move(place));
  });
  decltype(by_unique_) by_unique;
  by_unique.reserve(messages.size());
  // Keyed by each message's own copy of its name.
  for (std::size_t i = 0; i < messages.size(); ++i) by_unique.emplace(messages[i]->UniqueName(), i);
  messages_ = std::move(messages);
  by_unique_ = std::move(by_unique);
  listed_ = true;
}

namespace {

// A name no other message of the folder has, as Maildir writers make them:
// the time, then what makes it unique on this machine.
std::string NewUniqueName() {
  static std::atomic<unsigned> counter{0};
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now).count() % 1000000;
  return std::to_string(seconds) + ".M" + std::to_string(micros) + "P" + std::to_string(::getpid()) + "Q" +
         std::to_string(++counter) + ".lumivane";
}

}  // namespace

std::shared_ptr<Message> Folder::AddMessage(const NewMessage& message, std::string_view flags) {
  Messages();
  const std::string bytes = detail::BuildMessage(message);
  const bool maildir = format_ == FolderFormat::Maildir;
  std::string unique;
  std::string file_name;
  fs::path target;
  std::error_code ec;
  do {
    unique = NewUniqueName();
    file_name = maildir ? unique + ":2," + std::string(flags) : unique + ".eml";
    target = maildir ? dir_ / "cur" / file_name : dir_ / file_name;
  } while (by_unique_.count(unique) != 0 || fs::exists(target, ec));
  const fs::path temp = maildir ? dir_ / "tmp" : dir_;
  if (maildir) {
    detail::MakeFolders(temp);
    detail::MakeFolders(dir_ / "cur");
  }
  detail::WriteAtomically(
      target, temp, [&](int fd) { detail::WriteAll(fd, bytes, target); }, faults_.get());

  MessagePlace place;
  place.folder_dir = dir_;
  place.maildir = maildir;
  place.subdir = maildir ? "cur" : "";
  place.file_name = file_name;
  place.unique = unique;
  place.folder_key = key_;
  place.drafts_folder = drafts_;
  place.faults = faults_;
  auto added = std::make_shared<Message>(std::move(place));
  by_unique_[added->UniqueName()] = messages_.size();
  messages_.push_back(added);
  return added;
}

}  // namespace host::mail
