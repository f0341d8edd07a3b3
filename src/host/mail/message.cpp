// One message file of the store, read lazily: subject, attachment list and
// attachment bytes each only when first asked for.
#include "host/mail/message.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <map>
#include <optional>

#include "host/mail/header_scan.h"
#include "host/mail/mime.h"
#include "host/mail/names.h"
#include "host/mail/read_ahead.h"
#include "host/mail/text_util.h"
#include "platform/durability.h"
#include "platform/file_of_data.h"
#include "platform/unique_fd.h"
#include "runtime/error.h"
#include "runtime/text.h"

namespace host::mail {

namespace fs = std::filesystem;

namespace {

// The flags of a Maildir file name ("...:2,DS" gives "DS").
std::string_view MaildirFlags(std::string_view file_name) {
  const std::size_t info = file_name.find(":2,");
  return info == std::string_view::npos ? std::string_view() : file_name.substr(info + 3);
}

// The attachment the parse found as `part`, the `ordinal`th, its names made safe.
Attachment AttachmentOf(const detail::PartFacts& part, int ordinal) {
  Attachment a;
  a.type = part.type;
  a.content_type = part.content_type;
  a.content_id = part.content_id;
  if (part.type == 5) {
    std::string raw = part.raw_name;
    if (raw.empty() && !part.inner_subject.empty()) raw = part.inner_subject + ".eml";
    a.file_name = SanitizeAttachmentName(raw, NeutralAttachmentName(ordinal, part.content_type));
    a.display_name = CleanDisplayText(part.inner_subject);
    if (a.display_name.empty()) a.display_name = a.file_name;
  } else {
    a.file_name = SanitizeAttachmentName(part.raw_name, NeutralAttachmentName(ordinal, part.content_type));
    a.display_name = a.file_name;
  }
  return a;
}

}  // namespace

Message::Message(MessagePlace place) : place_(std::move(place)) {
  entry_id_ = detail::HexEncode(place_.folder_key + "/" + place_.unique);
}

fs::path Message::File() const {
  return place_.maildir ? place_.folder_dir / place_.subdir / place_.file_name : place_.folder_dir / place_.file_name;
}

bool Message::Sent() const {
  if (place_.drafts_folder) return false;
  return !(place_.maildir && MaildirFlags(place_.file_name).find('D') != std::string_view::npos);
}

bool Message::Relocate() {
  if (!place_.maildir) return false;
  for (const char* subdir : {"cur", "new"}) {
    std::error_code ec;
    for (fs::directory_iterator it(place_.folder_dir / subdir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name == place_.unique || name.rfind(place_.unique + ":", 0) == 0) {
        place_.subdir = subdir;
        place_.file_name = name;
        return true;
      }
    }
  }
  return false;
}

detail::FileStamp Message::Examine() {
  detail::FileStamp now;
  if (!detail::StampOf(File(), now)) {
    const int error = errno;
    if (error != ENOENT || !Relocate() || !detail::StampOf(File(), now)) {
      if (error == ENOENT)
        runtime::Raise(runtime::err::kFileNotFound, "The message file '" + File().string() + "' is missing");
      detail::RaiseIoError(error, "read", File());
    }
  }
  return now;
}

bool Message::Notice(const detail::FileStamp& now) {
  if (seen_ && *seen_ == now) return false;
  const bool changed = seen_.has_value();
  if (changed) Forget();
  seen_ = now;
  return changed;
}

void Message::Forget() {
  subject_.reset();
  envelope_.reset();
  date_.reset();
  Revert();
  seen_.reset();
  ++reading_;
}

void Message::RaiseChanged(bool had_edits) const {
  runtime::Raise(runtime::err::kPathFileAccessError,
                 "The message '" + File().string() + "' was changed by another program since it was read" +
                     (had_edits ? "; the changes made to it here were dropped" : "") +
                     ". Its attachments have been read again.");
}

void Message::EnsureCurrent() {
  const detail::FileStamp now = Examine();
  if (loaded_ && now != stamp_) {
    // Indexes the caller holds point into the old structure.
    const bool had_edits = dirty_;
    Forget();
    seen_ = now;
    RaiseChanged(had_edits);
  }
  Notice(now);
  if (!loaded_) LoadStructure();
}

std::uint64_t Message::Reading() {
  Notice(Examine());
  return reading_;
}

std::string Message::PathText() const {
  std::string text = place_.folder_dir.native();
  text += '/';
  if (place_.maildir) {
    text += place_.subdir;
    text += '/';
  }
  text += place_.file_name;
  return text;
}

std::string Message::HeaderBlock() {
  // Opened straight away: a list reads thousands of these, and a stat first
  // would only tell what the open tells.
  std::string block;
  int error = detail::ReadHeaderBlock(AT_FDCWD, PathText().c_str(), block);
  if (error == ENOENT && Relocate()) error = detail::ReadHeaderBlock(AT_FDCWD, PathText().c_str(), block);
  if (error == ENOENT)
    runtime::Raise(runtime::err::kFileNotFound, "The message file '" + File().string() + "' is missing");
  if (error != 0) detail::RaiseIoError(error, "read", File());
  return block;
}

const std::string& Message::Subject() {
  if (!subject_) {
    Notice(Examine());
    subject_ = detail::ReadSubject(HeaderBlock());
  }
  return *subject_;
}

void Message::ReadEnvelope() {
  if (envelope_) return;
  Notice(Examine());
  detail::HeaderFacts facts = detail::ReadHeaders(HeaderBlock());
  if (!subject_) subject_ = std::move(facts.subject);
  if (!date_) date_ = facts.date;
  envelope_ = Envelope{std::move(facts.sender), std::move(facts.from), std::move(facts.to)};
}

const std::string& Message::Sender() {
  ReadEnvelope();
  return envelope_->sender;
}

std::optional<std::int64_t> Message::Date() {
  // Alone: a list sorts every message of a folder by it, and formats the
  // addresses of the few rows it draws.
  if (!date_) date_ = detail::ReadDate(HeaderBlock());
  return *date_;
}

std::vector<std::optional<std::int64_t>> Message::Dates(const std::vector<std::shared_ptr<Message>>& messages) {
  // The files not read yet, each by its name in its folder: opened relative
  // to the folder, opened once, a file costs the kernel one step of a path.
  struct Read {
    Message* message;
    int dir;
    int error = 0;
    std::optional<std::int64_t> date;
  };
  std::vector<Read> reads;
  std::map<std::string, platform::UniqueFd> dirs;
  std::string last;
  int dir = -1;
  for (const auto& message : messages) {
    if (!message || message->date_) continue;
    const MessagePlace& place = message->place_;
    std::string name = place.maildir ? place.folder_dir.native() + "/" + place.subdir : place.folder_dir.native();
    if (dir < 0 || name != last) {
      platform::UniqueFd& fd = dirs[name];
      if (!fd) fd.Reset(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      dir = fd ? fd.Get() : -1;
      last = std::move(name);
    }
    if (dir >= 0) reads.push_back({message.get(), dir, 0, std::nullopt});
  }
  // The helpers only read the files; what they found is kept here, after.
  detail::ForEachOnCores(reads.size(), [&](std::size_t i) {
    std::string block;
    reads[i].error = detail::ReadHeaderBlock(reads[i].dir, reads[i].message->place_.file_name.c_str(), block);
    if (reads[i].error == 0) reads[i].date = detail::ReadDate(block);
  });
  for (const Read& read : reads)
    if (read.error == 0) read.message->date_ = read.date;
  std::vector<std::optional<std::int64_t>> dates(messages.size());
  for (std::size_t i = 0; i < messages.size(); ++i) {
    if (!messages[i]) continue;
    try {
      // One that could not be read there is read here, found again when it
      // was renamed, and says why it cannot be.
      dates[i] = messages[i]->Date();
    } catch (...) {
    }
  }
  return dates;
}

const std::string& Message::From() {
  ReadEnvelope();
  return envelope_->from;
}

const std::string& Message::To() {
  ReadEnvelope();
  return envelope_->to;
}

std::string Message::BodyText() {
  Notice(Examine());
  return detail::ReadBodyText(File());
}

void Message::LoadStructure() {
  if (!detail::StampOf(File(), stamp_)) {
    if (errno != ENOENT || !Relocate() || !detail::StampOf(File(), stamp_))
      runtime::Raise(runtime::err::kFileNotFound, "The message file '" + File().string() + "' is missing");
  }
  std::optional<detail::StructureFacts> ahead = detail::TakeReadAhead(File(), stamp_);
  detail::StructureFacts facts;
  if (ahead) {
    facts = std::move(*ahead);  // the parts were noted where they were parsed
  } else {
    facts = detail::ReadStructure(File(), stamp_);
    detail::NoteParts(File(), stamp_, facts);
  }
  // A subject read from an older file goes with it.
  const detail::FileStamp read = stamp_;
  Notice(read);
  stamp_ = read;
  attachments_.clear();
  origins_.clear();
  loaded_paths_.clear();
  int ordinal = 0;
  for (auto& part : facts.attachments) {
    ++ordinal;
    attachments_.push_back(AttachmentOf(part, ordinal));
    Origin origin;
    origin.path = part.path;
    origin.in_file = true;
    origin.range = part.range;
    origins_.push_back(std::move(origin));
    loaded_paths_.push_back(std::move(part.path));
  }
  problems_ = std::move(facts.problems);
  loaded_ = true;
}

const std::vector<Attachment>& Message::Attachments() {
  Notice(Examine());
  if (!loaded_) LoadStructure();
  return attachments_;
}

std::vector<std::string> Message::AttachmentNamesOf(const fs::path& file) {
  detail::FileStamp stamp;
  detail::StructureFacts facts = detail::ReadStructureApart(file, std::numeric_limits<std::uint64_t>::max(), stamp);
  std::vector<std::string> names;
  int ordinal = 0;
  for (const auto& part : facts.attachments) names.push_back(AttachmentOf(part, ++ordinal).file_name);
  return names;
}

void Message::ReadAhead() {
  if (!loaded_) detail::ReadAhead(File());
}

const std::vector<std::string>& Message::Problems() {
  Attachments();
  return problems_;
}

void Message::CheckIndex(std::size_t index) const {
  if (index >= attachments_.size())
    runtime::Raise(runtime::err::kSubscriptOutOfRange, "Attachment " + std::to_string(index + 1) +
                                                           " does not exist; the message has " +
                                                           std::to_string(attachments_.size()) +
                                                           (attachments_.size() == 1 ? " attachment" : " attachments"));
}

std::shared_ptr<const detail::OpenedPart> Message::OpenInFile(std::size_t index) {
  const Origin& origin = origins_[index];
  std::shared_ptr<const detail::OpenedPart> part =
      origin.range ? detail::OpenPart(File(), *origin.range, stamp_) : detail::OpenPart(File(), origin.path, stamp_);
  if (part) return part;
  // Replaced since it was examined: one part's bytes never go out under
  // another part's name.
  const bool had_edits = dirty_;
  Forget();
  RaiseChanged(had_edits);
}

std::uint64_t Message::AttachmentSize(std::size_t index) {
  EnsureCurrent();
  CheckIndex(index);
  Origin& origin = origins_[index];
  if (!origin.size) {
    if (origin.in_file) {
      origin.size = OpenInFile(index)->Each([](std::string_view) {});
    } else {
      origin.size = origin.bytes->size();
    }
  }
  return *origin.size;
}

std::string Message::ReadAttachment(std::size_t index) {
  EnsureCurrent();
  CheckIndex(index);
  if (!origins_[index].in_file) return *origins_[index].bytes;
  return OpenInFile(index)->Whole();
}

std::function<std::uint64_t(const std::function<void(std::string_view)>&)> Message::OpenAttachment(std::size_t index) {
  EnsureCurrent();
  CheckIndex(index);
  if (!origins_[index].in_file) {
    std::shared_ptr<const std::string> bytes = origins_[index].bytes;
    return [bytes](const std::function<void(std::string_view)>& out) -> std::uint64_t {
      if (!bytes->empty()) out(*bytes);
      return bytes->size();
    };
  }
  std::shared_ptr<const detail::OpenedPart> part = OpenInFile(index);
  return [part](const std::function<void(std::string_view)>& out) { return part->Each(out); };
}

void Message::SaveAttachmentAs(std::size_t index, const fs::path& target) {
  EnsureCurrent();
  CheckIndex(index);
  const auto bytes = OpenAttachment(index);
  const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
  // A copy: the message still holds the attachment, so the copy is not
  // synced on its own (see Save for when it is).
  detail::WriteAtomically(
      target, dir, [&](int fd) { bytes([&](std::string_view piece) { detail::WriteAll(fd, piece, target); }); },
      place_.faults.get(), platform::Durability::Copy);
}

fs::path Message::SaveAttachmentInto(std::size_t index, const fs::path& folder) {
  EnsureCurrent();
  CheckIndex(index);
  fs::path target = PathInside(folder, attachments_[index].file_name);
  SaveAttachmentAs(index, target);
  return target;
}

void Message::RemoveAttachment(std::size_t index) {
  EnsureCurrent();
  CheckIndex(index);
  attachments_.erase(attachments_.begin() + static_cast<std::ptrdiff_t>(index));
  origins_.erase(origins_.begin() + static_cast<std::ptrdiff_t>(index));
  dirty_ = true;
}

void Message::AddAttachment(const fs::path& file) {
  std::string why;
  std::optional<std::string> bytes = platform::ReadFileOfData(file, why);
  if (!bytes)
    runtime::Raise(why == "no such file" ? runtime::err::kFileNotFound : runtime::err::kPathFileAccessError,
                   "Cannot attach '" + file.string() + "': " + why);
  AddAttachment(file.filename().string(), *std::move(bytes));
}

void Message::AddAttachment(std::string_view name, std::string bytes) {
  EnsureCurrent();
  Origin origin;
  origin.bytes = std::make_shared<std::string>(std::move(bytes));
  const int ordinal = static_cast<int>(attachments_.size()) + 1;
  Attachment a;
  a.file_name = SanitizeAttachmentName(name, NeutralAttachmentName(ordinal, ContentTypeForFileName(name)));
  a.content_type = ContentTypeForFileName(a.file_name);
  a.display_name = a.file_name;
  a.added = true;
  attachments_.push_back(std::move(a));
  origins_.push_back(std::move(origin));
  dirty_ = true;
}

fs::path Message::TempDir() const { return place_.maildir ? place_.folder_dir / "tmp" : place_.folder_dir; }

void Message::Save() {
  if (!dirty_) return;
  const std::string label = subject_ && !subject_->empty() ? *subject_ : File().filename().string();
  const std::string what = "The message '" + label + "' was not saved: ";
  try {
    EnsureCurrent();
    // The rename would replace a read-only file as easily as any other; it
    // is refused as a read-only target of an attachment is.
    const platform::UniqueFd original(::open(File().c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!original || ::fstat(original.Get(), &st) != 0) detail::RaiseIoError(errno, "read", File());
    if ((st.st_mode & S_IWUSR) == 0)
      runtime::Raise(runtime::err::kPermissionDenied, "the file '" + File().string() + "' is read-only");
    if (detail::StampOf(st) != stamp_) {
      const bool had_edits = dirty_;
      Forget();
      RaiseChanged(had_edits);
    }

    std::vector<detail::PartPath> remove;
    for (const auto& path : loaded_paths_) {
      const bool kept =
          std::any_of(origins_.begin(), origins_.end(), [&](const Origin& o) { return o.in_file && o.path == path; });
      if (!kept) remove.push_back(path);
    }
    std::vector<detail::NewPart> add;
    for (std::size_t i = 0; i < origins_.size(); ++i) {
      if (!origins_[i].in_file)
        add.push_back({attachments_[i].file_name, attachments_[i].content_type, origins_[i].bytes});
    }
    const std::unique_ptr<detail::Rewrite> rewrite = detail::PlanRewrite(original.Get(), File(), remove, add);

    // The attachments about to go may have been saved out just before (an
    // export that deletes what it saved): those copies reach the disk before
    // the only other copy, this message, loses them.
    if (!remove.empty()) {
      if (const int error = platform::SyncCopies())
        detail::RaiseIoError(error, "sync the saved attachments of", File());
    }
    if (place_.maildir) detail::MakeFolders(TempDir());  // a Maildir may lack tmp/ after a careless copy
    detail::WriteAtomically(
        File(), TempDir(),
        [&](int fd) {
          rewrite->WriteTo(fd, File());
          // Written from the file as it was read: one that another program
          // put there meanwhile is not replaced.
          detail::FileStamp now;
          if (!detail::StampOf(File(), now) || now != stamp_) {
            const bool had_edits = dirty_;
            Forget();
            RaiseChanged(had_edits);
          }
        },
        place_.faults.get());
  } catch (const runtime::Error& e) {
    runtime::Raise(e.Number(), runtime::JoinSentences(what + e.Description(), "The file on disk is unchanged."));
  }
  // The indexes changed with the parts: a new reading, of our own file.
  Forget();
  detail::FileStamp written;
  if (detail::StampOf(File(), written)) seen_ = written;
}

void Message::Revert() {
  dirty_ = false;
  loaded_ = false;
  attachments_.clear();
  origins_.clear();
  loaded_paths_.clear();
  problems_.clear();
}

}  // namespace host::mail
