// The command bar control: buttons kept once per control array and shown by
// toolbars along a form's edge.
#include "platform/controls/command_bar.h"

#include <algorithm>
#include <map>

#include "platform/forms/form.h"
#include "platform/forms/ui.h"
#include "runtime/error.h"
#include "runtime/text.h"

namespace platform::controls {

namespace command_bar_detail {

// What every element of one control array shares: the buttons, the
// toolbars, the elements themselves and which of them shows a drop-down.
struct Shared {
  // These lists are owned here, once for the whole control array. Buttons reach this object only
  // through weak pointers, so no ownership cycle forms.
  std::unique_ptr<CommandBarButtons> buttons;
  std::unique_ptr<CommandBarToolbars> bars;
  // These are raw pointers. Each element removes itself through Leave in its destructor and in
  // CopyFrom.
  std::vector<CommandBar*> elements;
  std::map<const CommandBarToolbar*, CommandBar*> dropDowns;

  // The lists are built after the shared object exists because each takes the shared_ptr, from
  // which buttons later get their weak pointer.
  static std::shared_ptr<Shared> Make() {
    auto shared = std::make_shared<Shared>();
    shared->buttons = std::make_unique<CommandBarButtons>(shared, true);
    shared->bars = std::make_unique<CommandBarToolbars>(shared);
    return shared;
  }
  // Every element repaints, so a change to any shared button shows on all elements of the array.
  void Touch() const {
    for (CommandBar* element : elements) element->PartChanged();
  }
  // The element's drop-down entries are dropped too, so DropDownOf never hands back a pointer to
  // an element that has left.
  void Leave(CommandBar* element) {
    elements.erase(std::remove(elements.begin(), elements.end(), element), elements.end());
    for (auto it = dropDowns.begin(); it != dropDowns.end();) it = it->second == element ? dropDowns.erase(it) : ++it;
  }
};

}  // namespace command_bar_detail

namespace {

constexpr long kElementNotFound = 35601;
constexpr long kKeyNotUnique = 35602;

// Both sides are lower-cased, so "Save" and "SAVE" count as the same key in Add and the lookups.
bool SameKey(std::string_view a, std::string_view b) { return runtime::LCase(a) == runtime::LCase(b); }

[[noreturn]] void InvalidValue() { runtime::Raise(forms::formerr::kInvalidPropertyValue, "Invalid property value"); }

}  // namespace

// An empty name marks an unknown style, and Style rejects a value on exactly that test.
std::string_view CommandBarStyleName(long style) {
  switch (style) {
    case cbsOfficeXP: return "Office XP";
    case cbsOffice2003: return "Office 2003";
    case cbsMoney: return "Money";
    case cbsSystem: return "System";
    default: return "";
  }
}

// ---- buttons ----

CommandBarButton::CommandBarButton(std::weak_ptr<command_bar_detail::Shared> shared, std::string key, long icon,
                                   std::string caption, long style, std::string toolTip, long shortcutKey,
                                   long shortcutShift)
    : shared_(std::move(shared)),
      key_(std::move(key)),
      icon_(icon),
      caption_(std::move(caption)),
      style_(style),
      toolTip_(std::move(toolTip)),
      shortcutKey_(shortcutKey),
      shortcutShift_(shortcutShift) {}

// Once the control array is gone, the lock fails. Setters then still store their value but notify
// no element.
void CommandBarButton::Touch() const {
  if (auto shared = shared_.lock()) shared->Touch();
}

void CommandBarButton::Caption(std::string value) {
  caption_ = std::move(value);
  Touch();
}

void CommandBarButton::IconIndex(long value) {
  icon_ = value;
  Touch();
}

void CommandBarButton::ToolTipText(std::string value) {
  toolTip_ = std::move(value);
  Touch();
}

void CommandBarButton::Checked(bool value) {
  checked_ = value;
  Touch();
}

void CommandBarButton::ShowCaptionInToolbar(bool value) {
  showCaption_ = value;
  Touch();
}

void CommandBarButton::ShowDropDownInToolbar(bool value) {
  showDropDown_ = value;
  Touch();
}

void CommandBarButton::PanelControl(forms::Control* control) {
  panelControl_ = control;
  Touch();
}

void CommandBarButton::PanelWidth(long value) {
  // The raise comes before the store, so a rejected width leaves the old one in place.
  if (value < 0) InvalidValue();
  panelWidth_ = value;
  Touch();
}

// The toolbar set here is the button's drop-down menu. DropDownOf, Describe and
// OpenCommandBarDropDown read it.
void CommandBarButton::Bar(const std::shared_ptr<CommandBarToolbar>& bar) {
  bar_ = bar;
  Touch();
}

// ---- lists ----

std::shared_ptr<CommandBarButton> CommandBarButtons::Find(std::string_view key) const {
  for (const auto& b : items_)
    if (SameKey(b->Key(), key)) return b;
  return nullptr;
}

// This overload is only for the owning list. Its checks run in order (owner, duplicate key,
// style), so a duplicate key is reported even when the style is also bad.
std::shared_ptr<CommandBarButton> CommandBarButtons::Add(std::string key, long icon, std::string caption, long style,
                                                         std::string toolTip, long shortcutKey, long shortcutShift) {
  if (!owner_) runtime::Raise(runtime::err::kInvalidProcedureCall);
  if (Find(key)) runtime::Raise(kKeyNotUnique, "Key is not unique in collection");
  if (style != cbbNormal && style != cbbSeparator && style != cbbPanel && style != cbbTaskPane && style != cbbCheck)
    InvalidValue();
  auto button = std::make_shared<CommandBarButton>(shared_, std::move(key), icon, std::move(caption), style,
                                                   std::move(toolTip), shortcutKey, shortcutShift);
  items_.push_back(button);
  if (auto shared = shared_.lock()) shared->Touch();
  return button;
}

// This overload takes an existing button and is refused on the owning list. A null button raises
// kObjectVariableNotSet, and a duplicate key raises kKeyNotUnique.
void CommandBarButtons::Add(const std::shared_ptr<CommandBarButton>& button) {
  if (owner_) runtime::Raise(runtime::err::kInvalidProcedureCall);
  if (!button) runtime::Raise(runtime::err::kObjectVariableNotSet);
  if (Find(button->Key())) runtime::Raise(kKeyNotUnique, "Key is not unique in collection");
  items_.push_back(button);
  if (auto shared = shared_.lock()) shared->Touch();
}

std::shared_ptr<CommandBarButton> CommandBarButtons::Item(std::string_view key) const {
  auto found = Find(key);
  if (!found) runtime::Raise(kElementNotFound, "Element not found");
  return found;
}

std::shared_ptr<CommandBarButton> CommandBarButtons::Item(long index) const {
  // Indexes are 1-based: Item(1) is the first button, and both 0 and Count()+1 raise element not
  // found.
  if (index < 1 || index > Count()) runtime::Raise(kElementNotFound, "Element not found");
  return items_[static_cast<std::size_t>(index - 1)];
}

// Unlike button Add, adding a toolbar runs no style check and does not Touch the elements.
std::shared_ptr<CommandBarToolbar> CommandBarToolbars::Add(std::string key, std::string title) {
  for (const auto& b : items_)
    if (SameKey(b->Key(), key)) runtime::Raise(kKeyNotUnique, "Key is not unique in collection");
  auto bar = std::make_shared<CommandBarToolbar>(shared_, std::move(key), std::move(title));
  items_.push_back(bar);
  return bar;
}

std::shared_ptr<CommandBarToolbar> CommandBarToolbars::Item(std::string_view key) const {
  for (const auto& b : items_)
    if (SameKey(b->Key(), key)) return b;
  runtime::Raise(kElementNotFound, "Element not found");
}

// ---- the control ----

CommandBar::CommandBar() : shared_(command_bar_detail::Shared::Make()) { shared_->elements.push_back(this); }

// Leaving keeps the shared element list and drop-down map free of this pointer once it is
// destroyed.
CommandBar::~CommandBar() { shared_->Leave(this); }

CommandBarButtons& CommandBar::Buttons() { return *shared_->buttons; }
CommandBarToolbars& CommandBar::Bars() { return *shared_->bars; }

void CommandBar::Style(long value) {
  // Only the four styles that CommandBarStyleName names are accepted.
  if (CommandBarStyleName(value).empty()) InvalidValue();
  style_ = value;
  Changed();
}

// Panel controls of the new toolbar's buttons are moved into this element before the repaint.
void CommandBar::Toolbar(const std::shared_ptr<CommandBarToolbar>& bar) {
  toolbar_ = bar;
  HostPanels();
  Changed();
}

void CommandBar::Images(ImageList* list) {
  images_ = list;
  Changed();
}

void CommandBar::Align(long value) {
  // Only 0 to 4 are accepted.
  if (value < 0 || value > 4) InvalidValue();
  align_ = value;
  Changed();
}

// The lookup is keyed by the button's menu toolbar, so two buttons with the same menu toolbar
// share one drop-down element.
CommandBar* CommandBar::DropDownOf(const CommandBarButton& button) const {
  auto bar = button.Bar();
  if (!bar) return nullptr;
  auto it = shared_->dropDowns.find(bar.get());
  return it == shared_->dropDowns.end() ? nullptr : it->second;
}

// The element to show the menu must share this element's buttons and toolbars.
void CommandBar::ShowAsDropDown(const CommandBar& opener, const std::shared_ptr<CommandBarToolbar>& menu) {
  // Only an element of the same array shows the array's buttons.
  if (opener.shared_ != shared_) runtime::Raise(runtime::err::kInvalidProcedureCall, "Not an element of the bar");
  // Registering this element replaces any earlier element for that menu. Toolbar then shows the
  // menu and hosts its panels.
  shared_->dropDowns[menu.get()] = this;
  Toolbar(menu);
}

void CommandBar::PartChanged() {
  HostPanels();
  Changed();
}

void CommandBar::HostPanels() {
  if (!toolbar_) return;
  for (const auto& b : toolbar_->Buttons()) {
    forms::Control* hosted = b->PanelControl();
    // A panel control is moved only when it belongs to the same form and is not already here.
    if (hosted == nullptr || hosted->Container() == this || &hosted->Parent() != &Parent()) continue;
    hosted->Container(this);
  }
}

// The copy joins the source's control array and shares its buttons and toolbars. toolbar_ is not
// copied, so the copy shows nothing until a toolbar is set.
void CommandBar::CopyFrom(const Control& other) {
  Control::CopyFrom(other);
  const auto& from = static_cast<const CommandBar&>(other);
  // Leaving first takes this element out of its old array, which is freed if nothing else holds
  // it.
  shared_->Leave(this);
  shared_ = from.shared_;
  shared_->elements.push_back(this);
  style_ = from.style_;
  images_ = from.images_;
  align_ = from.align_;
}

// Example: with style System, a toolbar of an "Open" button whose drop-down menu holds a checked
// "Recent", then a separator, then a panel hosting control "txt", this gives "System: [Open v] {*
// Recent} | (txt)".
std::string CommandBar::Describe() const {
  std::string out(CommandBarStyleName(style_));
  if (!toolbar_) return out + ": no toolbar";
  out += ":";
  const auto entry = [](const CommandBarButton& b) {
    std::string text = b.Caption();
    if (b.Checked()) text = "* " + text;
    return text;
  };
  for (const auto& b : toolbar_->Buttons()) {
    switch (b->Style()) {
      case cbbSeparator: out += " |"; break;
      case cbbPanel:
        out += " (" + (b->PanelControl() != nullptr ? b->PanelControl()->Name() : std::string()) + ")";
        break;
      default: {
        out += " [" + b->Caption() + (b->ShowDropDownInToolbar() && b->Bar() ? " v" : "") + "]";
        if (auto menu = b->Bar(); menu && b->ShowDropDownInToolbar()) {
          out += " {";
          bool first = true;
          for (const auto& e : menu->Buttons()) {
            out += (first ? "" : ", ") + entry(*e);
            first = false;
          }
          out += "}";
        }
      }
    }
  }
  return out;
}

}  // namespace platform::controls

namespace platform::forms::user {

namespace {

using controls::CommandBar;
using controls::CommandBarButton;

// Only the element's current toolbar is searched, not the array's full button list. The key is
// matched case-insensitively, and an element with no toolbar raises as well.
std::shared_ptr<CommandBarButton> OnBar(const CommandBar& bar, std::string_view key) {
  auto toolbar = bar.Toolbar();
  if (toolbar)
    for (const auto& b : toolbar->Buttons())
      if (runtime::LCase(b->Key()) == runtime::LCase(key)) return b;
  runtime::Raise(runtime::err::kInvalidProcedureCall, "No button '" + std::string(key) + "' on the bar");
}

void Raise(CommandBar& element, const std::shared_ptr<CommandBarButton>& button) {
  // The handler is copied before dispatch, so the call still runs if ButtonClick is reassigned
  // meanwhile.
  auto handler = element.ButtonClick;
  if (handler) element.Parent().Dispatch([&] { handler(button); });
}

}  // namespace

// Separators and panels cannot be clicked, and clicking one raises.
void ClickCommandBarButton(CommandBar& bar, std::string_view key) {
  RequireReachable(bar);
  auto button = OnBar(bar, key);
  if (button->Style() == controls::cbbSeparator || button->Style() == controls::cbbPanel)
    runtime::Raise(runtime::err::kInvalidProcedureCall, "'" + std::string(key) + "' is not a button");
  Raise(bar, button);
}

// The button needs a menu toolbar and ShowDropDownInToolbar set.
CommandBar& OpenCommandBarDropDown(CommandBar& bar, std::string_view buttonKey) {
  RequireReachable(bar);
  auto button = OnBar(bar, buttonKey);
  auto menu = button->Bar();
  if (!menu || !button->ShowDropDownInToolbar())
    runtime::Raise(runtime::err::kInvalidProcedureCall, "'" + std::string(buttonKey) + "' has no drop-down");
  // An element already showing this menu is reused, so no second instance is requested.
  if (CommandBar* shown = bar.DropDownOf(*button)) return *shown;
  CommandBar* instance = nullptr;
  // The NewBarInstance handler must supply the element. ShowAsDropDown then requires it to be an
  // element of the same array, for example one made through CopyFrom.
  auto handler = bar.NewBarInstance;
  if (handler) bar.Parent().Dispatch([&] { handler(instance); });
  // No handler, a null instance, or an instance on another form all raise.
  if (instance == nullptr || &instance->Parent() != &bar.Parent())
    runtime::Raise(runtime::err::kInvalidProcedureCall, "The drop-down could not open");
  instance->ShowAsDropDown(bar, menu);
  return *instance;
}

// The entry is looked up on the drop-down element, whose toolbar is the menu, and a separator or
// panel there raises.
void ChooseCommandBarEntry(CommandBar& bar, std::string_view buttonKey, std::string_view entryKey) {
  CommandBar& shown = OpenCommandBarDropDown(bar, buttonKey);
  auto entry = OnBar(shown, entryKey);
  if (entry->Style() == controls::cbbSeparator || entry->Style() == controls::cbbPanel)
    runtime::Raise(runtime::err::kInvalidProcedureCall, "'" + std::string(entryKey) + "' is not an entry");
  Raise(shown, entry);
}

}  // namespace platform::forms::user
