// Forms as the original forms runtime had them: their controls, design-time
// state and life from load to unload.
#include "platform/forms/form.h"

#include <algorithm>

#include "platform/forms/screen.h"
#include "platform/forms/ui.h"

namespace platform::forms {

namespace {

// Process-wide form state. loaded holds the strong references that keep loaded forms alive,
// defaults maps each form type to its default instance, and modal is a stack of the forms shown
// modally.
struct Registry {
  std::map<std::type_index, std::shared_ptr<Form>> defaults;
  std::vector<std::shared_ptr<Form>> loaded;
  std::weak_ptr<Form> active;
  std::vector<Form*> modal;  // innermost last
  long nextHandle = 0;
};

Registry& Reg() {
  static Registry registry;
  return registry;
}

// Window handles of forms come from a range of their own, so they never meet
// the handles of the mail client's windows.
constexpr long kFirstFormHandle = 0x00A00000;

// Reports a form event to the current user interface, if one exists. Without one, the event goes
// unreported.
void Tell(Form& form, const char* action) {
  if (UserInterface* ui = CurrentUserInterface()) {
    ui->Notice(FormNotice{form.Name(), action});
    ui->Noticed(form, action);
  }
}

// Lets the seam make a member fail.
void Check(const Form& form, const char* member) {
  if (UserInterface* ui = CurrentUserInterface()) ui->Enter(form, member);
}

// Works only for forms owned by a shared_ptr, because weak_from_this is empty otherwise.
std::shared_ptr<Form> Shared(Form& form) {
  std::shared_ptr<Form> self = form.weak_from_this().lock();
  if (!self)
    runtime::Raise(runtime::err::kInternalError,
                   "form '" + form.Name() + "' must be made with std::make_shared or Default<>()");
  return self;
}

}  // namespace

Form::Form(std::string className) : className_(std::move(className)) { props_.caption = className_; }

Form::~Form() {
  for (auto& c : controls_) c->OnDetached();
}

// ---- load, dispatch, unload ----

void Form::EnsureLoaded() {
  // Every property accessor comes through here, so reading or setting any property loads the form
  // first.
  if (state_ == State::NotLoaded) DoLoad();
}

void Form::DoLoad() {
  std::shared_ptr<Form> self = Shared(*this);
  // Check runs before any state changes, so a Load that fails leaves the form not loaded.
  Check(*this, "Load");
  state_ = State::Loaded;
  // Each load starts from the defaults again, so values set before an unload do not survive it.
  props_ = Props{};
  props_.caption = className_;
  normal_ = Bounds{};
  visible_ = false;
  shownOnce_ = false;
  activeControl_ = nullptr;
  // Each load takes a fresh handle 16 apart: the first load gets 0x00A00010 and the second
  // 0x00A00020.
  hWnd_ = kFirstFormHandle + 16 * ++Reg().nextHandle;
  Reg().loaded.push_back(self);
  // The slots create their controls before Design gives them their design values.
  for (ControlSlot* slot : slots_) slot->Create(*this);
  Tell(*this, "Load");
  Dispatch([this] {
    {
      // Design-time values are in place before anything runs: no events.
      designing_ = true;
      // Clears designing_ even if Design throws, so Form_Load and later code raise events
      // normally.
      struct Done {
        bool& flag;
        ~Done() { flag = false; }
      } done{designing_};
      Design();
    }
    Form_Load();
  });
}

void Form::Dispatch(const std::function<void()>& call) {
  std::shared_ptr<Form> self = weak_from_this().lock();  // kept alive while the handler runs
  // depth_ counts nested handlers. Controls discarded inside them are parked in graveyard_ and
  // freed only when the outermost handler returns, since a handler still on the stack may use
  // them.
  ++depth_;
  struct Leave {
    Form& form;
    ~Leave() {
      if (--form.depth_ == 0) form.graveyard_.clear();
    }
  } leave{*this};
  call();
}

bool Form::DoUnload(int mode) {
  // Unloading a form that is not loaded succeeds and raises no events.
  if (state_ != State::Loaded) return true;
  std::shared_ptr<Form> self = Shared(*this);
  Check(*this, "Unload");
  bool closed = false;
  Dispatch([&] {
    int cancel = 0;
    Form_QueryUnload(cancel, mode);
    // A handler may already have unloaded the form; in that case nothing is left to do.
    if (cancel != 0 || state_ != State::Loaded) return;
    // The form is marked Unloading while Form_Unload runs, and a cancel there puts it back to
    // Loaded.
    state_ = State::Unloading;
    Form_Unload(cancel);
    if (cancel != 0) {
      state_ = State::Loaded;
      return;
    }
    Tell(*this, "Unload");
    MakeHidden();
    for (auto& c : controls_) c->OnDetached();
    // Controls go to the graveyard rather than away, because this runs inside Dispatch. They are
    // freed when Dispatch returns.
    for (auto& c : controls_) graveyard_.push_back(std::move(c));
    controls_.clear();
    for (ControlSlot* slot : slots_) slot->Clear();
    activeControl_ = nullptr;
    state_ = State::NotLoaded;
    hWnd_ = 0;
    auto& loaded = Reg().loaded;
    loaded.erase(std::remove(loaded.begin(), loaded.end(), self), loaded.end());
    // Only a default instance that is this very form is removed, so a newer default of the same
    // type stays.
    if (defaultKey_) {
      auto it = Reg().defaults.find(*defaultKey_);
      if (it != Reg().defaults.end() && it->second == self) Reg().defaults.erase(it);
      defaultKey_.reset();
    }
    closed = true;
  });
  return closed;
}

void Form::AdoptControl(std::unique_ptr<Control> control, const std::string& name, int index) {
  control->form_ = this;
  control->name_ = name;
  control->index_ = index;
  // The new control gets one more than the highest tab index present: with 0, 1 and 4 taken, it
  // gets 5.
  if (control->HasTabIndex()) {
    int next = 0;
    for (const auto& c : controls_)
      if (c->tabIndex_ >= next) next = c->tabIndex_ + 1;
    control->tabIndex_ = next;
  }
  controls_.push_back(std::move(control));
  if (!designing_) Changed();
}

void Form::Discard(Control* control) {
  auto it = std::find_if(controls_.begin(), controls_.end(), [&](const auto& c) { return c.get() == control; });
  // Discarding a control the form does not hold does nothing.
  if (it == controls_.end()) return;
  if (activeControl_ == control) activeControl_ = nullptr;
  (*it)->OnDetached();
  graveyard_.push_back(std::move(*it));
  controls_.erase(it);
  Changed();
  // Outside any handler, the control is freed at once.
  if (depth_ == 0) graveyard_.clear();
}

// ---- showing ----

void Form::Show(int style, Form* owner) {
  EnsureLoaded();
  if (owner != nullptr) owner_ = owner->weak_from_this();
  if (style != vbModal) {
    Check(*this, "Show");
    Tell(*this, "Show");
    MakeVisible();
    return;
  }
  try {
    // A failing ShowModal is still reported as ModalFailed before the error goes on.
    Check(*this, "ShowModal");
  } catch (...) {
    Tell(*this, "ModalFailed");
    throw;
  }
  if (visible_) {
    Tell(*this, "ModalFailed");
    runtime::Raise(formerr::kFormAlreadyDisplayed, "Form already displayed; can't show modally");
  }
  UserInterface* ui = CurrentUserInterface();
  // The user interface supplies the driver, which runs the form until it is hidden or unloaded.
  // Without a driver, the form cannot be shown modally.
  UserInterface::Driver driver = ui != nullptr ? ui->ModalDriver(*this) : UserInterface::Driver{};
  if (!driver) {
    Tell(*this, "ModalFailed");
    runtime::Raise(formerr::kFormAlreadyDisplayed, "Can't show form '" + className_ + "' modally: nobody answers it");
  }
  std::shared_ptr<Form> self = Shared(*this);
  ++modalDepth_;
  Reg().modal.push_back(this);
  struct Leave {
    Form& form;
    // Runs even when the driver throws. It removes the innermost entry for this form;
    // std::next(it).base() turns the reverse iterator into a forward one at the same element.
    ~Leave() {
      --form.modalDepth_;
      auto& modal = Reg().modal;
      auto it = std::find(modal.rbegin(), modal.rend(), &form);
      if (it != modal.rend()) modal.erase(std::next(it).base());
    }
  } leave{*this};
  Tell(*this, "ShowModal");
  MakeVisible();
  driver(*this);
  // The driver must hide or unload the form before it returns. Otherwise the form is hidden and an
  // error is raised.
  if (visible_ && state_ != State::NotLoaded) {
    MakeHidden();
    runtime::Raise(runtime::err::kInternalError,
                   "the driver of form '" + className_ + "' returned while the form was still shown modally");
  }
}

void Form::MakeVisible() {
  std::shared_ptr<Form> self = Shared(*this);
  // FirstShow runs once per load, since DoLoad resets shownOnce_.
  if (!visible_) {
    visible_ = true;
    if (!shownOnce_) FirstShow();
  }
  // Activate is raised whenever the form becomes the active form, even if it was already visible.
  if (Reg().active.lock() != self) {
    Reg().active = self;
    Dispatch([this] { Form_Activate(); });
  }
}

void Form::FirstShow() {
  shownOnce_ = true;
  // Applies a window state that was set before the first show, which WindowState deferred.
  if (props_.windowState != FormWindowState::vbNormal) ApplyWindowState(FormWindowState::vbNormal, props_.windowState);
  ResizeEvent();
  FocusFirst();
}

void Form::MakeHidden() {
  if (!visible_) return;
  visible_ = false;
  // If another form is active, it stays active.
  if (Reg().active.lock().get() == this) Reg().active.reset();
}

void Form::Hide() {
  EnsureLoaded();
  Check(*this, "Hide");
  Tell(*this, "Hide");
  MakeHidden();
}

bool Form::Visible() {
  EnsureLoaded();
  return visible_;
}

void Form::Visible(bool value) {
  if (value) {
    Show(vbModeless);
  } else {
    Hide();
  }
}

long Form::hWnd() {
  EnsureLoaded();
  return hWnd_;
}

// ---- geometry ----

void Form::ResizeEvent() {
  Dispatch([this] { Form_Resize(); });
}

// field picks one of the four bounds. size marks width and height, which alone raise Resize, and
// only after the first show.
void Form::SetBound(float Bounds::*field, float value, bool size) {
  EnsureLoaded();
  if (props_.windowState != FormWindowState::vbNormal)
    runtime::Raise(formerr::kCannotMoveOrSize, "A form can't be moved or sized while minimized or maximized");
  const float old = props_.bounds.*field;
  props_.bounds.*field = value;
  if (old != value) Changed();
  if (size && old != value && shownOnce_) ResizeEvent();
}

float FormAccess::FrameWidth(const Form& f) {
  const FrameMargins frame = Screen().FrameOf(f.props_.borderStyle);
  // Frame margins come in pixels and are converted to twips with the screen's factor.
  return static_cast<float>(frame.left + frame.right) * Screen().TwipsPerPixelX();
}
float FormAccess::FrameHeight(const Form& f) {
  const FrameMargins frame = Screen().FrameOf(f.props_.borderStyle);
  return static_cast<float>(frame.top + frame.bottom) * Screen().TwipsPerPixelY();
}

void FormAccess::FrameChanged(Form& f) {
  if (f.state_ == Form::State::Loaded && f.shownOnce_) f.ResizeEvent();
}

void Form::PersonResize(float scaleWidth, float scaleHeight) {
  // A person's resize arrives as client sizes, and the frame is added to store outer bounds. It is
  // ignored unless the form is loaded and in the normal state, and it does not call Changed.
  if (state_ != State::Loaded || props_.windowState != FormWindowState::vbNormal) return;
  const float width = scaleWidth + FormAccess::FrameWidth(*this);
  const float height = scaleHeight + FormAccess::FrameHeight(*this);
  if (width == props_.bounds.width && height == props_.bounds.height) return;
  props_.bounds.width = width;
  props_.bounds.height = height;
  if (shownOnce_) ResizeEvent();
}

void Form::PersonMove(float left, float top) {
  if (state_ != State::Loaded || props_.windowState != FormWindowState::vbNormal) return;
  props_.bounds.left = left;
  props_.bounds.top = top;
}

float Form::Left() {
  EnsureLoaded();
  return props_.bounds.left;
}
void Form::Left(float value) { SetBound(&Bounds::left, value, false); }
float Form::Top() {
  EnsureLoaded();
  return props_.bounds.top;
}
void Form::Top(float value) { SetBound(&Bounds::top, value, false); }
float Form::Width() {
  EnsureLoaded();
  return props_.bounds.width;
}
void Form::Width(float value) { SetBound(&Bounds::width, value, true); }
float Form::Height() {
  EnsureLoaded();
  return props_.bounds.height;
}
void Form::Height(float value) { SetBound(&Bounds::height, value, true); }

float Form::ScaleWidth() {
  EnsureLoaded();
  // Clamped at zero when the frame is wider than the form.
  return std::max(props_.bounds.width - FormAccess::FrameWidth(*this), 0.0f);
}

float Form::ScaleHeight() {
  EnsureLoaded();
  return std::max(props_.bounds.height - FormAccess::FrameHeight(*this), 0.0f);
}

FormWindowState Form::WindowState() {
  EnsureLoaded();
  return props_.windowState;
}

void Form::WindowState(FormWindowState value) {
  EnsureLoaded();
  if (static_cast<int>(value) < 0 || static_cast<int>(value) > 2)
    runtime::Raise(formerr::kInvalidPropertyValue, "Invalid property value");
  const FormWindowState from = props_.windowState;
  if (from == value) return;
  props_.windowState = value;
  Changed();
  // A form maximised before its first show keeps its design size until then.
  if (!shownOnce_) return;
  ApplyWindowState(from, value);
  ResizeEvent();
}

void Form::ApplyWindowState(FormWindowState from, FormWindowState to) {
  // Normal bounds are saved only when leaving the normal state. Going normal, then maximized, then
  // minimized therefore restores the size the form had while normal.
  if (from == FormWindowState::vbNormal) normal_ = props_.bounds;
  switch (to) {
    // Maximized fills the screen from its top-left corner.
    case FormWindowState::vbMaximized: props_.bounds = Bounds{0, 0, Screen().Width(), Screen().Height()}; break;
    case FormWindowState::vbNormal:
    case FormWindowState::vbMinimized: props_.bounds = normal_; break;
  }
  // The window now has another size: the drawing follows.
  Changed();
}

// ---- other built-in properties ----

std::string Form::Caption() {
  EnsureLoaded();
  return props_.caption;
}
void Form::Caption(std::string value) {
  EnsureLoaded();
  props_.caption = std::move(value);
  Changed();
}
int Form::BorderStyle() {
  EnsureLoaded();
  return props_.borderStyle;
}
void Form::BorderStyle(int value) {
  EnsureLoaded();
  if (value < vbBSNone || value > vbSizableToolWindow)
    runtime::Raise(formerr::kInvalidPropertyValue, "Invalid property value");
  props_.borderStyle = value;
  Changed();
}
std::string Form::FontName() {
  EnsureLoaded();
  return props_.fontName;
}
void Form::FontName(std::string value) {
  EnsureLoaded();
  // At design the controls that still show the form's font follow it.
  if (designing_)
    for (auto& c : controls_)
      if (c->common_.fontName == props_.fontName) c->common_.fontName = value;
  // Assigned after the loop above, because the loop matches controls against the old font name.
  props_.fontName = std::move(value);
  Changed();
}
bool Form::FontBold() {
  EnsureLoaded();
  return props_.fontBold;
}
void Form::FontBold(bool value) {
  EnsureLoaded();
  props_.fontBold = value;
  Changed();
}
long Form::BackColor() {
  EnsureLoaded();
  return props_.backColor;
}
void Form::BackColor(long value) {
  EnsureLoaded();
  props_.backColor = value;
  Changed();
}
bool Form::KeyPreview() {
  EnsureLoaded();
  return props_.keyPreview;
}
void Form::KeyPreview(bool value) {
  EnsureLoaded();
  // KeyPreview reports no change, unlike the neighbouring setters.
  props_.keyPreview = value;
}
int Form::MousePointer() {
  EnsureLoaded();
  return props_.mousePointer;
}
void Form::MousePointer(int value) {
  EnsureLoaded();
  if ((value < vbDefault || value > vbSizeAll) && value != vbCustom)
    runtime::Raise(formerr::kInvalidPropertyValue, "Invalid property value");
  props_.mousePointer = value;
  Changed();
}

Control* Form::ActiveControl() {
  EnsureLoaded();
  return activeControl_;
}

std::vector<Control*> Form::Controls() {
  EnsureLoaded();
  std::vector<Control*> out;
  // These raw pointers stay valid only while the form owns the controls; an unload or Discard
  // moves the controls to the graveyard.
  for (const auto& c : controls_) out.push_back(c.get());
  return out;
}

// ---- focus and tab order ----

namespace {
bool Reachable(const Control& c) {
  // A control is reachable only if it and every container above it are visible and enabled.
  for (const Control* p = &c; p != nullptr; p = p->Container())
    if (!p->Visible() || !p->Enabled()) return false;
  return true;
}
}  // namespace

void Form::FocusFirst() {
  if (activeControl_ != nullptr) return;
  Control* best = nullptr;
  for (const auto& c : controls_) {
    if (!c->Focusable() || !Reachable(*c)) continue;
    // The lowest tab index wins; among equal indexes, the first control in controls_ wins.
    if (best == nullptr || c->tabIndex_ < best->tabIndex_) best = c.get();
  }
  activeControl_ = best;
  if (best != nullptr) NotifyChanged(*this, best);
}

void Form::RenumberTabs(Control* moved, int position) {
  std::vector<Control*> order;
  for (const auto& c : controls_)
    if (c.get() != moved && c->tabIndex_ >= 0) order.push_back(c.get());
  std::stable_sort(order.begin(), order.end(), [](Control* a, Control* b) { return a->tabIndex_ < b->tabIndex_; });
  // A position past the end appends. Indexes are renumbered from 0 with no gaps: A 0, B 1, C 2
  // with C moved to 0 gives C 0, A 1, B 2.
  const auto at = static_cast<std::size_t>(std::min<int>(position, static_cast<int>(order.size())));
  order.insert(order.begin() + static_cast<std::ptrdiff_t>(at), moved);
  for (std::size_t i = 0; i < order.size(); ++i) order[i]->tabIndex_ = static_cast<int>(i);
}

// ---- the registry ----

std::shared_ptr<Form>& DefaultInstanceSlot(std::type_index key) { return Reg().defaults[key]; }

void Load(Form& form) { form.EnsureLoaded(); }

void Unload(Form& form) { form.DoUnload(vbFormCode); }

// Returns a copy, so callers may unload forms while iterating over it.
std::vector<std::shared_ptr<Form>> Forms() { return Reg().loaded; }

void DiscardAllForms() {
  Registry& reg = Reg();
  // The registries are moved out before the forms are forgotten, and these locals hold the forms
  // until the function ends. No QueryUnload or Unload events run.
  std::vector<std::shared_ptr<Form>> loaded = std::move(reg.loaded);
  reg.loaded.clear();
  for (auto& form : loaded) FormAccess::Forget(*form);
  std::map<std::type_index, std::shared_ptr<Form>> defaults = std::move(reg.defaults);
  reg.defaults.clear();
  for (auto& [key, form] : defaults)
    if (form) FormAccess::ClearDefaultMark(*form);
  reg.active.reset();
  reg.modal.clear();
}

void FormAccess::Forget(Form& f) {
  // Tears the form down like DoUnload, but raises no events and leaves the registry to the caller.
  for (auto& c : f.controls_) c->OnDetached();
  for (auto& c : f.controls_) f.graveyard_.push_back(std::move(c));
  f.controls_.clear();
  for (ControlSlot* slot : f.slots_) slot->Clear();
  f.activeControl_ = nullptr;
  f.visible_ = false;
  f.state_ = Form::State::NotLoaded;
  f.hWnd_ = 0;
  // Inside a handler, the controls wait until it returns.
  if (f.depth_ == 0) f.graveyard_.clear();
}

bool FormAccess::IsTopmostModalOrFree(const Form& f) {
  const auto& modal = Reg().modal;
  // True when no form is shown modally or f is the innermost one.
  return modal.empty() || modal.back() == &f;
}

}  // namespace platform::forms
