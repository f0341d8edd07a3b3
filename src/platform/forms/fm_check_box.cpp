// The forms library's check box, whose value reads -1 when ticked, as the
// settings dialog uses it.
#include "platform/forms/fm_check_box.h"

#include "platform/forms/form.h"

namespace platform::forms::msforms {

void CheckBox::Value(long value) {
  const bool ticked = value != 0;
  if (ticked == props_.ticked) return;
  props_.ticked = ticked;
  Changed();
  if (FormAccess::Designing(Parent())) return;
  if (auto handler = Change) Dispatch([&] { handler(); });
  RaiseClick();
}

std::string CheckBox::Describe() const { return (props_.ticked ? "[x] \"" : "[ ] \"") + Caption() + "\""; }

void CheckBox::UserClick() {
  FormAccess::Focus(Parent(), this);
  Value(props_.ticked ? 0 : -1);
}

}  // namespace platform::forms::msforms
