#pragma once
// One run of the export dialog over a set of messages: the type filter, the
// file-name rules, the subfolder per message, the report attached to each
// message and the deletion of the exported attachments.
//
// The run works in two passes. The first writes every copy, under a name no
// earlier copy of the same run has taken. The second, once every message is
// exported, deletes each attachment whose own copy is still there, as
// written, attaches the report and saves the message. So a run that stops
// half-way has deleted nothing, and an attachment whose save failed is
// never deleted.
//
// The chosen folder is opened once, when the run starts, and every
// sub-folder is made and opened under it: whatever is renamed or swapped for
// a link meanwhile, nothing lands outside the folder that was chosen. A
// failure that means the folder takes nothing more (it is gone, its medium
// full or read-only) stops the run: the rest are not tried.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/file_writer.h"
#include "runtime/handlers.h"

#include "platform/system_guard.h"

namespace host {
class Attachment;
class Item;
}  // namespace host

namespace lumivane {

struct ExportOptions {
  enum class Naming { OutputFolder, EmailFolders, AppendSubject, AppendSubjectToEnd };
  enum class Filter { All, ImagesOnly, ExcludeImages, SpecifiedFileTypes };

  std::string folder;
  Naming naming = Naming::OutputFolder;
  Filter filter = Filter::All;
  std::vector<std::string> extensions;  // trimmed, with their periods; SpecifiedFileTypes only
  std::string separator;                // AppendSubject only
  bool useSubstitution = false;         // both append rules
  std::string substitution;
  bool includeReport = false;
  bool deleteAfterSave = false;
};

// The list of the specified file types: the items between the commas,
// trimmed. Nothing when an item holds no period.
bool ParseExtensionList(const std::string& text, std::vector<std::string>& extensions);

class ExportRun {
 public:
  // `handler` reports each failing statement and the run goes on.
  ExportRun(ExportOptions options, runtime::OnError& handler);

  // Exports the attachments of one message that pass the filter (messages of
  // other classes, or without attachments, are passed over).
  void Export(const std::shared_ptr<host::Item>& item);
  // The second pass: deletions, reports, saves.
  void Finish();
  // The copies written; a 32-bit count, so a large folder never overflows it.
  std::int32_t Exported() const { return exported_; }
  // The run stopped: the folder takes nothing more. Where, and the reason.
  bool Stopped() const { return !stoppedAt_.empty(); }
  const std::string& StoppedAt() const { return stoppedAt_; }
  const std::string& StopReason() const { return stopReason_; }

 private:
  // The folder the copies of one message go to.
  struct Place {
    std::shared_ptr<const platform::Folder> folder;
    std::string path;       // as the report names it
    std::string subfolder;  // its name in the chosen folder; "" for the chosen folder itself
  };
  struct Copy {
    std::shared_ptr<host::Attachment> attachment;
    std::string fileName;
    std::string target;
    std::string subfolder;  // of its place
    std::string name;       // in its place
    bool saved = false;
    std::optional<platform::EntryInfo> written;  // the copy as written
    std::string failure;                         // why it was not saved
    bool deleted = false;
    bool kept = false;                  // saved, but the copy was not intact at the end
    bool unchecked = false;             // kept, as the copy could not be looked at
    std::vector<std::string> occupied;  // files of the folder passed over for the target
  };
  struct Message {
    std::shared_ptr<host::Item> item;
    std::string subject;
    std::vector<Copy> copies;
  };

  bool Passes(const std::string& ext) const;
  std::string TargetName(const std::string& fileName, const std::string& subject) const;
  // Where the copies of a message with this (cleaned) subject go: the chosen
  // folder, opened on first use, or its sub-folder named after the subject;
  // nothing when there is no place for them (refused, or the run stopped).
  std::optional<Place> PlaceFor(const std::string& subject);
  void Stop(const std::string& where, const std::string& reason);
  // The target itself, or the next free one by the temporary folder's
  // numbering rule when an earlier copy of this run or a file or folder
  // already there has it. Raises when a candidate is a symbolic link.
  std::string UniqueTarget(const Place& place, const std::string& name, Copy& copy);
  static void RefuseLink(const std::string& path);
  void Save(const Place& place, Copy& copy);
  // Stops the run when `reason`, the failure at `where`, says the folder
  // takes nothing more; otherwise reports it and the run goes on.
  void Failed(std::exception_ptr failure, const std::string& where);
  void Check(Message& message);
  void DeleteAndReport(Message& message);
  bool DeleteIntact(Message& message);
  bool AttachReport(Message& message);
  static void WriteReport(const std::string& path, const std::string& header, const Message& message);
  static std::string ReportLine(const Copy& copy);
  std::string ReportFolder();

  ExportOptions options_;
  runtime::OnError& eh_;
  std::shared_ptr<const platform::Folder> root_;
  bool rootTried_ = false;
  std::string stoppedAt_;
  std::string stopReason_;
  std::int32_t exported_ = 0;
  std::set<std::string> written_;                    // the targets of this run, lower case
  std::map<std::string, std::string> lastNumbered_;  // target asked for -> name last given for it
  std::vector<Message> pending_;                     // messages with deletions or a report to come
  std::string reportFolder_;
};

}  // namespace lumivane
