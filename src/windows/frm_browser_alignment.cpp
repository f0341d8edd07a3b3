// The "Align Thumbnail Window..." dialog: places one control of another
// window by hand, in twips.
#include "windows/frm_browser_alignment.h"

#include <algorithm>

#include "runtime/convert.h"
#include "runtime/handlers.h"

#include "platform/system_guard.h"

namespace lumivane {

namespace forms = platform::forms;

// Lays out four label and box rows, then the buttons, all in twips.
void frmBrowserAlignment::Design() {
  Caption("Align Thumbnail Window...");
  BorderStyle(forms::vbFixedDialog);
  Width(3900);
  Height(2820);

  struct Row {
    forms::Label* label;
    forms::TextBox* box;
    const char* caption;
  };
  const Row rows[] = {{&*lblLeft, &*txtLeft, "Left:"},
                      {&*lblTop, &*txtTop, "Top:"},
                      {&*lblWidth, &*txtWidth, "Width:"},
                      {&*lblHeight, &*txtHeight, "Height:"}};
  // Each row sits 420 twips below the one before, so the boxes start at 150, 570, 990 and 1410;
  // each label sits 45 twips lower than its box.
  float top = 150;
  for (const Row& row : rows) {
    row.label->Caption(row.caption);
    row.label->Move(240, top + 45, 900, 255);
    row.box->Move(1200, top, 1215, 315);
    top += 420;
  }
  cmdApply->Caption("&Apply");
  cmdApply->Move(2580, 150, 1095, 375);
  cmdApply->Default(true);
  cmdApply->Click = [this] { cmdApply_Click(); };
  cmdReset->Caption("&Reset");
  cmdReset->Move(2580, 600, 1095, 375);
  cmdReset->Click = [this] { cmdReset_Click(); };
  cmdClose->Caption("Close");
  cmdClose->Move(2580, 1410, 1095, 375);
  cmdClose->Cancel(true);
  cmdClose->Click = [this] { forms::Unload(*this); };
}

// Gives back the stored pointer only while the owning window still exists and still lists it among
// its live controls, so the raw pointer is never handed out after its window has gone.
forms::Control* frmBrowserAlignment::ControlToAlign() const {
  auto owner = m_objOwner.lock();
  if (!owner || m_objControlToAlign == nullptr) return nullptr;
  const auto& live = owner->LiveControls();
  const bool there =
      std::any_of(live.begin(), live.end(), [&](const auto& c) { return c.get() == m_objControlToAlign; });
  return there ? m_objControlToAlign : nullptr;
}

void frmBrowserAlignment::ControlToAlign(forms::Control* control) {
  m_objControlToAlign = control;
  // The owner is cleared first, so handing in nullptr leaves no stale owner behind.
  m_objOwner.reset();
  if (control == nullptr) return;
  m_objOwner = control->Parent().shared_from_this();
  runtime::ResumeNext rn;
  // Each dimension is recorded in its own step, so one that fails to convert to 16 bits keeps its
  // old value and the others are still recorded.
  rn([&] { OrigHeight(runtime::CInt(static_cast<double>(control->Height()))); });
  rn([&] { OrigLeft(runtime::CInt(static_cast<double>(control->Left()))); });
  rn([&] { OrigTop(runtime::CInt(static_cast<double>(control->Top()))); });
  rn([&] { OrigWidth(runtime::CInt(static_cast<double>(control->Width()))); });
}

void frmBrowserAlignment::ShowOriginal() {
  runtime::ResumeNext rn;
  rn([&] { txtHeight->Text(runtime::CStr(static_cast<long>(OrigHeight()))); });
  rn([&] { txtLeft->Text(runtime::CStr(static_cast<long>(OrigLeft()))); });
  rn([&] { txtTop->Text(runtime::CStr(static_cast<long>(OrigTop()))); });
  rn([&] { txtWidth->Text(runtime::CStr(static_cast<long>(OrigWidth()))); });
}

void frmBrowserAlignment::Form_Load() { ShowOriginal(); }

// Each box is parsed and applied in its own step, in the order left, height, top, width. A
// non-numeric box or a missing target ends only that field's step.
void frmBrowserAlignment::cmdApply_Click() {
  runtime::ResumeNext rn;
  forms::Control* target = ControlToAlign();
  const auto apply = [&](void (forms::Control::*set)(float), forms::TextBox& box) {
    rn([&] {
      const float value = runtime::CSng(runtime::CDbl(box.Text()));
      if (target == nullptr) runtime::Raise(runtime::err::kObjectVariableNotSet);
      (target->*set)(value);
    });
  };
  apply(&forms::Control::Left, *txtLeft);
  apply(&forms::Control::Height, *txtHeight);
  apply(&forms::Control::Top, *txtTop);
  apply(&forms::Control::Width, *txtWidth);
}

// Refills the boxes with the recorded geometry and applies it, so the control returns to where it
// was when it was handed in.
void frmBrowserAlignment::cmdReset_Click() {
  ShowOriginal();
  cmdApply_Click();
}

// Drops the target and its owner so nothing keeps pointing at the control after the dialog closes.
void frmBrowserAlignment::Form_Unload(int&) {
  m_objControlToAlign = nullptr;
  m_objOwner.reset();
}

}  // namespace lumivane
