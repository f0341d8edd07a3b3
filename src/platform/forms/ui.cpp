// The user-interface seam: who answers modal forms and the folder picker,
// and the person's typing and clicking on a form.
#include "platform/forms/ui.h"

#include <algorithm>

#include "platform/forms/form.h"
#include "platform/forms/screen.h"
#include "platform/path.h"
#include "runtime/error.h"

namespace platform::forms {

namespace {

constexpr char kSep = platform::kPathSeparator;

// A function-local static holds the current user interface, made on first use as a
// ScriptedUserInterface; SetUserInterface can replace it, even with null, which callers here
// check.
std::shared_ptr<UserInterface>& UiSlot() {
  static std::shared_ptr<UserInterface> ui = std::make_shared<ScriptedUserInterface>();
  return ui;
}

// A person can reach only a form that is loaded, visible and not behind another modal form;
// otherwise RefuseReach throws.
void RequireForm(const Form& form) {
  if (!form.IsLoaded() || !FormAccess::IsVisible(form)) RefuseReach("form '" + form.Name() + "': it is not shown");
  if (!FormAccess::IsTopmostModalOrFree(form)) RefuseReach("form '" + form.Name() + "': another form is shown modally");
}

// Walks from the control through each container; any hidden or disabled one refuses, and the
// message names the control the person tried to reach.
void RequireControl(const Control& control) {
  RequireForm(control.Parent());
  for (const Control* c = &control; c != nullptr; c = c->Container())
    if (!c->Visible() || !c->Enabled())
      RefuseReach("control '" + control.Name() + "' of form '" + control.Parent().Name() +
                  "': it is hidden or disabled");
}

// Checked after each handler runs: a handler may unload the form or remove the control, and after
// that the reference must not be used.
bool IsLive(const Control& control) {
  const Form& form = control.Parent();
  if (!form.IsLoaded()) return false;
  const auto& live = form.LiveControls();
  return std::any_of(live.begin(), live.end(), [&](const auto& c) { return c.get() == &control; });
}

// UTF-8 code points of a text, one at a time.
std::vector<int> CodePoints(std::string_view text) {
  std::vector<int> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // Takes the length from the lead byte: 110xxxxx gives 2, 1110xxxx gives 3, 11110xxx gives 4; a
    // stray continuation byte or bad lead byte is one character of its own value.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    // A sequence cut short by the end of the text is read one byte at a time.
    if (i + static_cast<std::size_t>(len) > text.size()) len = 1;
    // Keeps the payload bits of the lead byte: for "é" (C3 A9) the mask is 0xFF >> 3 = 0x1F, and
    // (0x03 << 6) | 0x29 gives 0xE9.
    int cp = len == 1 ? b : b & (0xFF >> (len + 1));
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<std::size_t>(len);
  }
  return out;
}

// One character typed into a focused text box: the form's preview, the box's
// KeyPress, then the text.
void TypeOne(TextBox& box, int key, bool insert) {
  Form& form = box.Parent();
  if (form.KeyPreview()) FormAccess::KeyPress(form, key);
  // Key is checked for 0 after each step, so a step that sets it to 0 stops the character there.
  if (key == 0 || !IsLive(box)) return;
  if (box.KeyPress) {
    // The handler is copied first, so the call runs on its own copy even if it replaces
    // box.KeyPress.
    auto handler = box.KeyPress;
    FormAccess::Dispatch(box, [&] { handler(key); });
  }
  if (key == 0 || !insert || !IsLive(box)) return;
  // With `insert` false (Return and Escape from PressKey) the handlers still see the key but no
  // text is added.
  FormAccess::PersonTyped(box, key);
}

// The character a key types, 0 for none.
int AsciiOf(int keyCode, int shift) {
  if ((shift & vbAltMask) != 0) return 0;  // an access key, not a character
  // Ctrl with a letter gives its control code, Ctrl+A = 1 up to Ctrl+Z = 26, which
  // TextBox::PersonTyped acts on; Ctrl with any other key gives none.
  if ((shift & vbCtrlMask) != 0) return keyCode >= 'A' && keyCode <= 'Z' ? keyCode - 'A' + 1 : 0;
  if (keyCode == vbKeyBack || keyCode == vbKeyReturn || keyCode == vbKeyEscape || keyCode == vbKeySpace) return keyCode;
  if (keyCode >= '0' && keyCode <= '9') return keyCode;
  // Letters are lower case unless the lowest bit of shift is set: 'Q' gives 'q' otherwise. Keys
  // not matched here give 0, and PressKey treats them as navigation keys.
  if (keyCode >= 'A' && keyCode <= 'Z') return (shift & 1) != 0 ? keyCode : keyCode - 'A' + 'a';
  return 0;
}

// The first live button, in LiveControls order, with Default set (wantDefault) or Cancel set;
// nullptr when there is none.
CommandButton* FindButton(Form& form, bool wantDefault) {
  for (const auto& c : form.LiveControls()) {
    auto* b = dynamic_cast<CommandButton*>(c.get());
    if (b != nullptr && (wantDefault ? b->Default() : b->Cancel())) return b;
  }
  return nullptr;
}

// The same walk as RequireControl, but it answers rather than throws, so an unreachable button
// lets the key fall through.
bool Reachable(const Control& control) {
  for (const Control* c = &control; c != nullptr; c = c->Container())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

// Any mouse movement sets a non-zero Screen cursor back to 0 before a handler runs; a cursor
// already at 0 is not set again.
void ResetCursor() {
  if (Screen().Cursor() != 0) Screen().SetCursor(0);
}

}  // namespace

// ---- the scripted seam ----

void ScriptedUserInterface::Drive(std::string formName, Driver driver) {
  // A standing driver that replaces any earlier one for the form; ModalDriver uses it when no
  // one-shot driver is queued.
  drivers_[std::move(formName)] = std::move(driver);
}

void ScriptedUserInterface::DriveOnce(std::string formName, Driver driver) {
  // One-shot drivers queue up, and each modal showing takes the oldest.
  once_[std::move(formName)].push_back(std::move(driver));
}

void ScriptedUserInterface::StopDriving(const std::string& formName) {
  drivers_.erase(formName);
  once_.erase(formName);
}

void ScriptedUserInterface::AnswerFolder(std::string path) {
  std::string name = path;
  while (name.size() > 1 && name.back() == kSep) name.pop_back();
  if (const std::size_t slash = name.rfind(kSep); slash != std::string::npos && name.size() > 1)
    name.erase(0, slash + 1);
  folderAnswers_.push_back(FolderAnswer{FolderAnswer::Kind::Folder, std::move(path), std::move(name), 0, {}});
}

void ScriptedUserInterface::CancelFolder() { folderAnswers_.push_back(FolderAnswer{}); }

// PickFolder raises this number and description when the answer comes up; a number of 0 is
// returned as a plain answer instead.
void ScriptedUserInterface::FailFolder(long number, std::string description) {
  FolderAnswer answer;
  answer.errorNumber = number;
  answer.errorDescription = std::move(description);
  folderAnswers_.push_back(std::move(answer));
}

void ScriptedUserInterface::Fail(std::string formName, std::string member, long number, std::string description,
                                 int times) {
  // Replaces any fault set before for the same form and member. With times 0 the fault never
  // fires; a positive count falls by one per firing and the entry is erased at zero; a negative
  // count fires every time.
  faults_[{std::move(formName), std::move(member)}] = Fault{number, std::move(description), times};
}

void ScriptedUserInterface::Heal(const std::string& formName, const std::string& member) {
  faults_.erase({formName, member});
}

void ScriptedUserInterface::Enter(const Form& form, std::string_view member) {
  auto it = faults_.find({form.Name(), std::string(member)});
  if (it == faults_.end() || it->second.times == 0) return;
  const Fault fault = it->second;
  // The fault is copied before the entry may be erased, so the raise still has its number and
  // description.
  if (it->second.times > 0 && --it->second.times == 0) faults_.erase(it);
  runtime::Raise(fault.number, fault.description);
}

void ScriptedUserInterface::AnswerVirtualItem(std::string displayName) {
  folderAnswers_.push_back(FolderAnswer{FolderAnswer::Kind::VirtualItem, {}, std::move(displayName), 0, {}});
}

// One-shot drivers come first, in queue order, then the standing driver; an empty Driver when
// there is neither.
UserInterface::Driver ScriptedUserInterface::ModalDriver(const Form& form) {
  auto once = once_.find(form.Name());
  if (once != once_.end() && !once->second.empty()) {
    Driver driver = std::move(once->second.front());
    once->second.pop_front();
    return driver;
  }
  auto it = drivers_.find(form.Name());
  return it != drivers_.end() ? it->second : Driver{};
}

FolderAnswer ScriptedUserInterface::PickFolder(const FolderRequest& request) {
  // Recorded before the answer check, so the request is kept even when no answer is queued and
  // this raises.
  folderRequests_.Add(request);
  if (folderAnswers_.empty())
    runtime::Raise(runtime::err::kInternalError,
                   "no answer queued for the folder picker \"" + request.title.value_or("") + "\"");
  FolderAnswer answer = std::move(folderAnswers_.front());
  // Taken off the queue before any raise, so the next call gets the next answer.
  folderAnswers_.pop_front();
  if (answer.errorNumber != 0) runtime::Raise(answer.errorNumber, answer.errorDescription);
  return answer;
}

std::vector<std::string> ScriptedUserInterface::NoticesOf(std::string_view formName) const {
  std::vector<std::string> out;
  for (const auto& n : notices_.Entries())
    if (n.form == formName) out.push_back(n.action);
  return out;
}

void SetUserInterface(std::shared_ptr<UserInterface> ui) { UiSlot() = std::move(ui); }

UserInterface* CurrentUserInterface() { return UiSlot().get(); }

// Nothing happens when no user interface is installed.
void NotifyChanged(Form& form, Control* control) {
  if (UserInterface* ui = CurrentUserInterface()) ui->Changed(form, control);
}

// ---- printing ----

std::string DescribeForm(Form& form) {
  // A header line, then one line per control: its name, "(index)" only when Index is 0 or more,
  // its type, its description, and any of disabled, hidden and focus.
  std::string out = form.Caption() + "  [" + form.Name();
  if (form.IsShownModally()) out += ", modal";
  if (!FormAccess::IsVisible(form)) out += ", hidden";
  out += "]\n";
  Control* focused = FormAccess::Focused(form);
  for (Control* c : form.Controls()) {
    out += "  " + c->Name();
    if (c->Index() >= 0) out += "(" + std::to_string(c->Index()) + ")";
    out += "  ";
    out += c->TypeName();
    const std::string what = c->Describe();
    if (!what.empty()) out += "  " + what;
    if (!c->Enabled()) out += "  (disabled)";
    if (!c->Visible()) out += "  (hidden)";
    if (c == focused) out += "  (focus)";
    out += "\n";
  }
  return out;
}

// ---- what a person does ----

void RequireReachable(const Control& control) { RequireControl(control); }

void RefuseReach(const std::string& what) {
  // Thrown as a Refusal with kInvalidProcedureCall, so an action a person could not do fails like
  // a bad call.
  throw Refusal(runtime::err::kInvalidProcedureCall, "a person cannot reach " + what);
}

namespace user {

void Click(Control& control) {
  // Reachability is checked before the dispatch, so a refused click runs no handler.
  RequireControl(control);
  Form& form = control.Parent();
  form.Dispatch([&] { FormAccess::UserClick(control); });
}

void Click(Form& form) {
  RequireForm(form);
  FormAccess::Click(form);
}

void Type(TextBox& box, std::string_view text) {
  RequireControl(box);
  Form& form = box.Parent();
  form.Dispatch([&] {
    // Focus moves to the box first, as a person would click into it, then each code point is typed
    // in turn until a handler removes the box.
    box.SetFocus();
    for (int cp : CodePoints(text)) {
      if (!IsLive(box)) return;
      TypeOne(box, cp, true);
    }
  });
}

void Paste(TextBox& box, std::string_view text) {
  RequireControl(box);
  Form& form = box.Parent();
  form.Dispatch([&] {
    box.SetFocus();
    // Replaces the whole text, not the selection, through Text: one Change, no KeyPress handlers
    // and no line-break trimming as Ctrl+V has.
    box.Text(std::string(text));
  });
}

void PressKey(Form& form, int keyCode, int shift) {
  RequireForm(form);
  form.Dispatch([&] {
    Control* focused = FormAccess::Focused(form);
    if (keyCode == vbKeyReturn || keyCode == vbKeyEscape) {
      CommandButton* button = dynamic_cast<CommandButton*>(focused);
      // Return clicks the focused button, or else the Default button; Escape always looks for the
      // Cancel button. With none, or one out of reach, the key goes on as a typed character.
      if (keyCode == vbKeyEscape || button == nullptr) button = FindButton(form, keyCode == vbKeyReturn);
      if (button != nullptr && Reachable(*button)) {
        FormAccess::UserClick(*button);
        return;
      }
    }
    const int ascii = AsciiOf(keyCode, shift);
    if (ascii != 0) {
      if (auto* box = dynamic_cast<TextBox*>(focused)) {
        // Return and Escape reach the KeyPress handlers but insert nothing.
        TypeOne(*box, ascii, ascii != vbKeyReturn && ascii != vbKeyEscape);
      } else if (form.KeyPreview()) {
        int key = ascii;
        FormAccess::KeyPress(form, key);
      }
    } else if (auto* box = dynamic_cast<TextBox*>(focused)) {
      FormAccess::PersonKey(*box, keyCode, shift);
    }
    // A handler may have unloaded the form, and then KeyUp is not raised; a button click returns
    // earlier and raises no KeyUp either.
    if (!form.IsLoaded()) return;
    if (form.KeyPreview() || FormAccess::Focused(form) == nullptr) {
      int code = keyCode, sh = shift;
      FormAccess::KeyUp(form, code, sh);
    }
  });
}

void MouseMove(Control& control, float x, float y, int button, int shift) {
  RequireControl(control);
  ResetCursor();
  auto handler = control.MouseMove;
  // The handler is copied before the dispatch, and without one nothing is dispatched.
  if (handler) FormAccess::Dispatch(control, [&] { handler(button, shift, x, y); });
}

void MouseMove(Form& form, float x, float y, int button, int shift) {
  RequireForm(form);
  ResetCursor();
  FormAccess::MouseMove(form, button, shift, x, y);
}

void MouseDown(Control& control, float x, float y, int button, int shift) {
  RequireControl(control);
  auto handler = control.MouseDown;
  if (handler) FormAccess::Dispatch(control, [&] { handler(button, shift, x, y); });
}

void MouseDown(Form& form, float x, float y, int button, int shift) {
  RequireForm(form);
  FormAccess::MouseDown(form, button, shift, x, y);
}

void MouseUp(Control& control, float x, float y, int button, int shift) {
  RequireControl(control);
  auto handler = control.MouseUp;
  if (handler) FormAccess::Dispatch(control, [&] { handler(button, shift, x, y); });
}

bool Close(Form& form) {
  RequireForm(form);
  // vbFormControlMenu is passed as the reason the form is closing; the answer is that of
  // FormAccess::Close.
  return FormAccess::Close(form, vbFormControlMenu);
}

}  // namespace user

}  // namespace platform::forms
