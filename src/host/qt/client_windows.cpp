// Keeps one on-screen main window per open Explorer of the host, and carries
// a person's activate and close back to the host.
#include "host/qt/client_windows.h"

#include <algorithm>

#include "host/addin.h"
#include "host/qt/command_bar_views.h"
#include "host/qt/explorer_window.h"
#include "host/qt/inspector_window.h"
#include "platform/qt/form_views.h"

namespace host::qt {

namespace {

// Takes the entry of `model` out of `shown`; nullptr when it has none.
template <class List, class Model>
auto TakeOut(List& shown, const std::shared_ptr<Model>& model) {
  // Starts empty, so a model with no entry comes back as an empty pointer. The found entry is
  // moved out before the erase, so it outlives its removal from the list.
  typename List::value_type taken;
  // Entries match on shared_ptr identity, and only the first match is taken. Open and OpenMessage
  // refuse a model that already has a window, so there is never a second match.
  const auto it = std::find_if(shown.begin(), shown.end(), [&](const auto& s) { return s->model == model; });
  if (it == shown.end()) return taken;
  taken = std::move(*it);
  shown.erase(it);
  return taken;
}

// When the screen goes first, its windows go at once.
template <class List>
void CloseAll(List& shown) {
  for (auto& s : shown) {
    // The host's Close and Activate stop reaching this object before its windows go.
    s->onClose.reset();
    s->onActivate.reset();
    if (!s->window) continue;
    // Detach drops the window's own subscriptions and command bars and releases its Explorer
    // before the delete.
    s->window->Detach();
    delete s->window;
  }
}

}  // namespace

ClientWindows::ClientWindows(host::Host& client, std::shared_ptr<host::MailLink> link, QObject* parent)
    : QObject(parent), client_(client), link_(std::move(link)) {
  const auto& app = client_.App();
  // Subscribing before walking the open Explorers leaves no gap for one to be missed. One
  // announced and also listed is opened once, because Open skips a model that already has a
  // window.
  onNewExplorer_ = app->Explorers()->NewExplorer.Subscribe([this](std::shared_ptr<host::Explorer> e) { Open(e); });
  for (const auto& explorer : app->OpenExplorers()) Open(explorer);
  onNewInspector_ =
      app->Inspectors()->NewInspector.Subscribe([this](std::shared_ptr<host::Inspector> i) { OpenMessage(i); });
  for (const auto& inspector : app->OpenInspectors()) {
    OpenMessage(inspector);
    // A message window is made hidden. Only one the host already shows is put on screen here;
    // later ones wait for the host to show them.
    if (auto* window = InspectorWindowOf(inspector); window && inspector->Shown()) window->show();
  }
}

ClientWindows::~ClientWindows() {
  // No new window can be announced while the existing ones are being closed.
  onNewExplorer_.reset();
  onNewInspector_.reset();
  CloseAll(messages_);
  CloseAll(windows_);
}

void ClientWindows::Open(const std::shared_ptr<host::Explorer>& explorer) {
  // A null, already closed or already shown Explorer gets no window.
  if (!explorer || explorer->Closed() || ExplorerWindowOf(explorer) != nullptr) return;
  auto shown = std::make_unique<Shown<host::Explorer, ExplorerWindow>>();
  shown->model = explorer;
  shown->window = new ExplorerWindow(client_.App(), explorer, link_);
  // The subscription held by the entry keeps only a weak reference. If the Explorer is gone by the
  // time Close fires, lock() gives null and TakeOut finds no entry, so Closed does nothing.
  std::weak_ptr<host::Explorer> weak = explorer;
  shown->onClose = explorer->Close.Subscribe([this, weak] { Closed(weak.lock()); });
  shown->onActivate = explorer->Activate.Subscribe([this] { Activated(); });
  // Read before the move, since `shown` is empty once pushed into the list.
  ExplorerWindow* window = shown->window;
  windows_.push_back(std::move(shown));
  window->show();
  window->activateWindow();
  // The host makes a new Explorer the active one after announcing it.
  QMetaObject::invokeMethod(
      this, [this] { Activated(); }, Qt::QueuedConnection);
}

void ClientWindows::Closed(const std::shared_ptr<host::Explorer>& explorer) {
  auto shown = TakeOut(windows_, explorer);
  if (!shown) return;
  shown->LetGo();
  // The host has made another Explorer the active one already.
  if (QMainWindow* next = ActiveWindow()) {
    next->raise();
    next->activateWindow();
  }
  // With no Explorer left, the active window becomes null and that change is still emitted.
  Activated();
}

void ClientWindows::OpenMessage(const std::shared_ptr<host::Inspector>& inspector) {
  // Drops entries whose Inspector closed without its Close reaching this object.
  Reap();
  if (!inspector || inspector->Closed() || InspectorWindowOf(inspector) != nullptr) return;
  auto shown = std::make_unique<Shown<host::Inspector, InspectorWindow>>();
  shown->model = inspector;
  // Made now, hidden: the add-in places the window before the host shows it.
  shown->window = new InspectorWindow(client_.App(), inspector, link_);
  std::weak_ptr<host::Inspector> weak = inspector;
  shown->onClose = inspector->Close.Subscribe([this, weak] { MessageClosed(weak.lock()); });
  InspectorWindow* window = shown->window;
  // The raw window pointer makes that message window the new active one, rather than asking the
  // host.
  shown->onActivate = inspector->Activate.Subscribe([this, window] { Activated(window); });
  messages_.push_back(std::move(shown));
  // Queued, so it runs once the current event is handled and catches an Inspector closed right
  // after it was announced.
  QMetaObject::invokeMethod(this, &ClientWindows::Reap, Qt::QueuedConnection);
}

void ClientWindows::MessageClosed(const std::shared_ptr<host::Inspector>& inspector) {
  auto shown = TakeOut(messages_, inspector);
  if (!shown) return;
  shown->LetGo();
  // What the window did may show in the main windows (a message sent into
  // a folder, a folder made for it).
  for (const auto& main : windows_)
    if (main->window) main->window->FollowExplorer();
  // Another open message window takes over. Only without one does the active main window come
  // forward.
  if (QMainWindow* next = ActiveInspectorWindow()) {
    Activated(next);
  } else {
    if (QMainWindow* main = ActiveWindow()) main->raise();
    Activated();
  }
}

void ClientWindows::Reap() {
  for (auto it = messages_.begin(); it != messages_.end();) {
    // The model is never null here, because OpenMessage adds only non-null Inspectors.
    if (!(*it)->model->Closed()) {
      ++it;
      continue;
    }
    (*it)->LetGo();
    // erase returns the next entry, so the loop neither skips nor revisits one.
    it = messages_.erase(it);
  }
}

InspectorWindow* ClientWindows::InspectorWindowOf(const std::shared_ptr<host::Inspector>& inspector) const {
  for (const auto& shown : messages_)
    if (shown->model == inspector) return shown->window;
  return nullptr;
}

InspectorWindow* ClientWindows::ActiveInspectorWindow() {
  const auto& app = client_.App();
  // After the application has ended no window counts as active.
  if (app->Ended()) return nullptr;
  InspectorWindow* window = InspectorWindowOf(app->ActiveInspector());
  if (window != nullptr) {
    // The window's bars and item are brought up to date before it is handed out.
    window->bars().Flush();
    window->FollowItem();
  }
  return window;
}

void ClientWindows::Activated(QMainWindow* top) {
  QMainWindow* now = top != nullptr ? top : ActiveWindow();
  // Calling this twice with the same active window emits the signal once.
  if (now == active_.data()) return;
  active_ = now;
  // The form views hear of the change only after UseFormViews has been called.
  if (views_) views_->SetMainWindow(now);
  emit ActiveWindowChanged(now);
}

ExplorerWindow* ClientWindows::ExplorerWindowOf(const std::shared_ptr<host::Explorer>& explorer) const {
  for (const auto& shown : windows_)
    if (shown->model == explorer) return shown->window;
  return nullptr;
}

QMainWindow* ClientWindows::WindowOf(const std::shared_ptr<host::Explorer>& explorer) {
  ExplorerWindow* window = ExplorerWindowOf(explorer);
  if (window != nullptr) window->bars().Flush();
  return window;
}

QMainWindow* ClientWindows::ActiveWindow() {
  const auto& app = client_.App();
  if (app->Ended()) return nullptr;
  std::shared_ptr<host::Explorer> active;
  platform::qt::Act([&] { active = app->ActiveExplorer(); });
  return WindowOf(active);
}

void ClientWindows::UseFormViews(platform::qt::FormViews& views) {
  views_ = &views;
  // The views get the current main window at once instead of waiting for the next activation.
  views.SetMainWindow(ActiveWindow());
}

void ClientWindows::Sync() {
  // Every window redraws pending bar changes now rather than on its queued update. Message windows
  // also reload their item.
  for (const auto& shown : windows_)
    if (shown->window) shown->window->bars().Flush();
  for (const auto& shown : messages_) {
    if (!shown->window) continue;
    shown->window->bars().Flush();
    shown->window->FollowItem();
  }
}

}  // namespace host::qt
