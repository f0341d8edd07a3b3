// The intrinsic controls of the forms runtime: labels, buttons, options,
// check boxes, text boxes, images, frames and timers.
#include "platform/forms/controls.h"

#include <typeinfo>

#include "platform/forms/form.h"

namespace platform::forms {

namespace {

[[noreturn]] void NotSupported() { runtime::Raise(runtime::err::kMemberNotSupported); }
[[noreturn]] void InvalidValue() { runtime::Raise(formerr::kInvalidPropertyValue, "Invalid property value"); }

// Walks from the control out through its containers; any hidden or disabled link makes it
// unreachable. The form's own visibility is checked separately by SetFocus.
bool ReachableChain(const Control& c) {
  for (const Control* p = &c; p != nullptr; p = p->Container())
    if (!p->Visible() || !p->Enabled()) return false;
  return true;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

Control::~Control() = default;

void Control::Enabled(bool value) {
  common_.enabled = value;
  // A focused control being disabled leaves the form with no focus. This happens before
  // OnEnabledChanged, which is where a Timer restarts or stops.
  if (!value && form_ != nullptr && FormAccess::Focused(*form_) == this) FormAccess::Focus(*form_, nullptr);
  OnEnabledChanged();
  Changed();
}

void Control::Visible(bool value) {
  common_.visible = value;
  if (!value && form_ != nullptr && FormAccess::Focused(*form_) == this) FormAccess::Focus(*form_, nullptr);
  Changed();
}

float Control::Left() const {
  if (!HasGeometry()) NotSupported();
  return common_.left;
}
void Control::Left(float value) {
  if (!HasGeometry()) NotSupported();
  common_.left = value;
  Changed();
}
float Control::Top() const {
  if (!HasGeometry()) NotSupported();
  return common_.top;
}
void Control::Top(float value) {
  if (!HasGeometry()) NotSupported();
  common_.top = value;
  Changed();
}
float Control::Width() const {
  if (!HasGeometry()) NotSupported();
  return common_.width;
}
void Control::Width(float value) {
  if (!HasGeometry()) NotSupported();
  if (value < 0) InvalidValue();
  // The size is compared before it is stored, so OnResized runs only on a real change, after the
  // redraw. A negative value raises before anything changes.
  const bool resized = value != common_.width;
  common_.width = value;
  Changed();
  if (resized) OnResized();
}
float Control::Height() const {
  if (!HasGeometry()) NotSupported();
  return common_.height;
}
void Control::Height(float value) {
  if (!HasGeometry()) NotSupported();
  if (value < 0) InvalidValue();
  const bool resized = value != common_.height;
  common_.height = value;
  Changed();
  if (resized) OnResized();
}

void Control::Move(float left, float top, float width, float height) {
  if (!HasGeometry()) NotSupported();
  // A negative size means keep it: Move(10, 20) sets only the position and raises no OnResized.
  const bool resized = (width >= 0 && width != common_.width) || (height >= 0 && height != common_.height);
  common_.left = left;
  common_.top = top;
  if (width >= 0) common_.width = width;
  if (height >= 0) common_.height = height;
  Changed();
  if (resized) OnResized();
}

int Control::TabIndex() const {
  if (!HasTabIndex()) NotSupported();
  return tabIndex_;
}

void Control::TabIndex(int value) {
  if (!HasTabIndex()) NotSupported();
  if (value < 0) InvalidValue();
  // The form moves the control and renumbers the others; tabIndex_ is not written here.
  FormAccess::MoveTab(*form_, this, value);
}

void Control::Container(Control* frame) {
  // A container must belong to the same form and cannot be the control itself; nullptr puts the
  // control back on the form.
  if (frame != nullptr && (&frame->Parent() != form_ || frame == this))
    runtime::Raise(runtime::err::kInvalidProcedureCall);
  container_ = frame;
  Changed();
}

void Control::SetFocus() {
  // Three things are needed: a visible form, a kind that can take focus, and a control that is
  // shown and enabled through every container.
  if (!FormAccess::IsVisible(*form_) || !Focusable() || !ReachableChain(*this))
    runtime::Raise(runtime::err::kInvalidProcedureCall);
  FormAccess::Focus(*form_, this);
  Changed();
}

void Control::UserClick() { RaiseClick(); }

void Control::CopyFrom(const Control& other) {
  common_ = other.common_;
  container_ = other.container_;
}

void Control::Dispatch(const std::function<void()>& call) { form_->Dispatch(call); }

void Control::Changed() {
  if (form_ != nullptr) NotifyChanged(*form_, this);
}

void Control::RaiseClick() {
  // While the form is being designed, no Click is raised.
  if (FormAccess::Designing(*form_)) return;
  // The handler is copied first, so the one running stays alive even if it reassigns Click.
  auto handler = Click;
  if (handler) Dispatch([&] { handler(); });
}

void FormAccess::RaiseChange(TextBox& box) {
  if (Designing(*box.form_)) return;
  auto handler = box.Change;
  if (handler) box.Dispatch([&] { handler(); });
}

// ---- Captioned, Option ----

void Captioned::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  // other is the first element of the same control array, so it has the same kind.
  caption_ = static_cast<const Captioned&>(other).caption_;
}

void Option::Value(bool value) {
  if (!value) {
    // Clearing an option that is not selected changes nothing and raises nothing.
    if (!value_) return;
    value_ = false;
    Changed();
    return;
  }
  if (value_) return;
  for (const auto& c : Parent().LiveControls()) {
    auto* o = dynamic_cast<Option*>(c.get());
    // Only selected options of exactly this dynamic type, and in the same group, are cleared; each
    // one is redrawn.
    if (o != nullptr && o != this && o->value_ && typeid(*o) == typeid(*this) && SameGroup(*o)) {
      o->value_ = false;
      o->Changed();
    }
  }
  value_ = true;
  Changed();
  // Click is raised only when an option becomes selected.
  RaiseClick();
}

std::string Option::Describe() const { return (value_ ? "(o) " : "( ) ") + Quoted(Caption()); }

void Option::UserClick() {
  FormAccess::Focus(Parent(), this);
  Value(true);
}

// ---- Label ----

std::string Label::Describe() const { return Quoted(Caption()); }

// ---- CommandButton ----

void CommandButton::Default(bool value) {
  // Setting true clears the flag on every button, this one included, before setting its own.
  // Setting false touches only this button.
  if (value)
    for (const auto& c : Parent().LiveControls())
      if (auto* b = dynamic_cast<CommandButton*>(c.get())) b->default_ = false;
  default_ = value;
  Changed();
}

void CommandButton::Cancel(bool value) {
  if (value)
    for (const auto& c : Parent().LiveControls())
      if (auto* b = dynamic_cast<CommandButton*>(c.get())) b->cancel_ = false;
  cancel_ = value;
  Changed();
}

std::string CommandButton::Describe() const {
  std::string out = Quoted(Caption());
  if (default_) out += " (default)";
  if (cancel_) out += " (cancel)";
  return out;
}

void CommandButton::UserClick() {
  FormAccess::Focus(Parent(), this);
  RaiseClick();
}

// ---- CheckBox ----

void CheckBox::Value(int value) {
  // The range is checked before the no-change test. A valid value equal to the current one raises
  // no Click.
  if (value < vbUnchecked || value > vbGrayed) InvalidValue();
  if (value == props_.value) return;
  props_.value = value;
  Changed();
  RaiseClick();
}

std::string CheckBox::Describe() const {
  const char* box = props_.value == vbChecked ? "[x] " : props_.value == vbGrayed ? "[-] " : "[ ] ";
  return box + Quoted(Caption());
}

void CheckBox::UserClick() {
  FormAccess::Focus(Parent(), this);
  // A person's click toggles between checked and unchecked; a grayed box (2) becomes checked (1).
  Value(props_.value == vbChecked ? vbUnchecked : vbChecked);
}

// ---- Image, Frame ----

std::string Image::Describe() const {
  return props_.picture.empty() ? std::string("(no picture)") : "picture " + props_.picture;
}

std::string Frame::Describe() const { return Quoted(Caption()); }

// ---- Timer ----

void Timer::Interval(long value) {
  if (value < 0 || value > 65535) InvalidValue();
  props_.interval = value;
  Rearm();
}

std::string Timer::Describe() const { return "interval " + std::to_string(props_.interval); }

void Timer::Rearm() {
  // The timer stops when it is detached, disabled, has an interval of 0, or its form is not
  // loaded; otherwise each call starts the count again.
  if (detached_ || Enabled() == false || props_.interval == 0 || !Parent().IsLoaded()) {
    timer_.Stop();
    return;
  }
  timer_.Start(props_.interval, true, [this] {
    auto handler = Tick;
    if (handler) Dispatch([&] { handler(); });
  });
}

void Timer::CopyFrom(const Control& other) {
  Designed::CopyFrom(other);
  // The copied Interval and Enabled take effect at once, so the new element starts counting.
  Rearm();
}

}  // namespace platform::forms
