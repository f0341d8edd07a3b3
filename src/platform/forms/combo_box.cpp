// The drop-down list combo box of the forms runtime: its texts, the chosen
// index and the Click a person's choice raises.
#include "platform/forms/combo_box.h"

#include "platform/forms/form.h"
#include "platform/forms/ui.h"
#include "runtime/error.h"

namespace platform::forms {

ComboBox::ComboBox() {
  ForeColor(vbWindowText);
  BackColor(vbWindowBackground);
}

void ComboBox::AddItem(std::string item, int index) {
  // An index of -1 appends, and any index from 0 to ListCount inserts before that entry, so
  // ListCount itself also lands at the end. With three entries, 3 is accepted and 4 raises before
  // the list is touched.
  if (index < -1 || index > ListCount()) runtime::Raise(runtime::err::kInvalidProcedureCall);
  if (index == -1) {
    props_.list.push_back(std::move(item));
  } else {
    // A listIndex of -1 stays -1 here, because -1 >= index is false for any index this branch
    // takes.
    props_.list.insert(props_.list.begin() + index, std::move(item));
    // The chosen entry stays chosen when one is put before it.
    if (props_.listIndex >= index) ++props_.listIndex;
  }
  Changed();
}

void ComboBox::Clear() {
  props_.list.clear();
  // With nothing chosen, Text falls back to List(-1), which is "".
  props_.listIndex = -1;
  Changed();
}

std::string ComboBox::List(int index) const {
  // Every index outside the list, -1 included, gives "" rather than raising; Text depends on this
  // when nothing is chosen.
  return index >= 0 && index < ListCount() ? props_.list[static_cast<std::size_t>(index)] : std::string();
}

void ComboBox::ListIndex(int value) {
  // Setting the index from code only stores and redraws; Click comes only from user::Choose.
  if (value < -1 || value >= ListCount()) runtime::Raise(formerr::kInvalidPropertyValue, "Invalid property value");
  props_.listIndex = value;
  Changed();
}

std::string ComboBox::Describe() const {
  std::string out = "\"" + Text() + "\" of";
  // Three entries give "\"b\" of \"a\" | \"b\" | \"c\"" when the second is chosen.
  for (std::size_t i = 0; i < props_.list.size(); ++i) out += (i == 0 ? " \"" : " | \"") + props_.list[i] + "\"";
  return out;
}

namespace user {

void Choose(ComboBox& combo, int index) {
  RequireReachable(combo);
  // The index is checked before anything is dispatched, so a bad index changes neither the focus
  // nor the choice.
  if (index < 0 || index >= combo.ListCount())
    runtime::Raise(runtime::err::kInvalidProcedureCall,
                   "the list of '" + combo.Name() + "' has no entry " + std::to_string(index));
  // Focus, choice and Click run in one Dispatch, in that order. Choosing the entry already chosen
  // still raises Click, since ListIndex stores unconditionally.
  combo.Parent().Dispatch([&] {
    FormAccess::Focus(combo.Parent(), &combo);
    combo.ListIndex(index);
    combo.RaiseClick();
  });
}

void Choose(ComboBox& combo, std::string_view text) {
  for (int i = 0; i < combo.ListCount(); ++i) {
    // The match is exact and case-sensitive; with duplicate texts, the first one wins.
    if (combo.List(i) == text) {
      Choose(combo, i);
      return;
    }
  }
  // The same reachability check the index overload makes comes first, so a combo that fails it
  // reports that and not the missing entry.
  RequireReachable(combo);
  runtime::Raise(runtime::err::kInvalidProcedureCall,
                 "the list of '" + combo.Name() + "' has no entry \"" + std::string(text) + "\"");
}

}  // namespace user

}  // namespace platform::forms
