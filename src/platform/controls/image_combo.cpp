// The image combo control: a drop-down list whose entries carry an icon from
// an image list.
#include "platform/controls/image_combo.h"

#include "platform/forms/form.h"
#include "platform/forms/ui.h"
#include "runtime/error.h"

namespace platform::controls {

// The control repaints now or, with redraw off, marks itself dirty for Redraw(true) to repaint
// later.
void ImageCombo::Show() {
  if (redraw_) {
    Changed();
  } else {
    dirty_ = true;
  }
}

void ImageCombo::AddItem(std::string text, long icon) {
  entries_.push_back({std::move(text), icon});
  Show();
}

void ImageCombo::Clear() {
  entries_.clear();
  // Clearing also resets the selection to -1, meaning none.
  listIndex_ = -1;
  Show();
}

std::string ImageCombo::List(int index) const {
  // An out-of-range index returns an empty string rather than raising; IconOf returns -1 in the
  // same case.
  if (index < 0 || index >= ListCount()) return {};
  return entries_[static_cast<std::size_t>(index)].text;
}

long ImageCombo::IconOf(int index) const {
  if (index < 0 || index >= ListCount()) return -1;
  return entries_[static_cast<std::size_t>(index)].icon;
}

void ImageCombo::ListIndex(int value) {
  // -1, meaning no selection, is allowed. An out-of-range value raises before anything changes.
  if (value < -1 || value >= ListCount())
    runtime::Raise(forms::formerr::kInvalidPropertyValue, "Invalid property value");
  listIndex_ = value;
  Show();
}

// The match is exact and case-sensitive, and the first match wins. With no match the selection is
// left alone and false is returned.
bool ImageCombo::SelectText(std::string_view text) {
  for (int i = 0; i < ListCount(); ++i) {
    if (entries_[static_cast<std::size_t>(i)].text != text) continue;
    ListIndex(i);
    return true;
  }
  return false;
}

void ImageCombo::Redraw(bool value) {
  redraw_ = value;
  if (value && dirty_) {
    dirty_ = false;
    Changed();
  }
}

void ImageCombo::Images(ImageList* list) {
  images_ = list;
  Show();
}

std::string ImageCombo::Describe() const {
  // Example: Text "b" with entries a and b gives "\"b\" of \"a\" | \"b\"". An empty list ends in "
  // of nothing".
  std::string out = "\"" + Text() + "\" of";
  for (int i = 0; i < ListCount(); ++i) out += (i == 0 ? " \"" : " | \"") + List(i) + "\"";
  if (ListCount() == 0) out += " nothing";
  return out;
}

// Only entries, selection and image list are copied. redraw_ and dirty_ stay as they were.
void ImageCombo::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  const auto& from = static_cast<const ImageCombo&>(other);
  entries_ = from.entries_;
  listIndex_ = from.listIndex_;
  images_ = from.images_;
}

}  // namespace platform::controls

namespace platform::forms::user {

void ChooseImageComboEntry(controls::ImageCombo& combo, std::string_view text) {
  for (int i = 0; i < combo.ListCount(); ++i) {
    if (combo.List(i) != text) continue;
    ChooseImageComboEntry(combo, i);
    return;
  }
  runtime::Raise(runtime::err::kInvalidProcedureCall, "No entry '" + std::string(text) + "' in the list");
}

// Focus moves before the dispatch. The selection change and the Click handler then run together
// inside it.
void ChooseImageComboEntry(controls::ImageCombo& combo, int index) {
  RequireReachable(combo);
  if (index < 0 || index >= combo.ListCount()) runtime::Raise(runtime::err::kInvalidProcedureCall);
  FormAccess::Focus(combo.Parent(), &combo);
  combo.Parent().Dispatch([&] {
    combo.ListIndex(index);
    auto handler = combo.Click;
    if (handler) handler();
  });
}

}  // namespace platform::forms::user
