// The stand-in client's mail store in memory: folders, items and attachments,
// with seams through which a loader of mail files fills them lazily.
#include "host/store.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "host/files.h"
#include "host/mail/names.h"
#include "host/outlook.h"
#include "platform/file_writer.h"

namespace host {

namespace {

// Content held whole in memory; each Read returns a copy of the bytes, so a caller cannot change
// what later reads give.
class Bytes final : public ContentSource {
 public:
  explicit Bytes(runtime::ByteArray bytes) : bytes_(std::move(bytes)) {}
  runtime::ByteArray Read() const override { return bytes_; }

 private:
  runtime::ByteArray bytes_;
};

// The file name is sanitised first, so an empty display name falls back to the sanitised name
// rather than the raw one.
AttachmentData Normalised(AttachmentData data) {
  data.fileName = mail::SanitizeAttachmentName(data.fileName, kNeutralAttachmentName);
  if (data.displayName.empty()) data.displayName = data.fileName;
  return data;
}

// Appends the counter as eight upper-case hex digits to the fixed part: counter 26 gives the fixed
// part followed by 0000001A.
std::string FormatEntryId(std::uint32_t n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%08X", n);
  // The fixed part stands for the store; the counter for the item.
  return std::string("00000000D5E3A0B9C8F74E2B9A31C6D07E5F1A2B0700") + buf;
}

}  // namespace

// Read runs here, not when the pieces are asked for, so its errors surface at Open. The shared
// bytes live as long as the returned function, which hands them out as one piece, or calls piece
// not at all when they are empty.
files::Pieces ContentSource::Open() const {
  auto bytes = std::make_shared<const runtime::ByteArray>(Read());
  return [bytes](const std::function<void(std::string_view)>& piece) {
    if (!bytes->empty()) piece(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  };
}

std::shared_ptr<const ContentSource> BytesContent(runtime::ByteArray bytes) {
  return std::make_shared<Bytes>(std::move(bytes));
}

std::shared_ptr<const ContentSource> TextContent(std::string_view text) {
  return BytesContent(runtime::ByteArray(text.begin(), text.end()));
}

// ---------------------------------------------------------------- Attachment

Attachment::Attachment(std::shared_ptr<Context> context, std::weak_ptr<Item> parent, AttachmentData data)
    : context_(std::move(context)), parent_(std::move(parent)), data_(Normalised(std::move(data))) {}

// A deleted attachment raises its deletion before any fault set up for the member is checked.
void Attachment::CheckAlive(std::string_view member) {
  if (deleted_) RaiseDeleted();
  faults_.Check(member);
}

std::string Attachment::FileName() {
  CheckAlive("FileName");
  return data_.fileName;
}

std::string Attachment::DisplayName() {
  CheckAlive("DisplayName");
  return data_.displayName;
}

long Attachment::Type() {
  CheckAlive("Type");
  return data_.type;
}

// Position counted from 1 in the parent's list; 0 when the parent is gone or no longer lists this
// attachment.
long Attachment::Index() {
  CheckAlive("Index");
  auto item = parent_.lock();
  return item ? item->IndexOf(this) : 0;
}

std::shared_ptr<Item> Attachment::Parent() {
  CheckAlive("Parent");
  return parent_.lock();
}

// Checks run in a fixed order: deleted, then a header-only item on hosts from major 10 up, then no
// content, which answers an empty value (an empty ByteArray or an empty Pieces). Errors the
// runtime raises pass through as they are, and anything else a source throws becomes a failed
// save.
template <class Get>
auto Attachment::ReadContent(Get get) -> decltype(get(std::declval<const ContentSource&>())) {
  if (deleted_) RaiseDeleted();
  auto item = parent_.lock();
  // Hosts before download states always hold the whole item.
  if (item && item->downloadState_ != olFullItem && context_->Major() >= 10)
    runtime::Raise(err::kFail, std::string(text::kNotDownloaded));
  if (!data_.content) return {};
  try {
    return get(*data_.content);
  } catch (const runtime::Error&) {
    throw;
  } catch (...) {
    runtime::Raise(err::kFail, std::string(text::kSaveFailed));
  }
}

runtime::ByteArray Attachment::Content() {
  return ReadContent([](const ContentSource& content) { return content.Read(); });
}

files::Pieces Attachment::OpenContent() {
  files::Pieces pieces = ReadContent([](const ContentSource& content) { return content.Open(); });
  // ReadContent answers an empty function for an attachment without content, so callers get one
  // that hands out nothing and can always call it.
  if (!pieces) pieces = [](const auto&) {};
  return pieces;
}

void Attachment::RaiseFor(files::WriteFailure failure, int error) {
  // The add-in shows the description in its error box: the system's reason tells the person what to do.
  const std::string reason = error != 0 ? " " + std::string(std::strerror(error)) + "." : std::string();
  // Every case but None raises, so none falls through to the next. Only read-only medium, no space
  // and other failures add the system's reason, and error 0 adds nothing.
  switch (failure) {
    case files::WriteFailure::None: return;
    case files::WriteFailure::NoFolder: runtime::Raise(err::kPathNotFound, std::string(text::kSavePathNotFound));
    case files::WriteFailure::NoPermission: runtime::Raise(err::kAccessDenied, std::string(text::kSaveNoPermission));
    case files::WriteFailure::ReadOnlyMedium:
      runtime::Raise(err::kWriteProtect, std::string(text::kSaveNoPermission) + reason);
    case files::WriteFailure::NoSpace: runtime::Raise(err::kDiskFull, std::string(text::kSaveFailed) + reason);
    case files::WriteFailure::Other: runtime::Raise(err::kFail, std::string(text::kSaveFailed) + reason);
  }
}

// RaiseFor throws on any failure, so the target is listed in SavedTo and recorded only after a
// successful write.
void Attachment::SaveAsFile(std::string_view path) {
  CheckAlive("SaveAsFile");
  // The bytes go from the message to the file in pieces, never whole in
  // memory; the message was read and checked before anything is written.
  const files::Pieces bytes = OpenContent();
  int error = 0;
  const files::WriteFailure failure = files::WriteCopy(path, bytes, &error);
  RaiseFor(failure, error);
  savedTo_.emplace_back(path);
  context_->Record("SaveAsFile", std::string(path));
}

void Attachment::SaveAsFile(const platform::Folder& folder, std::string_view name) {
  CheckAlive("SaveAsFile");
  const files::Pieces bytes = OpenContent();
  int error = 0;
  const files::WriteFailure failure = files::WriteCopy(folder, name, bytes, &error);
  RaiseFor(failure, error);
  // The path recorded is the folder's path joined with the name as given.
  const std::string path = (folder.Path() / std::string(name)).string();
  savedTo_.push_back(path);
  context_->Record("SaveAsFile", path);
}

// Without a parent the attachment is only marked deleted; otherwise RemoveAt marks it, detaches it
// and records Delete. One no longer in its item's list gets index 0, which RemoveAt rejects as out
// of range.
void Attachment::Delete() {
  CheckAlive("Delete");
  auto item = parent_.lock();
  if (!item) {
    deleted_ = true;
    return;
  }
  item->RemoveAt(item->IndexOf(this), "Delete");
}

// --------------------------------------------------------------- Attachments

long Attachments::Count() const {
  // Counts the list as it stands, without reading a loader's item; Item::Attachments reads it all
  // before it hands out this view.
  item_->faults_.Check("Attachments.Count");
  return static_cast<long>(item_->attachments_.size());
}

std::shared_ptr<Attachment> Attachments::Item(long index) const {
  item_->faults_.Check("Attachments.Item");
  if (index < 1 || index > static_cast<long>(item_->attachments_.size()))
    runtime::Raise(runtime::err::kSubscriptOutOfRange);
  return item_->attachments_[static_cast<std::size_t>(index - 1)];
}

// The source file is read whole before anything is recorded, so a missing file changes nothing.
// The resolved name is sanitised again by the Attachment constructor, and an empty displayName
// becomes that name.
std::shared_ptr<Attachment> Attachments::Add(std::string_view source, long type, long position,
                                             std::string_view displayName) {
  item_->faults_.Check("Attachments.Add");
  runtime::ByteArray bytes;
  if (!files::ReadAll(source, bytes)) runtime::Raise(err::kFileNotFound, std::string(text::kAddFileNotFound));
  AttachmentData data;
  data.fileName = files::Resolve(source);  // the name as the file system spells it
  data.displayName = std::string(displayName);
  data.type = type;
  data.content = BytesContent(std::move(bytes));
  item_->context_->Record("Attachments.Add", std::string(source));
  // AddAttachment places the attachment by position and raises AttachmentAdd.
  return item_->AddAttachment(std::move(data), position);
}

void Attachments::Remove(long index) {
  item_->faults_.Check("Attachments.Remove");
  if (index < 1 || index > static_cast<long>(item_->attachments_.size()))
    runtime::Raise(runtime::err::kSubscriptOutOfRange);
  item_->RemoveAt(index, "Remove");
}

// ---------------------------------------------------------------------- Item

Item::Item(std::shared_ptr<Context> context, std::weak_ptr<Store> store, std::weak_ptr<Folder> parent, ItemData data)
    : Open("Item.Open", context),
      Close("Item.Close", context),
      AttachmentAdd("Item.AttachmentAdd", context),
      context_(std::move(context)),
      store_(std::move(store)),
      parent_(std::move(parent)),
      class_(data.itemClass),
      subject_(std::move(data.subject)),
      to_(std::move(data.to)),
      body_(std::move(data.body)),
      sent_(data.sent),
      downloadState_(data.downloadState),
      locator_(std::move(data.locator)) {}

// The attachment data are taken out first, and the attachments are made once the item is owned by
// a shared_ptr, since each holds it as a weak parent. These raise no AttachmentAdd.
std::shared_ptr<Item> Item::Make(const std::shared_ptr<host::Context>& context, const std::weak_ptr<Store>& store,
                                 const std::weak_ptr<Folder>& parent, ItemData data) {
  auto attachments = std::move(data.attachments);
  auto item = std::make_shared<Item>(context, store, parent, std::move(data));
  for (auto& a : attachments) item->attachments_.push_back(std::make_shared<Attachment>(context, item, std::move(a)));
  return item;
}

long Item::Class() {
  faults_.Check("Class");
  return class_;
}

std::string Item::Subject() {
  faults_.Check("Subject");
  // Refresh runs first, so a file changed by another program gives its new subject; only the
  // subject is read, not the attachments.
  Refresh();
  ReadSubject();
  return subject_;
}

void Item::Subject(std::string_view subject) {
  faults_.Check("Subject=");
  // ReadAll before the change records the file's state in the store, so a later lazy read cannot
  // overwrite the new subject and Edited sees it differs from the record.
  ReadAll();
  subject_ = std::string(subject);
}

const std::string& Item::SubjectText() const {
  ReadSubject();
  return subject_;
}

const std::vector<std::shared_ptr<Attachment>>& Item::AttachmentList() const {
  ReadAll();
  return attachments_;
}

// When the source's Subject raises, subjectRead_ stays false and the next call reads again.
void Item::ReadSubject() const {
  if (subjectRead_) return;
  subject_ = source_->Subject();
  subjectRead_ = true;
}

void Item::ReadAll() const {
  if (IsRead()) return;
  ReadSubject();
  if (attachmentsPending_) {
    auto self = std::const_pointer_cast<Item>(shared_from_this());
    // The new list is built apart and swapped in only when every attachment is made, so a source
    // that raises leaves the item pending and it is read again next time. The const cast gives
    // each attachment its shared parent.
    std::vector<std::shared_ptr<Attachment>> list;
    for (auto& a : source_->Attachments()) list.push_back(std::make_shared<Attachment>(context_, self, std::move(a)));
    attachments_ = std::move(list);
    attachmentsPending_ = false;
  }
  // Snapshot calls ReadAll again, but IsRead is true by now, so it returns at once.
  if (auto store = store_.lock()) store->persisted_[entryId_] = Snapshot();
}

bool Item::Edited() const {
  auto store = store_.lock();
  if (!store) return false;
  const auto stored = store->persisted_.find(entryId_);
  if (stored == store->persisted_.end()) return false;
  const ItemData& data = stored->second;
  // Compares subject, count and, position by position, the ContentSource objects themselves, not
  // their bytes or names. An item without a record, or whose store is gone, counts as unedited.
  if (data.subject != subject_ || data.attachments.size() != attachments_.size()) return true;
  for (std::size_t i = 0; i < attachments_.size(); ++i)
    if (data.attachments[i].content != attachments_[i]->data_.content) return true;
  return false;
}

bool Item::Refresh() {
  // Only an item a loader read, with no unsaved change, whose source reports a change is read
  // again.
  if (!source_ || !IsRead() || Edited() || !source_->Changed()) return false;
  for (auto& attachment : attachments_) {
    // Old objects become deleted and lose their parent, so calls on them go to RaiseDeleted.
    attachment->deleted_ = true;
    attachment->parent_.reset();
  }
  attachments_.clear();
  // Resetting both flags makes IsRead false, so ReadAll reads subject and attachments anew and
  // records them as the stored state.
  subjectRead_ = false;
  attachmentsPending_ = true;
  ReadAll();
  if (auto store = store_.lock()) store->ItemChange.Raise(shared_from_this());
  return true;
}

bool Item::Sent() {
  faults_.Check("Sent");
  return sent_;
}

std::string Item::EntryID() {
  faults_.Check("EntryID");
  return entryId_;
}

long Item::DownloadState() {
  faults_.Check("DownloadState");
  context_->Require(10);
  return downloadState_;
}

std::shared_ptr<host::Attachments> Item::Attachments() {
  faults_.Check("Attachments");
  Refresh();
  ReadAll();
  // The view holds the item itself, so it follows later adds and removes.
  return std::make_shared<host::Attachments>(shared_from_this());
}

void Item::Save() {
  faults_.Check("Save");
  auto store = store_.lock();
  if (!store) RaiseDeleted();
  store->Persist(*this);
}

std::shared_ptr<Inspector> Item::GetInspector() {
  faults_.Check("GetInspector");
  auto inspector = inspector_.lock();
  if (!inspector || inspector->Closed()) return nullptr;
  return inspector;
}

std::shared_ptr<Folder> Item::Parent() {
  faults_.Check("Parent");
  return parent_.lock();
}

std::shared_ptr<Attachment> Item::AddAttachment(AttachmentData data, long position) {
  // Reads a pending item first, so its lazy read cannot later replace the list and drop this
  // attachment.
  ReadAll();
  auto self = shared_from_this();
  auto attachment = std::make_shared<Attachment>(context_, self, std::move(data));
  const auto count = static_cast<long>(attachments_.size());
  // Position 1 to Count inserts before that attachment, and anything else appends: with two
  // attachments, 1 puts the new one first, while 0 or 5 puts it last.
  if (position >= 1 && position <= count)
    attachments_.insert(attachments_.begin() + (position - 1), attachment);
  else
    attachments_.push_back(attachment);
  AttachmentAdd.Raise(attachment);
  return attachment;
}

ItemData Item::Snapshot() const {
  ReadAll();
  ItemData data;
  data.itemClass = class_;
  data.subject = subject_;
  data.to = to_;
  data.body = body_;
  data.sent = sent_;
  data.downloadState = downloadState_;
  data.locator = locator_;
  // Attachment data go in with their ContentSource pointers shared, which is what Edited and
  // Restore compare.
  for (const auto& a : attachments_) data.attachments.push_back(a->data_);
  return data;
}

long Item::IndexOf(const Attachment* a) const {
  for (std::size_t i = 0; i < attachments_.size(); ++i)
    if (attachments_[i].get() == a) return static_cast<long>(i + 1);
  return 0;
}

void Item::RemoveAt(long index, std::string_view member) {
  if (index < 1 || index > static_cast<long>(attachments_.size())) runtime::Raise(runtime::err::kSubscriptOutOfRange);
  // A copy of the pointer keeps the attachment alive after the erase, so it can still be marked
  // deleted and named in the record.
  auto attachment = attachments_[static_cast<std::size_t>(index - 1)];
  attachments_.erase(attachments_.begin() + (index - 1));
  attachment->deleted_ = true;
  attachment->parent_.reset();
  context_->Record(std::string(member), attachment->data_.fileName);
}

// -------------------------------------------------------------- ItemSnapshot

std::shared_ptr<Item> ItemSnapshot::Item(long index) const {
  if (index < 1 || index > Count()) runtime::Raise(runtime::err::kSubscriptOutOfRange);
  return items_[static_cast<std::size_t>(index - 1)];
}

std::vector<std::shared_ptr<host::Item>>::const_iterator ItemSnapshot::begin() const {
  // The hint goes out only for more than one item, on every begin, and skips null entries.
  if (items_.size() > 1)
    for (const auto& item : items_)
      if (item) item->ReadAhead();
  return items_.begin();
}

// -------------------------------------------------------------------- Folder

Folder::Folder(std::shared_ptr<Context> context, std::weak_ptr<Store> store, std::string name, long defaultItemType)
    : context_(std::move(context)),
      store_(std::move(store)),
      name_(std::move(name)),
      defaultItemType_(defaultItemType) {}

std::string Folder::Name() {
  faults_.Check("Name");
  return name_;
}

long Folder::DefaultItemType() {
  faults_.Check("DefaultItemType");
  return defaultItemType_;
}

std::shared_ptr<Items> Folder::Items() {
  faults_.Check("Items");
  Fill();
  // The snapshot copies the item list, so items added later do not show in it.
  return std::make_shared<host::Items>(items_);
}

const std::vector<std::shared_ptr<Item>>& Folder::ItemList() {
  Fill();
  return items_;
}

void Folder::Populate(std::function<void(Folder&)> fill) { fill_ = std::move(fill); }

void Folder::Fill() {
  if (!fill_) return;
  // fill_ is cleared before the call, so an Items or ItemList call made from inside fill does not
  // run it again. On a raise the partial items go and fill_ comes back for the next use.
  auto fill = std::move(fill_);
  fill_ = nullptr;
  try {
    fill(*this);
  } catch (...) {
    items_.clear();
    fill_ = std::move(fill);
    throw;
  }
}

std::shared_ptr<Item> Folder::AddStoredItem(std::string entryId, ItemData header, std::shared_ptr<ItemSource> source) {
  auto store = store_.lock();
  // The header's subject and attachments are dropped: with a source they come from it on first
  // use, and without one the item has none.
  header.attachments.clear();
  header.subject.clear();
  auto item = Item::Make(context_, store_, weak_from_this(), std::move(header));
  item->entryId_ = entryId;
  if (source) {
    item->source_ = std::move(source);
    item->subjectRead_ = false;
    item->attachmentsPending_ = true;
  }
  if (store) {
    store->live_[entryId] = item;
    // An item with a source enters persisted_ only when ReadAll reads it; one without a source is
    // recorded now.
    if (!item->source_) store->persisted_[entryId] = item->Snapshot();
  }
  items_.push_back(item);
  return item;
}

std::shared_ptr<Item> Folder::AddItem(ItemData data) {
  auto store = store_.lock();
  auto item = Item::Make(context_, store_, weak_from_this(), std::move(data));
  // Adopt gives the item a fresh EntryID and records its current state.
  if (store) store->Adopt(*item);
  items_.push_back(item);
  return item;
}

// --------------------------------------------------------------------- Store

Store::Store(std::shared_ptr<host::Context> context)
    : ItemChange("Store.ItemChange", context), context_(std::move(context)) {}

std::shared_ptr<Folder> Store::AddFolder(std::string name, long defaultItemType) {
  auto folder = std::make_shared<Folder>(context_, weak_from_this(), std::move(name), defaultItemType);
  folders_.push_back(folder);
  return folder;
}

std::shared_ptr<Folder> Store::FindFolder(std::string_view name) const {
  for (const auto& f : folders_)
    if (f->name_ == name) return f;
  return nullptr;
}

std::shared_ptr<Item> Store::NewItem(ItemData data, std::shared_ptr<Folder> parent) {
  // The parent is only remembered; Persist puts the item into its folder's list on the first save.
  data.sent = false;
  return Item::Make(context_, weak_from_this(), parent, std::move(data));
}

const ItemData* Store::Persisted(std::string_view entryId) const {
  auto it = persisted_.find(std::string(entryId));
  if (it == persisted_.end()) {
    // An item a loader has not read yet is stored as its file says.
    auto item = FindItem(entryId);
    // An unknown EntryID, or an item already read whose record is gone, answers nullptr. An unread
    // one is read now, and ReadAll records it.
    if (!item || item->IsRead()) return nullptr;
    item->ReadAll();
    it = persisted_.find(std::string(entryId));
  }
  return it == persisted_.end() ? nullptr : &it->second;
}

std::shared_ptr<Item> Store::FindItem(std::string_view entryId) const {
  auto it = live_.find(std::string(entryId));
  return it == live_.end() ? nullptr : it->second.lock();
}

void Store::Adopt(Item& item) {
  // The counter moves on here, so the first adopted item gets counter 1.
  const std::string id = FormatEntryId(nextEntry_++);
  persisted_[id] = item.Snapshot();
  live_[id] = item.weak_from_this();
  item.entryId_ = id;
}

void Store::Restore(Item& item) {
  const auto stored = persisted_.find(item.entryId_);
  // An item with no record is left as it is.
  if (stored == persisted_.end()) return;
  const ItemData& data = stored->second;
  item.subject_ = data.subject;
  // The list follows the record's order. An attachment deleted since the last save is no longer
  // held by the item, so it comes back as a new object.
  std::vector<std::shared_ptr<Attachment>> list;
  for (const auto& a : data.attachments) {
    // An attachment object still in the item stays the same object.
    auto same = std::find_if(item.attachments_.begin(), item.attachments_.end(),
                             [&](const auto& held) { return a.content && held->Data().content == a.content; });
    list.push_back(same != item.attachments_.end() ? *same
                                                   : std::make_shared<Attachment>(context_, item.weak_from_this(), a));
  }
  item.attachments_ = std::move(list);
}

void Store::Persist(Item& item) {
  const bool first = item.entryId_.empty();
  // A new item takes the next counter value, but the counter moves on only after the backend
  // succeeds, so a failed first save uses up no EntryID.
  std::string id = first ? FormatEntryId(nextEntry_) : item.entryId_;
  // The snapshot is taken before the backend runs and becomes the record only after it succeeds.
  ItemData data = item.Snapshot();
  std::optional<Placement> placed;
  if (backend_) {
    try {
      placed = backend_->Save(id, data);
    } catch (...) {
      // What was not written must not show as if it were: a stored item
      // goes back to what the store holds (a delete that failed shows the
      // attachments again).
      if (!first) {
        Restore(item);
        ItemChange.Raise(item.shared_from_this());
      }
      try {
        // Rethrown to tell runtime errors, which pass on unchanged, from anything else, which
        // becomes a generic failure.
        throw;
      } catch (const runtime::Error&) {
        throw;
      } catch (...) {
        runtime::Raise(err::kFail, "The operation failed.");
      }
    }
  }
  if (first) ++nextEntry_;
  auto self = item.shared_from_this();
  // Whether the item must end up in its folder's list: true for a first save or a new filing.
  bool join = first;
  if (placed) {
    // Filed anew: the item leaves the folder it was in and its old record.
    if (auto old = item.parent_.lock()) std::erase(old->items_, self);
    if (!first) {
      // Both old records go, so the old EntryID is no longer found.
      persisted_.erase(item.entryId_);
      live_.erase(item.entryId_);
    }
    id = placed->entryId;
    item.parent_ = placed->folder;
    join = true;
  }
  persisted_[id] = std::move(data);
  live_[id] = item.weak_from_this();
  item.entryId_ = id;
  ++item.saveCount_;
  if (join) {
    if (auto folder = item.parent_.lock()) {
      // The check keeps a saved item that is already listed from being listed twice.
      if (std::find(folder->items_.begin(), folder->items_.end(), self) == folder->items_.end())
        folder->items_.push_back(self);
    }
  }
  context_->Record("Save", item.subject_);
  // ItemChange comes last, once the record, EntryID and folder all hold the new state.
  ItemChange.Raise(self);
}

}  // namespace host
