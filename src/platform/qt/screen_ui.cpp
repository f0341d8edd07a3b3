// The forms runtime's seams answered on screen: modal forms, the folder
// picker, message boxes, timers on Qt's clock and snapshots.
#include "platform/qt/screen_ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QLayout>
#include <QPixmap>
#include <filesystem>

#include "platform/file_writer.h"
#include "platform/qt/folder_picker.h"
#include "platform/qt/pictures.h"

namespace platform::qt {

namespace forms = platform::forms;

// ---- modal forms and the folder picker ----

forms::UserInterface::Driver PersonUserInterface::ModalDriver(const forms::Form&) {
  // The driver runs a nested event loop until FormViews reports that this very form has closed, so
  // the caller waits without blocking the UI. A form that is not loaded or not visible would never
  // report a close, so the driver returns at once. Other forms closing meanwhile leave the loop
  // running.
  return [this](forms::Form& form) {
    if (!form.IsLoaded() || !forms::FormAccess::IsVisible(form)) return;
    QEventLoop loop;
    const auto connection = QObject::connect(&views_, &FormViews::FormClosed, &loop, [&](forms::Form* closed) {
      if (closed == &form) loop.quit();
    });
    loop.exec();
    QObject::disconnect(connection);
  };
}

forms::FolderAnswer PersonUserInterface::PickFolder(const forms::FolderRequest& request) {
  const QString title = request.title ? QString::fromStdString(*request.title) : QString();
  // The dialog opens where the shell would (the desktop, unless a root is
  // given); a folder that is not there gives the home folder.
  const QString start = QString::fromStdString(request.start);
  // An empty start is treated like one that is not a directory, so both open the home folder.
  const QString root = !start.isEmpty() && QFileInfo(start).isDir() ? start : QDir::homePath();
  FolderPicker picker(QApplication::activeWindow(), title, root);
  forms::FolderAnswer answer;
  if (picker.exec() != QDialog::Accepted) return answer;  // a cancel
  const QString picked = picker.Folder();
  answer.kind = forms::FolderAnswer::Kind::Folder;
  answer.path = picked.toStdString();
  // The display name is the last part of the picked path; for example, "/home/a/Pics" gives
  // "Pics".
  answer.displayName = QFileInfo(picked).fileName().toStdString();
  return answer;
}

// ---- message boxes ----

std::unique_ptr<QMessageBox> MakeMessageBox(const forms::MessageBoxRecord& record, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(QString::fromStdString(record.title));
  QString text = QString::fromStdString(record.prompt);
  // Windows line ends are turned into one newline before lone carriage returns are replaced; doing
  // it the other way round would turn each "\r\n" into two line breaks.
  text.replace("\r\n", "\n");
  text.replace('\r', '\n');
  box->setText(text);
  // Plain text keeps a prompt containing markup from being shown as rich text.
  box->setTextFormat(Qt::PlainText);
  // Bits 0x70 of the style pick the icon; any other value there gives no icon.
  switch (record.style & 0x70) {
    case forms::vbCritical: box->setIcon(QMessageBox::Critical); break;
    case forms::vbQuestion: box->setIcon(QMessageBox::Question); break;
    case forms::vbExclamation: box->setIcon(QMessageBox::Warning); break;
    case forms::vbInformation: box->setIcon(QMessageBox::Information); break;
    default: box->setIcon(QMessageBox::NoIcon); break;
  }
  using B = QMessageBox::StandardButton;
  std::vector<B> buttons;
  B escape = QMessageBox::NoButton;
  // The low three bits pick the buttons. Abort/Retry/Ignore and Yes/No have no Cancel, so their
  // escape button stays NoButton here and is chosen below.
  switch (record.style & 0x7) {
    case forms::vbOKCancel: buttons = {B::Ok, B::Cancel}, escape = B::Cancel; break;
    case forms::vbAbortRetryIgnore: buttons = {B::Abort, B::Retry, B::Ignore}; break;
    case forms::vbYesNoCancel: buttons = {B::Yes, B::No, B::Cancel}, escape = B::Cancel; break;
    case forms::vbYesNo: buttons = {B::Yes, B::No}; break;
    case forms::vbRetryCancel: buttons = {B::Retry, B::Cancel}, escape = B::Cancel; break;
    default: buttons = {B::Ok}, escape = B::Ok; break;
  }
  for (B b : buttons) box->addButton(b);
  // Bits 8 and 9 give the default button's index. Style 0x100 with Yes/No makes No the default; an
  // index past the buttons, such as 2 with OK/Cancel, falls back to the first button.
  const std::size_t defaultIndex = static_cast<std::size_t>((record.style >> 8) & 0x3);
  box->setDefaultButton(buttons[defaultIndex < buttons.size() ? defaultIndex : 0]);
  // A box without Cancel answers only with its buttons; closing it from the
  // title bar is taken as the most cautious of them.
  box->setEscapeButton(escape != QMessageBox::NoButton ? escape : buttons.back());
  return box;
}

long AnswerOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Ok: return forms::vbOK;
    case QMessageBox::Cancel: return forms::vbCancel;
    case QMessageBox::Abort: return forms::vbAbort;
    case QMessageBox::Retry: return forms::vbRetry;
    case QMessageBox::Ignore: return forms::vbIgnore;
    case QMessageBox::Yes: return forms::vbYes;
    case QMessageBox::No: return forms::vbNo;
    // Any button not listed above answers as Cancel.
    default: return forms::vbCancel;
  }
}

long ScreenMessageBoxes::Answer(const forms::MessageBoxRecord& record) {
  auto box = MakeMessageBox(record, QApplication::activeWindow());
  box->exec();
  QAbstractButton* clicked = box->clickedButton();
  // Closing the box without clicking leaves no clicked button, so the answer is the escape
  // button's, as it would be from Esc.
  if (clicked == nullptr) clicked = box->escapeButton();
  return AnswerOf(box->standardButton(clicked));
}

// ---- timers ----

TimerPump::TimerPump(std::shared_ptr<forms::EventLoop> loop) : loop_(std::move(loop)) {
  // The single-shot timer is started again after every timeout, always for the loop's next due
  // time.
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] {
    loop_->DoEvents();
    Arm();
  });
  // The loop calls back whenever its timers change, so the timer follows them; the destructor
  // clears this callback so the loop cannot call into a destroyed pump.
  loop_->OnTimersChanged([this] { Arm(); });
  Arm();
}

TimerPump::~TimerPump() { loop_->OnTimersChanged(nullptr); }

void TimerPump::Arm() {
  const auto due = loop_->NextDue();
  if (!due) {
    timer_.stop();
    return;
  }
  // An overdue timer waits 0 ms, and the wait is capped at one day so it fits an int. For example,
  // due at 5000 with the clock at 4200 gives 800 ms.
  const std::int64_t wait = std::max<std::int64_t>(0, *due - loop_->Milliseconds());
  const int ms = static_cast<int>(std::min<std::int64_t>(wait, 24LL * 3600 * 1000));
  // A running timer that fires no later is kept; only an earlier due time restarts it. After a
  // timeout the timer is inactive, so it is always restarted.
  if (timer_.isActive() && timer_.remainingTime() <= ms) return;
  timer_.start(ms);
}

// ---- snapshots ----

std::string DrawnUserInterface::ClipboardText() { return QApplication::clipboard()->text().toStdString(); }

void DrawnUserInterface::ClipboardText(std::string text) {
  QApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string SaveSnapshot(QWidget& window, const std::string& file) {
  // Pictures in flight are delivered first, so the snapshot shows them rather than placeholders.
  PictureRequest::WaitForAll();
  window.ensurePolished();
  if (window.layout() != nullptr) window.layout()->activate();
  // A window that was never shown is sized to its contents before it is grabbed.
  if (!window.isVisible()) window.adjustSize();
  const QPixmap picture = window.grab();
  if (picture.isNull()) return "the window has no picture";
  QByteArray png;
  QBuffer buffer(&png);
  // The PNG is encoded in memory first, so nothing is written when encoding fails.
  if (!buffer.open(QBuffer::WriteOnly) || !picture.save(&buffer, "PNG")) return "cannot make a PNG of the window";
  // Whole or not at all: a failed write leaves no half picture behind.
  const std::filesystem::path target(file);
  try {
    // A bare file name, such as "shot.png", is written into the current directory.
    platform::WriteFile(platform::Folder::Make(target.has_parent_path() ? target.parent_path() : ".",
                                               platform::Folder::Named::FolderOrLink),
                        target.filename().string(),
                        std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
  } catch (const platform::WriteError& e) {
    // The error text is returned to the caller; an empty string means the snapshot was written.
    return e.what();
  }
  return {};
}

}  // namespace platform::qt
