// The add-in's settings object: every option loaded from the registry with a
// default, and written back as a whole by Update.
#include "settings/reg_settings.h"

#include <cstdint>
#include <limits>

#include "platform/registry/registry.h"
#include "runtime/convert.h"
#include "runtime/error.h"
#include "runtime/handlers.h"
#include "settings/app.h"
#include "settings/helpers.h"
#include "settings/reg_routines.h"

#include "platform/system_guard.h"

namespace lumivane {

// Both globals are defined here so that ResetAddInGlobals can clear them together. The settings
// destructor clears g_objRegRoutines only while it still holds the registry object that this
// settings object made.
std::shared_ptr<RegSettings> g_objSettings;
std::shared_ptr<RegRoutines> g_objRegRoutines;

// The order matters. Releasing the settings first lets its destructor drop the registry object it
// owns. The reset on the next line then catches a registry object that nothing else dropped, for
// example one left after a settings object was replaced.
void ResetAddInGlobals() {
  g_objSettings.reset();
  g_objRegRoutines.reset();
  modPictureAttachments::g_blnExplBarPositionUnset = false;
  modPictureAttachments::g_blnInspBarPositionUnset = false;
}

namespace {

namespace reg = platform::registry;

// These two constants must name the same key. Load creates kBelowSoftware with KeyRoot set to
// "Software", then lists kSettingsPath. If only one of them is changed, the new key is never the
// one read back.
constexpr const char* kSettingsPath = "Software\\Quenstor\\Lumivane\\Settings";
constexpr const char* kBelowSoftware = "Quenstor\\Lumivane\\Settings";

// A Long option as the registry holds it: four bytes, so a value that does
// not fit is refused here (error 6) rather than cut down silently.
runtime::Variant Dword(long value) {
  // Where long is wider than 32 bits, 2147483648 fails this test and raises kOverflow inside the
  // caller's wrapped step, so that option is not written. Where long is 32 bits, the test can
  // never fire.
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    runtime::Raise(runtime::err::kOverflow);
  }
  return runtime::Variant(static_cast<std::int32_t>(value));
}

// This raises when there is no registry object, for example when creation failed in Load's first
// step or after ResetAddInGlobals. Inside Load each call sits in its own rn step, so the raise
// skips only that step.
RegRoutines& Shared() {
  if (!g_objRegRoutines) runtime::Raise(runtime::err::kObjectVariableNotSet);
  return *g_objRegRoutines;
}

// Only the empty string falls back to the standard caption. A caption of one blank is kept as
// stored. For example, "" with "Settings..." gives "Settings...".
std::string Caption(const std::string& stored, const char* standard) { return stored.empty() ? standard : stored; }

}  // namespace

// Every step of Load runs in a wrapped step, including the final Update, so a failure leaves
// defaults rather than ending construction.
RegSettings::RegSettings() { Load(); }

// If a later object replaced the global, this object's weak pointer has either expired, so lock
// gives null, or points elsewhere. The comparison then fails, and the successor's object stays.
RegSettings::~RegSettings() {
  // A settings object that replaced this one has made a registry object of
  // its own; that one must outlive us.
  if (g_objRegRoutines && g_objRegRoutines == ownRegRoutines_.lock()) g_objRegRoutines.reset();
}

// The fallback is stored first, so any failure keeps it. A failure can be a name missing from
// values_, an element 1 that is absent, or data that CLng cannot convert. The result is false on
// such a failure, which Load uses to detect a missing row. Element 1 is the data; element 0 is the
// name.
bool RegSettings::LoadLong(const char* name, long& field, long fallback) {
  field = fallback;
  runtime::ResumeNext rn;
  return rn([&] { field = runtime::CLng(values_.Item(name).at(1)); });
}

// This works like LoadLong, but with no result. A failed lookup or CStr leaves the fallback.
void RegSettings::LoadString(const char* name, std::string& field, std::string fallback) {
  field = std::move(fallback);
  runtime::ResumeNext rn;
  rn([&] { field = runtime::CStr(values_.Item(name).at(1)); });
}

// A failed lookup or CBool conversion leaves the fallback.
void RegSettings::LoadBoolean(const char* name, bool& field, bool fallback) {
  field = fallback;
  runtime::ResumeNext rn;
  rn([&] { field = runtime::CBool(values_.Item(name).at(1)); });
}

void RegSettings::Load() {
  // One ResumeNext serves every step. Each rn call absorbs its own error, and the next step still
  // runs.
  runtime::ResumeNext rn;
  rn([&] {
    // This replaces any earlier global. The weak pointer lets the destructor tell this object
    // apart from a successor's.
    g_objRegRoutines = std::make_shared<RegRoutines>();
    ownRegRoutines_ = g_objRegRoutines;
  });
  rn([&] {
    // EnumRegistryValues takes its root and path as arguments. CreateKey and SetRegistryValue
    // instead work from hKey and KeyRoot, which these lines set.
    Shared().hKey(reg::HKEY_CURRENT_USER);
    Shared().KeyRoot(kSettingsPath);
  });
  rn([&] { values_ = Shared().EnumRegistryValues(reg::HKEY_CURRENT_USER, kSettingsPath); });
  // A count of 0 covers both a missing key and a key with no values. CreateKey on an existing key
  // still reports success, so this branch does no harm.
  if (values_.Count() == 0) {
    // Missing or empty: create it below "Software", every missing level at once.
    rn([&] { Shared().KeyRoot("Software"); });
    rn([&] { Shared().CreateKey(runtime::Variant(kBelowSoftware)); });
    // KeyRoot must name the settings key again before any write. Update's SetRegistryValue calls
    // never create the key and never reset KeyRoot.
    rn([&] { Shared().KeyRoot(kSettingsPath); });
    // On a freshly created key this list is still empty, so every Load call below takes its
    // fallback.
    rn([&] { values_ = Shared().EnumRegistryValues(reg::HKEY_CURRENT_USER, kSettingsPath); });
  }
  rn([&] { Shared().hKey(reg::HKEY_CURRENT_USER); });

  // Each option is judged by itself: one unreadable value never costs another its own.
  LoadString("DefaultViewer", defaultViewer_, "");
  // A stored 0 or -3 becomes 5, and a missing value gives 5 through the fallback.
  LoadLong("SlideShowInterval", slideShowInterval_, 5);
  // A delay of 0 or less would keep the slideshow from advancing and the
  // automatic preview from appearing: it reads as the default.
  if (slideShowInterval_ <= 0) slideShowInterval_ = 5;
  LoadLong("AutoDisplayOptions", autoDisplayOptions_, 2);
  // Only 3 is remapped; any other stored value, even out of range, is kept.
  if (autoDisplayOptions_ == 3) autoDisplayOptions_ = 2;  // a retired choice; its place went to Wizard
  LoadLong("AutoDisplayInterval", autoDisplayInterval_, 1000);
  // As with the slideshow, a stored 0 or less becomes 1000.
  if (autoDisplayInterval_ <= 0) autoDisplayInterval_ = 1000;
  LoadLong("AutoDisplayCriteria", autoDisplayCriteria_, 1);
  LoadLong("ShowTaskPaneInFullWizard", showTaskPaneInFullWizard_, 1);
  LoadLong("ShowTaskPaneInHorizontalWizard", showTaskPaneInHorizontalWizard_, 1);
  LoadLong("ShowTaskPaneInVerticalWizard", showTaskPaneInVerticalWizard_, 0);
  LoadLong("ToolbarStyle", toolbarStyle_, 2);
  LoadLong("EnableAttPreviews", enableAttPreviews_, 0);
  // Read, never written: only a person editing the registry turns it on.
  LoadBoolean("DebugMode", debugMode_, false);
  LoadString("PictureDumpDirectory", pictureDumpDirectory_, "");
  LoadLong("AutoDisplayOrientationOptions", autoDisplayOrientationOptions_, 0);
  LoadLong("HideSlideShowText", hideSlideShowText_, 0);
  LoadLong("ExplBarHide", explBarHide_, 0);
  LoadLong("WizardFormImageControlLastViewedState", wizardFormImageControlLastViewedState_, 0);
  LoadLong("BatchSaveLastFileOption", batchSaveLastFileOption_, 0);
  LoadLong("BatchSaveLastExportOption", batchSaveLastExportOption_, 0);
  LoadString("BatchSaveFileExtensions", batchSaveFileExtensions_, "");
  LoadLong("DoNotPromptBeforeQuickSave", doNotPromptBeforeQuickSave_, 0);
  LoadString("AppendSubjectToAttachmentFileNameAndUseThisAsTheFollowingCharacter", appendSubjectCharacter_, "_");
  LoadString("AttachmentExportAppendSubstitutionText", attachmentExportAppendSubstitutionText_, "");
  LoadLong("AttachmentExportUseAppendSubstitutionText", attachmentExportUseAppendSubstitutionText_, 0);
  LoadLong("AttachmentExportIncludeExportReport", attachmentExportIncludeExportReport_, 0);
  LoadLong("AttachmentExportDeleteAfterSave", attachmentExportDeleteAfterSave_, 0);
  LoadLong("InspectorBarHide", inspectorBarHide_, 0);
  LoadLong("CaptureInlineHTMLImages", captureInlineHTMLImages_, 0);
  // No stored row: the toolbars have never been placed, so both get a first placement.
  if (!LoadLong("ExplBarRowIndex", explBarRowIndex_, 0)) {
    modPictureAttachments::g_blnExplBarPositionUnset = true;
    modPictureAttachments::g_blnInspBarPositionUnset = true;
  }
  LoadLong("ExplBarLeft", explBarLeft_, 0);
  LoadLong("ExplBarTop", explBarTop_, 0);
  LoadLong("ExplBarPosition", explBarPosition_, 0);
  LoadLong("ExplBarHeight", explBarHeight_, 0);
  LoadLong("ExplBarWidth", explBarWidth_, 0);
  LoadLong("InspBarRowIndex", inspBarRowIndex_, 0);
  LoadLong("InspBarLeft", inspBarLeft_, 0);
  LoadLong("InspBarTop", inspBarTop_, 0);
  LoadLong("InspBarPosition", inspBarPosition_, 0);
  LoadLong("InspBarHeight", inspBarHeight_, 0);
  LoadLong("InspBarWidth", inspBarWidth_, 0);
  // Whatever was stored, the key records the build that wrote it last.
  rn([&] {
    appVersion_ = runtime::CStr(static_cast<long>(App::Major)) + "." + runtime::CStr(static_cast<long>(App::Minor)) +
                  ".0." + runtime::CStr(static_cast<long>(App::Revision()));
  });
  // Index i of each table pairs with field [i], whose getter is But(i+1). For example,
  // "ExpBarBut1Style" fills expBarButStyle_[0], read by ExpBarBut1Style.
  static const char* const kExpStyle[] = {"ExpBarBut1Style", "ExpBarBut2Style", "ExpBarBut3Style", "ExpBarBut4Style"};
  static const char* const kInspStyle[] = {"InspBarBut1Style", "InspBarBut2Style", "InspBarBut3Style",
                                           "InspBarBut4Style"};
  static const char* const kExpText[] = {"ExpBarBut1Text", "ExpBarBut2Text", "ExpBarBut3Text", "ExpBarBut4Text"};
  static const char* const kInspText[] = {"InspBarBut1Text", "InspBarBut2Text", "InspBarBut3Text", "InspBarBut4Text"};
  // A missing style loads as 0, which the getter reads as 3, so Update stores 3.
  for (int i = 0; i < 4; ++i) LoadLong(kExpStyle[i], expBarButStyle_[i], 0);
  for (int i = 0; i < 4; ++i) LoadLong(kInspStyle[i], inspBarButStyle_[i], 0);
  for (int i = 0; i < 4; ++i) LoadString(kExpText[i], expBarButText_[i], "");
  for (int i = 0; i < 4; ++i) LoadString(kInspText[i], inspBarButText_[i], "");

  // On the first run this writes the whole set, so from then on every value exists.
  rn([&] { Update(); });
}

// The result of SetRegistryValue is dropped. A failed write, for example when the key does not
// exist, leaves no trace here.
void RegSettings::Write(const char* name, runtime::Variant value, long type) {
  Shared().SetRegistryValue(name, value, type);
}

// Every write goes through the getters, not the fields. An empty caption is therefore stored as
// its standard text, a style of 0 as 3, and an empty picture folder as the folder found.
void RegSettings::Update() {
  auto eh = ErrorBox("Update", runtime::ModuleKind::ClassModule, "RegSettings");
  // REG_DWORD and REG_SZ are types 4 and 1, the number and text cases of SetRegistryValue.
  constexpr long kLong = reg::REG_DWORD;
  constexpr long kText = reg::REG_SZ;
  // KeyRoot still names the settings key: only this object ever changes it.
  eh([&] { Shared().hKey(reg::HKEY_CURRENT_USER); });
  eh([&] { Write("AutoDisplayOptions", Dword(AutoDisplayOptions()), kLong); });
  eh([&] { Write("AutoDisplayCriteria", Dword(AutoDisplayCriteria()), kLong); });
  eh([&] { Write("AutoDisplayOrientationOptions", Dword(AutoDisplayOrientationOptions()), kLong); });
  eh([&] { Write("DefaultViewer", DefaultViewer(), kText); });
  eh([&] { Write("SlideShowInterval", Dword(SlideShowInterval()), kLong); });
  eh([&] { Write("AutoDisplayInterval", Dword(AutoDisplayInterval()), kLong); });
  eh([&] { Write("HideSlideShowText", Dword(HideSlideShowText()), kLong); });
  eh([&] { Write("PictureDumpDirectory", PictureDumpDirectory(), kText); });
  eh([&] { Write("ExplBarHide", Dword(ExplBarHide()), kLong); });
  eh([&] { Write("WizardFormImageControlLastViewedState", Dword(WizardFormImageControlLastViewedState()), kLong); });
  eh([&] { Write("ToolbarStyle", Dword(ToolbarStyle()), kLong); });
  eh([&] { Write("ShowTaskPaneInFullWizard", Dword(ShowTaskPaneInFullWizard()), kLong); });
  eh([&] { Write("ShowTaskPaneInHorizontalWizard", Dword(ShowTaskPaneInHorizontalWizard()), kLong); });
  eh([&] { Write("ShowTaskPaneInVerticalWizard", Dword(ShowTaskPaneInVerticalWizard()), kLong); });
  eh([&] { Write("EnableAttPreviews", Dword(EnableAttPreviews()), kLong); });
  eh([&] { Write("BatchSaveFileExtensions", BatchSaveFileExtensions(), kText); });
  eh([&] { Write("BatchSaveLastExportOption", Dword(BatchSaveLastExportOption()), kLong); });
  eh([&] { Write("BatchSaveLastFileOption", Dword(BatchSaveLastFileOption()), kLong); });
  eh([&] { Write("DoNotPromptBeforeQuickSave", Dword(DoNotPromptBeforeQuickSave()), kLong); });
  eh([&] {
    Write("AppendSubjectToAttachmentFileNameAndUseThisAsTheFollowingCharacter",
          AppendSubjectToAttachmentFileNameAndUseThisAsTheFollowingCharacter(), kText);
  });
  eh([&] { Write("AttachmentExportAppendSubstitutionText", AttachmentExportAppendSubstitutionText(), kText); });
  eh([&] {
    Write("AttachmentExportUseAppendSubstitutionText", Dword(AttachmentExportUseAppendSubstitutionText()), kLong);
  });
  eh([&] { Write("AttachmentExportIncludeExportReport", Dword(AttachmentExportIncludeExportReport()), kLong); });
  eh([&] { Write("AttachmentExportDeleteAfterSave", Dword(AttachmentExportDeleteAfterSave()), kLong); });
  eh([&] { Write("InspectorBarHide", Dword(InspectorBarHide()), kLong); });
  eh([&] { Write("CaptureInlineHTMLImages", Dword(CaptureInlineHTMLImages()), kLong); });
  eh([&] { Write("ExplBarHeight", Dword(ExplBarHeight()), kLong); });
  eh([&] { Write("ExplBarLeft", Dword(ExplBarLeft()), kLong); });
  eh([&] { Write("ExplBarPosition", Dword(ExplBarPosition()), kLong); });
  eh([&] { Write("ExplBarRowIndex", Dword(ExplBarRowIndex()), kLong); });
  eh([&] { Write("ExplBarTop", Dword(ExplBarTop()), kLong); });
  eh([&] { Write("ExplBarWidth", Dword(ExplBarWidth()), kLong); });
  eh([&] { Write("InspBarHeight", Dword(InspBarHeight()), kLong); });
  eh([&] { Write("InspBarLeft", Dword(InspBarLeft()), kLong); });
  eh([&] { Write("InspBarPosition", Dword(InspBarPosition()), kLong); });
  eh([&] { Write("InspBarRowIndex", Dword(InspBarRowIndex()), kLong); });
  eh([&] { Write("InspBarTop", Dword(InspBarTop()), kLong); });
  eh([&] { Write("InspBarWidth", Dword(InspBarWidth()), kLong); });
  // AppVersion is the one value written that Load never reads back.
  eh([&] { Write("AppVersion", AppVersion(), kText); });
  eh([&] { Write("ExpBarBut1Style", Dword(ExpBarBut1Style()), kLong); });
  eh([&] { Write("ExpBarBut2Style", Dword(ExpBarBut2Style()), kLong); });
  eh([&] { Write("ExpBarBut3Style", Dword(ExpBarBut3Style()), kLong); });
  eh([&] { Write("ExpBarBut4Style", Dword(ExpBarBut4Style()), kLong); });
  eh([&] { Write("InspBarBut1Style", Dword(InspBarBut1Style()), kLong); });
  eh([&] { Write("InspBarBut2Style", Dword(InspBarBut2Style()), kLong); });
  eh([&] { Write("InspBarBut3Style", Dword(InspBarBut3Style()), kLong); });
  eh([&] { Write("InspBarBut4Style", Dword(InspBarBut4Style()), kLong); });
  // Once the standard caption is written, the next load reads it as a stored, non-empty caption
  // rather than through Caption's fallback.
  eh([&] { Write("ExpBarBut1Text", ExpBarBut1Text(), kText); });
  eh([&] { Write("ExpBarBut2Text", ExpBarBut2Text(), kText); });
  eh([&] { Write("ExpBarBut3Text", ExpBarBut3Text(), kText); });
  eh([&] { Write("ExpBarBut4Text", ExpBarBut4Text(), kText); });
  eh([&] { Write("InspBarBut1Text", InspBarBut1Text(), kText); });
  eh([&] { Write("InspBarBut2Text", InspBarBut2Text(), kText); });
  eh([&] { Write("InspBarBut3Text", InspBarBut3Text(), kText); });
  eh([&] { Write("InspBarBut4Text", InspBarBut4Text(), kText); });
}

// This is not const, because a found folder is kept in the field. If both lookups return empty,
// the result is "" and the next call tries again.
std::string RegSettings::PictureDumpDirectory() {
  // Not checked for existence here: the quick-save commands do that.
  if (pictureDumpDirectory_.empty()) pictureDumpDirectory_ = modPictureAttachments::GetMyPicturesFolder();
  if (pictureDumpDirectory_.empty()) pictureDumpDirectory_ = modPictureAttachments::GetMyDocumentsFolder();
  return pictureDumpDirectory_;
}

// The standard captions carry "&", most likely an access-key marker, and match the Explorer bar's
// for buttons 1 to 3.
std::string RegSettings::InspBarBut1Text() const { return Caption(inspBarButText_[0], "&Lumivane..."); }
std::string RegSettings::InspBarBut2Text() const { return Caption(inspBarButText_[1], "Start S&lide Show"); }
std::string RegSettings::InspBarBut3Text() const { return Caption(inspBarButText_[2], "Attachments &Manager"); }
// Unlike the Explorer's caption, this one has no access key.
std::string RegSettings::InspBarBut4Text() const { return Caption(inspBarButText_[3], "Settings..."); }

std::string RegSettings::ExpBarBut1Text() const { return Caption(expBarButText_[0], "&Lumivane..."); }
std::string RegSettings::ExpBarBut2Text() const { return Caption(expBarButText_[1], "Start S&lide Show"); }
std::string RegSettings::ExpBarBut3Text() const { return Caption(expBarButText_[2], "Attachments &Manager"); }
// The check for Revision 11 comes before the empty test. A stored "Settings..." under that
// revision therefore gains its "&".
std::string RegSettings::ExpBarBut4Text() const {
  // Revision 11 stored the caption without its access key; that build reads it back with one.
  if (App::Revision() == 11 && expBarButText_[3] == "Settings...") return "&Settings...";
  // Under any other revision, a stored "Settings..." is returned as it stands; only an empty field
  // becomes "&Settings...".
  return Caption(expBarButText_[3], "&Settings...");
}

}  // namespace lumivane
