// The text box: its text, its selection, and what a person's keys do to it.
#include <algorithm>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/ui.h"

namespace platform::forms {

namespace {

// The control codes of Ctrl with a letter that a text box acts on.
constexpr int kSelectAll = 1;  // Ctrl+A
// Each code is the letter's place in the alphabet (C = 3, V = 22, X = 24, Z = 26), which is the
// value AsciiOf in ui.cpp gives for Ctrl with that letter.
constexpr int kCopy = 3;       // Ctrl+C
constexpr int kPaste = 22;     // Ctrl+V
constexpr int kCut = 24;       // Ctrl+X
constexpr int kUndo = 26;      // Ctrl+Z

// Never returns, so a setter can call it as a guard before it touches any state.
[[noreturn]] void InvalidValue() { runtime::Raise(formerr::kInvalidPropertyValue, "Invalid property value"); }

// A UTF-8 continuation byte has the form 10xxxxxx; masking with 0xC0 keeps the top two bits, and
// 0x80 means the byte carries on a character begun earlier.
bool Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Counts characters, not bytes, by counting only the bytes that start a character: "é" (0xC3 0xA9)
// counts as 1. anchor_, caret_ and every Sel position are in these character units.
long Length(const std::string& s) {
  return static_cast<long>(std::count_if(s.begin(), s.end(), [](char c) { return !Continuation(c); }));
}

// The byte where character `chars` starts; the end when there are fewer.
std::size_t Offset(const std::string& s, long chars) {
  // Counts down once per starting byte: for "aéb" (bytes a, C3, A9, b) and chars 2, 'a' makes it
  // 1, C3 makes it 0, A9 is skipped and 'b' returns byte 3.
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (Continuation(s[i])) continue;
    if (chars-- == 0) return i;
  }
  return s.size();
}

// Picks 1 to 4 bytes by range: 0xE9 is below 0x800, so it gives 0xC0|(0xE9>>6) = 0xC3, then
// 0x80|(0xE9&0x3F) = 0xA9.
std::string Utf8(int cp) {
  std::string s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// With no user interface installed the clipboard reads as empty, so Ctrl+V inserts nothing.
std::string Clipboard() {
  UserInterface* ui = CurrentUserInterface();
  return ui != nullptr ? ui->ClipboardText() : std::string();
}

// With no user interface installed the text is dropped.
void Clipboard(std::string text) {
  if (UserInterface* ui = CurrentUserInterface()) ui->ClipboardText(std::move(text));
}

}  // namespace

TextBox::TextBox() {
  ForeColor(vbWindowText);
  BackColor(vbWindowBackground);
}

// Setting the same text does nothing and raises no Change; new text leaves the caret after its
// last character with no selection, and clears undo so that Ctrl+Z cannot reach back past the
// assignment.
void TextBox::Text(std::string value) {
  if (value == props_.text) return;
  props_.text = std::move(value);
  anchor_ = caret_ = Length(props_.text);
  canUndo_ = typing_ = false;
  Changed();
  FormAccess::RaiseChange(*this);
}

std::string TextBox::Describe() const { return "text \"" + props_.text + "\""; }

// The caret goes to the end of the copied text with no selection, so the positions fit that text.
void TextBox::CopyFrom(const Control& other) {
  Designed::CopyFrom(other);
  anchor_ = caret_ = Length(props_.text);
}

// The selection runs between anchor_ and caret_ in either order; a selection made leftwards has
// caret_ < anchor_.
long TextBox::SelStart() const { return std::min(anchor_, caret_); }

// A negative start raises; a start past the end is clamped by Place, and any selection is dropped.
void TextBox::SelStart(long value) {
  if (value < 0) InvalidValue();
  Place(value, value);
  Changed();
}

long TextBox::SelLength() const { return std::max(anchor_, caret_) - SelStart(); }

// Keeps the start and moves the caret to the other end; a length past the text is clamped, so on
// "abc" with SelStart 1, SelLength(10) selects "bc".
void TextBox::SelLength(long value) {
  if (value < 0) InvalidValue();
  const long start = SelStart();
  Place(start, start + value);
  Changed();
}

// Turns character positions into byte offsets, so a multi-byte character is never split.
std::string TextBox::SelText() const {
  const std::size_t from = Offset(props_.text, SelStart());
  return props_.text.substr(from, Offset(props_.text, SelStart() + SelLength()) - from);
}

// An assignment is an undo step of its own and never joins a run of typing.
void TextBox::SelText(std::string value) { Replace(value, false); }

// Both ends are clamped to 0..Length; each placement ends a typing run, so the next character
// typed starts a new undo step.
void TextBox::Place(long anchor, long caret) {
  const long end = Length(props_.text);
  anchor_ = std::clamp(anchor, 0L, end);
  caret_ = std::clamp(caret, 0L, end);
  typing_ = false;
}

// Calls Changed on every application, since the selection may have moved, but raises Change only
// when the text itself differs.
void TextBox::Apply(State next) {
  const bool changed = next.text != props_.text;
  props_.text = std::move(next.text);
  anchor_ = next.anchor;
  caret_ = next.caret;
  Changed();
  if (changed) FormAccess::RaiseChange(*this);
}

// Removes the selection and inserts `with` at its start; with nothing to remove and nothing to
// insert it returns early, leaving undo untouched.
void TextBox::Replace(const std::string& with, bool typing) {
  const long start = SelStart(), end = start + SelLength();
  if (with.empty() && start == end) return;
  // Like the desktop's text boxes, one step of undo: a run of typing counts
  // as one, and undoing twice brings the undone text back.
  if (!typing || !typing_) {
    undo_ = State{props_.text, anchor_, caret_};
    canUndo_ = true;
  }
  // `at` is in characters: replacing "bc" in "abcd" (start 1) with "xé" gives "axéd" and a caret
  // at 3.
  const long at = start + Length(with);
  State next{props_.text.substr(0, Offset(props_.text, start)) + with + props_.text.substr(Offset(props_.text, end)),
             at, at};
  Apply(std::move(next));
  // Set after Apply, so the next typed character joins this run and the saved state stays the one
  // from before the run began.
  typing_ = typing;
}

void TextBox::PersonTyped(int key) {
  switch (key) {
    case kSelectAll:
      Place(0, Length(props_.text));
      Changed();
      return;
    case kCopy:
      if (SelLength() > 0) Clipboard(SelText());
      return;
    case kCut:
      if (SelLength() == 0) return;
      Clipboard(SelText());
      // Cut is an undo step of its own.
      Replace({}, false);
      return;
    case kPaste: {
      // One line: a pasted line break would end up inside the path.
      std::string pasted = Clipboard();
      if (const std::size_t end = pasted.find_first_of("\r\n"); end != std::string::npos) pasted.erase(end);
      Replace(pasted, false);
      return;
    }
    case kUndo: {
      if (!canUndo_) return;
      // Swaps the current and saved states, so a second Ctrl+Z brings the undone text back;
      // canUndo_ stays true.
      State back = undo_;
      undo_ = State{props_.text, anchor_, caret_};
      Apply(std::move(back));
      typing_ = false;
      return;
    }
    case vbKeyBack:
      if (SelLength() == 0) {
        if (caret_ == 0) return;
        // Place clears typing_; saving and restoring it keeps a backspace after typing in the same
        // undo step.
        const bool run = typing_;
        // Selects the character before the caret, so that Replace deletes it.
        Place(caret_ - 1, caret_);
        typing_ = run;
      }
      Replace({}, true);
      return;
    default:
      // Other control codes type nothing.
      if (key < vbKeySpace || key == 127) return;
      Replace(Utf8(key), true);
  }
}

// Answers false for any key it does not handle. Left and Right without Shift collapse a selection
// to its edge; with Shift they move only the caret, keeping the anchor.
bool TextBox::PersonKey(int keyCode, int shift) {
  const bool extend = (shift & vbShiftMask) != 0;
  const bool selected = anchor_ != caret_;
  long to = caret_;
  switch (keyCode) {
    case vbKeyHome: to = 0; break;
    case vbKeyEnd: to = Length(props_.text); break;
    // With anchor 1 and caret 4, Left gives 1 without Shift and caret 3 with Shift.
    case vbKeyLeft: to = selected && !extend ? SelStart() : caret_ - 1; break;
    case vbKeyRight: to = selected && !extend ? SelStart() + SelLength() : caret_ + 1; break;
    case vbKeyDelete:
      // With no selection, selects the character after the caret; at the end the clamp leaves an
      // empty selection, and Replace does nothing.
      if (!selected) Place(caret_, caret_ + 1);
      Replace({}, false);
      return true;
    default: return false;
  }
  Place(extend ? anchor_ : to, to);
  Changed();
  return true;
}

// A selection equal to the current one is ignored, so Changed is not called for it; other values
// are clamped by Place.
void TextBox::PersonSelect(long anchor, long caret) {
  if (anchor == anchor_ && caret == caret_) return;
  Place(anchor, caret);
  Changed();
}

}  // namespace platform::forms
