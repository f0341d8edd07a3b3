// The Screen object: the mouse pointer, twips per pixel, the screen's size
// and the cursor of the moment.
#include "platform/forms/screen.h"

#include <span>

#include "platform/forms/form.h"
#include "runtime/error.h"

namespace platform::forms {

void ScreenObject::MousePointer(int value) {
  if ((value < 0 || value > vbSizeAll) && value != vbCustom) runtime::Raise(380, "Invalid property value");
  mousePointer_ = value;
  mousePointerLog_.Add(value);
  if (onMousePointer_) onMousePointer_(value);
}

void ScreenObject::Configure(float twipsPerPixelX, float twipsPerPixelY, int widthPixels, int heightPixels) {
  if (twipsPerPixelX <= 0 || twipsPerPixelY <= 0 || widthPixels <= 0 || heightPixels <= 0)
    runtime::Raise(runtime::err::kInvalidProcedureCall);
  twipsPerPixelX_ = twipsPerPixelX;
  twipsPerPixelY_ = twipsPerPixelY;
  widthPixels_ = widthPixels;
  heightPixels_ = heightPixels;
}

FrameKind FrameKindOf(int borderStyle) {
  switch (borderStyle) {
    case vbSizable: return FrameKind::Sizable;
    case vbFixedToolWindow: return FrameKind::FixedTool;
    case vbSizableToolWindow: return FrameKind::SizableTool;
    default: return FrameKind::Fixed;
  }
}

FrameMargins ScreenObject::FrameOf(int borderStyle) const {
  if (borderStyle == vbBSNone) return {};
  const FrameKind kind = FrameKindOf(borderStyle);
  const bool tool = kind == FrameKind::FixedTool || kind == FrameKind::SizableTool;
  const bool sizable = kind == FrameKind::Sizable || kind == FrameKind::SizableTool;
  // A kind not drawn yet takes the other size's frame of its title bar; a
  // window manager that decorates tool windows as it does the others may
  // never show one, so a tool window then takes a titled window's frame.
  const FrameKind sizableKind = tool ? FrameKind::SizableTool : FrameKind::Sizable;
  const FrameKind fixedKind = tool ? FrameKind::FixedTool : FrameKind::Fixed;
  const FrameKind nearest[] = {kind, sizable ? fixedKind : sizableKind, sizable ? FrameKind::Sizable : FrameKind::Fixed,
                               sizable ? FrameKind::Fixed : FrameKind::Sizable};
  for (const FrameKind near : std::span(nearest, tool ? 4 : 2))
    if (const auto& seen = seen_[static_cast<int>(near)]) return *seen;
  const int border = sizable ? 4 : 3;
  const int title = tool ? 15 : 19;
  return {border, border + title, border, border};
}

bool ScreenObject::LearnFrame(FrameKind kind, const FrameMargins& margins) {
  auto& seen = seen_[static_cast<int>(kind)];
  if (seen) return false;
  seen = margins;
  return true;
}

long ScreenObject::SetCursor(long handle) {
  const long previous = cursor_;
  cursor_ = handle;
  cursorLog_.Add(handle);
  return previous;
}

void ScreenObject::Reset() {
  auto callback = std::move(onMousePointer_);
  *this = ScreenObject{};
  onMousePointer_ = std::move(callback);
}

ScreenObject& Screen() {
  static ScreenObject screen;
  return screen;
}

}  // namespace platform::forms
