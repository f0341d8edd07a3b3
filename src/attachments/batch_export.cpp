// The export run over many messages: filters, names, subfolders, the report
// and the deletion, in two passes so a failed run loses no attachment.
#include "attachments/batch_export.h"

#include <exception>

#include "attachments/attachments.h"
#include "attachments/file_names.h"
#include "host/store.h"
#include "platform/forms/event_loop.h"
#include "platform/fso/fso.h"
#include "platform/fso/resolve.h"
#include "platform/path.h"
#include "runtime/convert.h"
#include "runtime/locale.h"
#include "runtime/ref.h"
#include "runtime/text.h"
#include "settings/helpers.h"

#include "platform/system_guard.h"

namespace lumivane {

using runtime::Ref;

namespace {

// Past this many taken names the numbering gives up on the attachment
// rather than count on.
constexpr int kMaxCandidates = 100000;

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

bool ParseExtensionList(const std::string& text, std::vector<std::string>& extensions) {
  extensions.clear();
  for (const std::string& item : runtime::Split(text, ",")) {
    if (item.find('.') == std::string::npos) {
      extensions.clear();
      return false;
    }
    extensions.push_back(runtime::Trim(item));
  }
  return true;
}

ExportRun::ExportRun(ExportOptions options, runtime::OnError& handler) : options_(std::move(options)), eh_(handler) {}

bool ExportRun::Passes(const std::string& ext) const {
  using Filter = ExportOptions::Filter;
  switch (options_.filter) {
    case Filter::All: return true;
    case Filter::ImagesOnly: return modPictureAttachments::IsPictureExtension(ext, false);
    case Filter::ExcludeImages: return !modPictureAttachments::IsPictureExtension(ext, false);
    case Filter::SpecifiedFileTypes:
      // Exactly as typed: ".jpg" does not take "c.JPG".
      for (const auto& wanted : options_.extensions)
        if (wanted == ext) return true;
      return false;
  }
  return false;
}

std::string ExportRun::TargetName(const std::string& fileName, const std::string& subject) const {
  using Naming = ExportOptions::Naming;
  switch (options_.naming) {
    // A long subject is shortened so that the name fits and the
    // attachment's own name and extension stay whole.
    case Naming::AppendSubject:
      return names::FitAround("", options_.useSubstitution ? options_.substitution : subject,
                              options_.separator + fileName);
    case Naming::AppendSubjectToEnd: {
      // A name without a period is all base: "README" -> "README (Subject)".
      const names::SplitName parts = names::SplitExtension(fileName);
      if (options_.useSubstitution) return names::FitAround(parts.base, options_.substitution, parts.ext);
      return names::FitAround(parts.base + " (", subject, ")" + parts.ext);
    }
    case Naming::OutputFolder:
    case Naming::EmailFolders: break;
  }
  return fileName;
}

std::optional<ExportRun::Place> ExportRun::PlaceFor(const std::string& subject) {
  if (!rootTried_) {
    rootTried_ = true;
    try {
      root_ = std::make_shared<const platform::Folder>(
          platform::Folder::Open(platform::fso::ResolvePath(options_.folder), platform::Folder::Named::FolderOrLink));
    } catch (const platform::WriteError& e) {
      // Checked a moment ago, gone now: nothing can be exported.
      Stop(options_.folder, e.what());
    }
  }
  if (!root_) return std::nullopt;
  // A subject that cleans to nothing (or to "..") names no folder of its
  // own: its attachments go to the output folder itself.
  const std::string subfolder = names::FitFolderName(subject);
  if (options_.naming != ExportOptions::Naming::EmailFolders || !names::StaysInFolder(subfolder))
    return Place{root_, options_.folder, {}};
  // Made and opened under the chosen folder, never through a link: what is
  // renamed or swapped there afterwards changes nothing.
  std::string name = root_->Find(subfolder);
  if (name.empty()) name = subfolder;
  const std::string path = platform::JoinPath(options_.folder, name);
  try {
    return Place{std::make_shared<const platform::Folder>(root_->Sub(name, true)), path, name};
  } catch (const platform::WriteError& e) {
    if (e.ThroughLink()) {
      eh_([&] { RefuseLink(path); });
    } else if (e.MediumRefuses() || root_->Removed()) {
      Stop(path, e.what());
    } else {
      eh_([&] { runtime::Raise(platform::RuntimeErrorNumber(e.Errno()), e.what()); });
    }
    return std::nullopt;
  }
}

void ExportRun::Stop(const std::string& where, const std::string& reason) {
  stoppedAt_ = where;
  stopReason_ = reason;
}

std::string ExportRun::UniqueTarget(const Place& place, const std::string& name, Copy& copy) {
  const std::string wanted = platform::JoinPath(place.path, name);
  // The names before the last one handed out for this name are all taken
  // (the run and the folder only ever gain names), so the walk goes on from
  // there: a folder where every message has its "image001.jpg" costs one
  // step each.
  auto last = lastNumbered_.find(wanted);
  std::string candidate = last == lastNumbered_.end() ? name : last->second;
  for (int tries = 0; tries < kMaxCandidates; ++tries) {
    std::string path = platform::JoinPath(place.path, candidate);
    // Names resolve without regard to case: "A.jpg" would replace "a.jpg".
    if (!written_.contains(runtime::LCase(path))) {
      // What the folder holds already may be the only copy of another
      // message's attachment (exported with deletion): it is never replaced.
      const std::string there = place.folder->Find(candidate);
      if (there.empty()) {
        written_.insert(runtime::LCase(path));
        lastNumbered_[wanted] = candidate;
        copy.name = candidate;
        return path;
      }
      const std::optional<platform::EntryInfo> entry = place.folder->Entry(there);
      if (entry && entry->kind == platform::EntryKind::Link) RefuseLink(platform::JoinPath(place.path, there));
      if (entry && entry->kind == platform::EntryKind::File) copy.occupied.push_back(there);
    }
    candidate = names::NextTempFileName(candidate);
  }
  return {};
}

void ExportRun::RefuseLink(const std::string& path) {
  runtime::Raise(runtime::err::kPathFileAccessError, runtime::DefaultDescription(runtime::err::kPathFileAccessError) +
                                                         ": '" + path +
                                                         "' is a symbolic link; nothing is written through it");
}

void ExportRun::Failed(std::exception_ptr failure, const std::string& where) {
  const runtime::Error e = runtime::ToError(failure);
  // A sub-folder that went may have gone alone; the chosen folder gone, a
  // full or read-only medium refuse every attachment still to come.
  const bool gone = (e.Number() == host::err::kPathNotFound && root_ && root_->Removed()) ||
                    e.Number() == host::err::kDiskFull || e.Number() == host::err::kWriteProtect;
  if (gone)
    Stop(where, e.Description());
  else
    eh_([&] { std::rethrow_exception(failure); });
}

void ExportRun::Export(const std::shared_ptr<host::Item>& item) {
  if (Stopped()) return;
  long itemClass = 0;
  if (!eh_([&] { itemClass = Ref(item).Class(); })) return;
  if (itemClass != host::olMail && itemClass != host::olPost) return;
  std::shared_ptr<host::Attachments> attachments;
  long count = 0;
  if (!eh_([&] {
        attachments = item->Attachments();
        count = Ref(attachments).Count();
      })) {
    return;
  }
  if (count == 0) return;
  if (options_.filter == ExportOptions::Filter::ImagesOnly) {
    bool pictures = false;
    if (!eh_([&] { pictures = modPictureAttachments::DoesMessageHaveAtLeastOnePictureAttachment(item); }) ||
        !pictures) {
      return;
    }
  }

  Message message{item, {}, {}};
  eh_([&] { message.subject = item->Subject(); });
  const std::string subject = names::CleanFileName(message.subject);
  const std::optional<Place> found = PlaceFor(subject);
  if (!found) return;
  const Place& place = *found;

  bool anySaved = false;
  for (long i = count; i >= 1 && !Stopped(); --i) {
    Copy copy;
    copy.subfolder = place.subfolder;
    if (!eh_([&] {
          copy.attachment = attachments->Item(i);
          copy.fileName = Ref(copy.attachment).FileName();
        })) {
      continue;
    }
    if (!Passes(names::SplitExtension(copy.fileName).ext)) continue;
    const std::string name = TargetName(copy.fileName, subject);
    if (names::StaysInFolder(name)) {
      if (!eh_([&] { copy.target = UniqueTarget(place, name, copy); })) {
        copy.target = platform::JoinPath(place.path, name);
        copy.failure = eh_.Err().Description;
        message.copies.push_back(std::move(copy));
        continue;
      }
    }
    if (copy.target.empty()) {
      // Typed or stored texts can hold a separator; such a name is not written.
      copy.target = platform::JoinPath(place.path, name);
      copy.failure = "the name does not name a file inside the folder";
      eh_([&] { names::RefuseName(name, place.path); });
    } else {
      Save(place, copy);
    }
    anySaved = anySaved || copy.saved;
    message.copies.push_back(std::move(copy));
  }
  if (options_.includeReport || (options_.deleteAfterSave && anySaved)) pending_.push_back(std::move(message));
}

void ExportRun::Save(const Place& place, Copy& copy) {
  try {
    copy.attachment->SaveAsFile(*place.folder, copy.name);
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    copy.failure = runtime::ToError(failure).Description();
    Failed(failure, copy.target);
    return;
  }
  copy.saved = true;
  eh_([&] { exported_ = runtime::Add32(exported_, 1); });
  // A file passed over that holds these very bytes is this attachment's
  // copy already: it stays, and the new one goes.
  for (const std::string& existing : copy.occupied) {
    if (!place.folder->SameContent(existing, copy.name)) continue;
    if (runtime::ValueOr(
            [&] {
              place.folder->Remove(copy.name);
              return true;
            },
            false)) {
      written_.erase(runtime::LCase(copy.target));
      copy.name = existing;
      copy.target = platform::JoinPath(place.path, existing);
    }
    break;
  }
  // What was written, to know at the end of the run that it is still there.
  copy.written = place.folder->Entry(copy.name);
}

void ExportRun::Finish() {
  for (Message& message : pending_) DeleteAndReport(message);
  pending_.clear();
}

// Marks every saved copy of the message that is not as it was written: it
// changed, or it cannot be looked at (gone, with its folder perhaps).
void ExportRun::Check(Message& message) {
  std::map<std::string, std::optional<platform::Folder>> places;
  for (Copy& copy : message.copies) {
    if (!copy.saved) continue;
    const platform::Folder* folder = root_.get();
    if (folder && !copy.subfolder.empty()) {
      auto [it, fresh] = places.try_emplace(copy.subfolder);
      if (fresh) {
        try {
          it->second = root_->Sub(copy.subfolder, false);
        } catch (const platform::WriteError&) {
        }
      }
      folder = it->second ? &*it->second : nullptr;
    }
    const std::optional<platform::EntryInfo> now = folder ? folder->Entry(copy.name) : std::nullopt;
    copy.unchecked = !copy.written || !now;
    copy.kept = copy.unchecked || *now != *copy.written;
  }
}

// The second pass over one message: its attachments go where their copies
// are intact, its report comes in, and it is saved when either changed it.
void ExportRun::DeleteAndReport(Message& message) {
  bool changed = false;
  if (options_.deleteAfterSave) changed = DeleteIntact(message);
  if (options_.includeReport) {
    const bool attached = AttachReport(message);
    changed = changed || attached;
  }
  if (changed) eh_([&] { message.item->Save(); });
}

// Only an attachment whose copy is still as it was written may go.
bool ExportRun::DeleteIntact(Message& message) {
  bool changed = false;
  Check(message);
  for (Copy& copy : message.copies) {
    if (!copy.saved || copy.kept) continue;
    if (eh_([&] { copy.attachment->Delete(); })) copy.deleted = changed = true;
  }
  return changed;
}

// The report is written to a file of its own, which the message then takes
// in as an attachment.
bool ExportRun::AttachReport(Message& message) {
  const std::string folder = ReportFolder();
  if (folder.empty()) return false;
  const std::string date = runtime::Format(platform::forms::Now(), "MMMM d, yyyy");
  const std::string path = platform::JoinPath(folder, "Attachment Export Report (" + date + ").txt");
  const std::string header =
      "Attachment Export Report for message '" + message.subject + "'" + " (exported on " + date + ")";
  const bool written = eh_([&] { WriteReport(path, header, message); });
  const bool added = written && eh_([&] { Ref(message.item->Attachments()).Add(path); });
  // The message holds its own copy now; none is left lying about.
  runtime::ResumeNext()([&] {
    auto fs = names::RequireFSO();
    if (fs->FileExists(path)) fs->DeleteFile(path, true);
  });
  return added;
}

// The header underlined, then one line for each attachment.
void ExportRun::WriteReport(const std::string& path, const std::string& header, const Message& message) {
  auto stream = names::RequireFSO()->CreateTextFile(path, true);
  stream->WriteLine(header + "\r\n" + runtime::String(runtime::Len(header), '-') + "\r\n");
  for (const Copy& copy : message.copies) stream->WriteLine(ReportLine(copy) + "\r\n");
  stream->Close();
}

// What became of one attachment, in the report's words.
std::string ExportRun::ReportLine(const Copy& copy) {
  if (!copy.saved)
    return Quoted(copy.fileName) + " could not be saved to " + Quoted(copy.target) + " (" + copy.failure + ").";
  if (copy.deleted)
    return Quoted(copy.fileName) + " was saved to " + Quoted(copy.target) + " and deleted from this message.";
  if (copy.kept)
    return Quoted(copy.fileName) + " was saved to " + Quoted(copy.target) +
           (copy.unchecked ? ", but the copy there could not be checked" : ", but the copy there has changed since") +
           ", so it was not deleted from this message.";
  return Quoted(copy.fileName) + " was saved to " + Quoted(copy.target) + ".";
}

std::string ExportRun::ReportFolder() {
  if (!reportFolder_.empty()) return reportFolder_;
  std::string path;
  if (!eh_([&] {
        path = modPictureAttachments::GetLocalAppDataFolder();
        if (path.empty()) runtime::Raise(runtime::err::kPathNotFound);
      })) {
    return {};
  }
  for (const char* level : {"Quenstor", "Lumivane"}) {
    path = platform::JoinPath(path, level);
    if (!eh_([&] {
          auto fs = names::RequireFSO();
          if (!fs->FolderExists(path)) fs->CreateFolder(path);
        })) {
      return {};
    }
  }
  reportFolder_ = path;
  return reportFolder_;
}

}  // namespace lumivane
