// User controls: controls written as code of their own, placed on a form and
// created there by ProgID.
#include "platform/forms/user_control.h"

#include <algorithm>

namespace platform::forms {

namespace {
// Raised by each member below that needs the extender while it is null: before Load sets it, or
// after the extender is destroyed.
constexpr long kClientSiteNotAvailable = 398;
}

// ---- PropertyBag ----

runtime::Variant PropertyBag::ReadProperty(std::string_view name, const runtime::Variant& defaultValue) {
  // Each read is logged, found or not; a name never written, or written with its default, reads as
  // defaultValue.
  log_.Add("Read " + std::string(name));
  auto it = values_.find(name);
  return it == values_.end() ? defaultValue : it->second;
}

void PropertyBag::WriteProperty(std::string_view name, const runtime::Variant& value,
                                const runtime::Variant& defaultValue) {
  log_.Add("Write " + std::string(name));
  // A value equal to its default is removed rather than stored, so the bag keeps only values that
  // differ from their defaults.
  if (value == defaultValue) {
    values_.erase(std::string(name));
  } else {
    values_[std::string(name)] = value;
  }
}

// ---- UserControl ----

UserControl::~UserControl() = default;

Form& UserControl::Parent() const {
  if (extender_ == nullptr) runtime::Raise(kClientSiteNotAvailable, "Client site not available");
  return extender_->Parent();
}

bool UserControl::AmbientUserMode() const {
  if (extender_ == nullptr) runtime::Raise(kClientSiteNotAvailable, "Client site not available");
  return extender_->UserMode();
}

void UserControl::PropertyChanged(std::string_view name) {
  // With no extender, the change is dropped.
  if (extender_ != nullptr) extender_->propertyChanges_.Add(std::string(name));
}

std::vector<Control*> UserControl::Constituents() const {
  std::vector<Control*> out;
  for (const auto& c : constituents_) out.push_back(c.get());
  return out;
}

void UserControl::Size(float width, float height) {
  if (extender_ == nullptr) runtime::Raise(kClientSiteNotAvailable, "Client site not available");
  extender_->Width(width);
  extender_->Height(height);
}

// Needs the extender, so call it from Design or later; the control is sited on the extender's
// form, with the extender passed to Site, before this object takes ownership of it.
void UserControl::Adopt(std::unique_ptr<Control> control, std::string name) {
  if (extender_ == nullptr) runtime::Raise(kClientSiteNotAvailable, "Client site not available");
  FormAccess::Site(*control, extender_->Parent(), extender_, std::move(name));
  constituents_.push_back(std::move(control));
}

// ---- UserControlExtender ----

UserControlExtender::~UserControlExtender() {
  // Someone may hold the object longer than its form holds the extender.
  if (object_ && object_->extender_ == this) object_->extender_ = nullptr;
}

std::string_view UserControlExtender::TypeName() const {
  return object_ ? object_->TypeName() : std::string_view("UserControl");
}

std::string UserControlExtender::Describe() const {
  // Named for the ProgID when creation failed, so a printed form shows the failure.
  if (!object_) return "(" + progId_ + " could not be created)";
  return object_->Describe();
}

void UserControlExtender::Load(PropertyBag& bag) {
  try {
    auto object = com::As<UserControl>(com::CreateObject(progId_));
    // The extender is set before Design and ReadProperties so that they can use Parent, Size and
    // Adopt.
    object->extender_ = this;
    object_ = object;
    object->Design();
    object->UserControl_ReadProperties(bag);
  } catch (...) {
    // Any exception is kept rather than passed on; object_ stays set if Design or ReadProperties
    // was what failed.
    createError_ = runtime::ToError(std::current_exception());
  }
}

namespace user {

void Press(Control& control, float x, float y, int button, int shift) {
  Form& form = control.Parent();
  // The release goes to the control only while its form still holds it.
  std::shared_ptr<Form> keep = form.weak_from_this().lock();
  form.Dispatch([&] {
    MouseDown(control, x, y, button, shift);
    // MouseUp is skipped when the MouseDown handler unloaded the form or hid the control.
    if (form.IsLoaded() && control.Visible()) MouseUp(control, x, y, button, shift);
  });
}

}  // namespace user

}  // namespace platform::forms
