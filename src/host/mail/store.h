#pragma once
// A mail store on disk: a directory of folders. A folder is a Maildir
// (cur/, new/, tmp/, with Maildir++ subfolders ".Sub.Folder"; a copy that
// lost new/ or tmp/ still is one) or a plain
// directory of .eml files (its subdirectories are its subfolders). When the
// store directory is itself a Maildir, it is the "Inbox" and its Maildir++
// folders stand beside it.
//
// A folder may hold a settings file of ours, ".lumivane-folder", with lines
// "key = value" ("#" starts a comment line):
//   type   = mail | appointment | contact | task | journal | note | post,
//            or the number 0..6: the folder's DefaultItemType (mail when absent)
//   drafts = yes | no: whether the folder holds drafts (a folder named
//            "Drafts" does unless it says no)
//
// Opening a store reads only the directory tree; a folder lists its files on
// first use; a message reads itself on first use. Folders and messages come
// in case-insensitive name order.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/mail/message.h"
#include "host/mail/write_faults.h"

namespace host::mail {

enum class FolderFormat { Maildir, Eml };

// DefaultItemType values, as the host numbers item types.
namespace item_type {
inline constexpr int kMail = 0;
inline constexpr int kAppointment = 1;
inline constexpr int kContact = 2;
inline constexpr int kTask = 3;
inline constexpr int kJournal = 4;
inline constexpr int kNote = 5;
inline constexpr int kPost = 6;
}  // namespace item_type

inline constexpr char kFolderSettingsFile[] = ".lumivane-folder";

// A message a person wrote here, to be filed (Folder::AddMessage).
struct NewMessage {
  struct File {
    std::string name;  // sanitised when written
    std::string bytes;
  };
  std::string from;  // "" writes no From
  std::string to;
  std::string subject;
  std::string body;
  std::int64_t date = 0;  // seconds since 1970
  std::vector<File> attachments;
};

class Folder {
 public:
  const std::string& Name() const { return name_; }
  // The names from the top of the store down to this folder, joined with "/".
  const std::string& Path() const { return path_; }
  FolderFormat Format() const { return format_; }
  int DefaultItemType() const { return default_item_type_; }
  bool IsDrafts() const { return drafts_; }
  const std::filesystem::path& Directory() const { return dir_; }
  const std::vector<std::shared_ptr<Folder>>& Folders() const { return folders_; }

  // Lists the folder's files on first use (no file is opened). Raises
  // runtime::Error 75 when the directory cannot be read.
  const std::vector<std::shared_ptr<Message>>& Messages();
  // By the Maildir unique name or .eml file name; nullptr when absent.
  std::shared_ptr<Message> FindMessage(std::string_view unique_name);
  // Lists the files again; messages still there keep their objects (and
  // their unsaved edits).
  void Refresh();
  // Writes `message` as a new message file of the folder, whole or not at all: in
  // a Maildir through tmp/ into cur/ with the Maildir `flags` ("S": seen),
  // in a folder of .eml files as a new .eml. Answers the new message (in
  // Messages from now on). Raises runtime::Error on failure.
  std::shared_ptr<Message> AddMessage(const NewMessage& message, std::string_view flags);

 private:
  friend class Store;
  friend struct StoreBuilder;
  Folder() = default;

  std::string name_;
  std::string path_;
  std::string key_;  // directory relative to the store root
  FolderFormat format_ = FolderFormat::Eml;
  int default_item_type_ = item_type::kMail;
  bool drafts_ = false;
  std::filesystem::path dir_;
  std::shared_ptr<WriteFaults> faults_;
  std::vector<std::shared_ptr<Folder>> folders_;

  bool listed_ = false;
  std::vector<std::shared_ptr<Message>> messages_;
  // By each message's own copy of its unique name.
  std::unordered_map<std::string_view, std::size_t> by_unique_;
};

// How far opening a store walks down plain folders: `depth` levels of them
// (the top level is the first), `folders` folders in all, in name order,
// each folder's subfolders before its next sibling.
struct WalkLimits {
  int depth = 17;
  int folders = 10000;
};

class Store {
 public:
  // Raises runtime::Error 76 when `root` is not a directory, and 75 when a
  // folder settings file cannot be read or says something it cannot mean,
  // and when `root` is not a mail store: a folder that is not empty but
  // holds no Maildir, no .eml file and no folder settings file (within the
  // limits), or one of the system's own file systems (/proc, /sys, /dev).
  // The walk never enters those, nor follows a link.
  static std::shared_ptr<Store> Open(const std::filesystem::path& root, const WalkLimits& limits = {});
  // What the walk left out when it stopped at its limits, in a sentence a
  // person reads; "" when it saw the whole store.
  const std::string& Unlisted() const { return unlisted_; }

  const std::filesystem::path& Root() const { return root_; }
  const std::vector<std::shared_ptr<Folder>>& Folders() const { return folders_; }
  // "Inbox/Projects" ("\" separates too), names compared without regard to
  // case; nullptr when there is no such folder.
  std::shared_ptr<Folder> FindFolder(std::string_view path) const;
  // The message of an EntryID; nullptr when it names nothing here.
  std::shared_ptr<Message> FindMessage(std::string_view entry_id) const;
  // The top-level folder `name` (compared without regard to case), made as
  // an empty Maildir when there is none (beside a store that is itself a
  // Maildir: its Maildir++ folder ".name"). Raises runtime::Error 75 when
  // it cannot be made.
  std::shared_ptr<Folder> MakeFolder(std::string_view name);

  // Test seam shared by every write of this store.
  WriteFaults& Faults() { return *faults_; }

 private:
  friend struct StoreBuilder;
  Store() = default;

  std::filesystem::path root_;
  std::shared_ptr<WriteFaults> faults_;
  std::vector<std::shared_ptr<Folder>> folders_;
  std::map<std::string, std::shared_ptr<Folder>, std::less<>> by_key_;
  std::string unlisted_;
};

}  // namespace host::mail
