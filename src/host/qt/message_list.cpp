// The message list model of a main window: rows read lazily so only the
// messages scrolled into view parse their files.
#include "host/qt/message_list.h"

#include <QDateTime>
#include <QFont>
#include <QStringList>
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <mutex>
#include <thread>
#include <utility>

#include "host/mail/message.h"
#include "host/mail_link.h"
#include "host/store.h"
#include "platform/thread_start.h"
#include "runtime/error.h"

namespace host::qt {

// Reads the attachment names of message files on a thread of its own, the
// request made last first: those are the rows in view.
class MessageListModel::NameReader {
 public:
  explicit NameReader(MessageListModel* model) : model_(model) {}
  ~NameReader() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // Answers the request dropped to make room, if any: a person who scrolls
  // fast through a large folder has long left the rows asked for first.
  std::optional<std::uint64_t> Ask(std::uint64_t token, std::filesystem::path file) {
    std::lock_guard lock(mutex_);
    std::optional<std::uint64_t> dropped;
    if (jobs_.size() >= kMaxWaiting) {
      dropped = jobs_.front().token;
      jobs_.erase(jobs_.begin());
    }
    if (!thread_.joinable() && !alone_) {
      if (auto thread = platform::StartThread("the message list's attachment reader", [this] { Work(); }))
        thread_ = std::move(*thread);
      else
        alone_ = true;
    }
    if (alone_) {
      // No thread to read on: the list's own thread reads the row.
      QMetaObject::invokeMethod(
          model_, [model = model_, token] { model->NamesRead(token, std::nullopt); }, Qt::QueuedConnection);
      return dropped;
    }
    jobs_.push_back({token, std::move(file)});
    wake_.notify_one();
    return dropped;
  }

  // What was asked and not started yet is not wanted any more.
  void Forget() {
    std::lock_guard lock(mutex_);
    jobs_.clear();
  }

 private:
  static constexpr std::size_t kMaxWaiting = 256;
  struct Job {
    std::uint64_t token;
    std::filesystem::path file;
  };

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (stopping_) return;
      const Job job = std::move(jobs_.back());
      jobs_.pop_back();
      lock.unlock();
      std::optional<QStringList> names;
      try {
        names.emplace();
        for (const auto& name : mail::Message::AttachmentNamesOf(job.file)) *names << QString::fromStdString(name);
      } catch (...) {
        names.reset();  // read on the list's thread, which then says why it cannot be
      }
      // Dropped with the model when it has gone before this comes.
      QMetaObject::invokeMethod(
          model_, [model = model_, token = job.token, names] { model->NamesRead(token, names); }, Qt::QueuedConnection);
      lock.lock();
    }
  }

  MessageListModel* const model_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Job> jobs_;
  bool stopping_ = false;
  bool alone_ = false;  // the thread could not start
  std::thread thread_;
};

MessageListModel::MessageListModel(std::shared_ptr<host::MailLink> link, QObject* parent)
    : QAbstractTableModel(parent), link_(std::move(link)), names_(std::make_unique<NameReader>(this)) {}

MessageListModel::~MessageListModel() { names_.reset(); }

QString MessageListModel::ShowFolder(const std::shared_ptr<host::Folder>& folder) {
  std::vector<std::shared_ptr<host::Item>> items;
  QString failure;
  if (folder) {
    try {
      items = folder->ItemList();
    } catch (...) {
      failure = QString::fromStdString(runtime::ToError(std::current_exception()).Description());
    }
  }
  if (folder == folder_ && items == listed_) return failure;
  beginResetModel();
  names_->Forget();
  waitingFor_.clear();
  folder_ = folder;
  items_ = ByDate(items);
  listed_ = std::move(items);
  rows_.clear();
  rows_.resize(items_.size());
  rowOf_.clear();
  endResetModel();
  return failure;
}

std::vector<std::shared_ptr<host::Item>> MessageListModel::ByDate(
    const std::vector<std::shared_ptr<host::Item>>& items) const {
  // A message that cannot be read shows so in its row; it sorts as undated.
  const std::vector<std::optional<std::int64_t>> dates =
      link_ ? link_->DatesOf(items) : std::vector<std::optional<std::int64_t>>(items.size());
  std::vector<std::pair<std::int64_t, std::shared_ptr<host::Item>>> dated;
  dated.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    dated.emplace_back(dates[i].value_or(std::numeric_limits<std::int64_t>::min()), items[i]);
  std::stable_sort(dated.begin(), dated.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::shared_ptr<host::Item>> sorted;
  sorted.reserve(dated.size());
  for (auto& [when, item] : dated) sorted.push_back(std::move(item));
  return sorted;
}

void MessageListModel::Refresh(const std::shared_ptr<host::Item>& item) {
  const int row = RowOf(item);
  if (row < 0) return;
  rows_[static_cast<std::size_t>(row)].reset();
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

std::shared_ptr<host::Item> MessageListModel::ItemAt(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= items_.size()) return nullptr;
  return items_[static_cast<std::size_t>(row)];
}

int MessageListModel::RowOf(const std::shared_ptr<host::Item>& item) const {
  if (rowOf_.empty())
    for (std::size_t i = 0; i < items_.size(); ++i) rowOf_.emplace(items_[i].get(), static_cast<int>(i));
  const auto it = rowOf_.find(item.get());
  return it == rowOf_.end() ? -1 : it->second;
}

int MessageListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

int MessageListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

const MessageListModel::Row& MessageListModel::RowAt(int row) const {
  auto& slot = rows_[static_cast<std::size_t>(row)];
  if (slot) return *slot;
  slot = std::make_unique<Row>();
  const auto& item = items_[static_cast<std::size_t>(row)];
  std::shared_ptr<mail::Message> message;
  try {
    // The sender and date first: they read the header block once, subject included.
    message = link_ ? link_->MessageOf(item) : nullptr;
    if (message) {
      slot->texts[kFrom] = QString::fromStdString(message->Sender());
      if (const auto date = message->Date())
        slot->texts[kReceived] = QDateTime::fromSecsSinceEpoch(*date).toString("yyyy-MM-dd HH:mm");
    }
    slot->texts[kSubject] = QString::fromStdString(item->SubjectText());
    slot->draft = !item->SentFlag();
  } catch (...) {
    Failed(*slot);
    return *slot;
  }
  if (message && !item->IsRead()) {
    slot->waiting = ++lastToken_;
    waitingFor_.emplace(slot->waiting, Asked{item, row});
    if (const auto dropped = names_->Ask(slot->waiting, message->File())) {
      // Read again when it is drawn again.
      const auto asked = waitingFor_.find(*dropped);
      if (asked != waitingFor_.end()) {
        auto& other = rows_[static_cast<std::size_t>(asked->second.row)];
        if (other && other->waiting == *dropped) other.reset();
        waitingFor_.erase(asked);
      }
    }
  } else {
    ReadNames(*item, *slot);
  }
  return *slot;
}

void MessageListModel::Failed(Row& row) {
  row.failed = true;
  row.texts[kSubject] =
      "(cannot be read: " + QString::fromStdString(runtime::ToError(std::current_exception()).Description()) + ")";
}

void MessageListModel::ReadNames(const host::Item& item, Row& row) {
  try {
    QStringList names;
    for (const auto& attachment : item.AttachmentList()) names << QString::fromStdString(attachment->Data().fileName);
    row.texts[kAttachments] = names.join(", ");
  } catch (...) {
    Failed(row);
  }
}

void MessageListModel::NamesRead(std::uint64_t token, const std::optional<QStringList>& names) {
  const auto asked = waitingFor_.find(token);
  if (asked == waitingFor_.end()) return;
  const std::shared_ptr<host::Item> item = asked->second.item.lock();
  const int row = asked->second.row;
  waitingFor_.erase(asked);
  if (!item || ItemAt(row) != item) return;
  const auto& slot = rows_[static_cast<std::size_t>(row)];
  if (!slot || slot->waiting != token) return;  // read again since
  slot->waiting = 0;
  // An item read meanwhile (opened, edited) shows what it holds now.
  if (names && !item->IsRead()) {
    slot->texts[kAttachments] = names->join(", ");
  } else {
    ReadNames(*item, *slot);
  }
  emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumnCount) return {};
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: return RowAt(index.row()).texts[index.column()];
    case Qt::FontRole: {
      const Row& row = RowAt(index.row());
      if (!row.draft && !row.failed) return {};
      QFont font;
      font.setItalic(true);
      return font;
    }
    default: return {};
  }
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case kSubject: return QStringLiteral("Subject");
    case kFrom: return QStringLiteral("From");
    case kReceived: return QStringLiteral("Received");
    case kAttachments: return QStringLiteral("Attachments");
    default: return {};
  }
}

}  // namespace host::qt
