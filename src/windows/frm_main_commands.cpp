// The preview window's command bar (task pane button, viewer choice, views,
// help), the viewer combo, and the picture commands of the task pane:
// opening pictures in the chosen viewer, saving, export, delete, settings
// and the slideshow.

#include <string>

#include "attachments/attachments.h"
#include "attachments/browse_for_folder.h"
#include "attachments/frm_export.h"
#include "host/store.h"
#include "pictures/image_files.h"
#include "pictures/image_viewers.h"
#include "pictures/viewer_discovery.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/screen.h"
#include "platform/path.h"
#include "platform/shell/programs.h"
#include "runtime/convert.h"
#include "runtime/handlers.h"
#include "runtime/ref.h"
#include "runtime/text.h"
#include "settings/addin_state.h"
#include "settings/app.h"
#include "settings/helpers.h"
#include "settings/reg_settings.h"
#include "windows/frm_browser_alignment.h"
#include "windows/frm_main.h"
#include "windows/frm_settings.h"
#include "windows/frm_slideshow.h"
#include "windows/window_helpers.h"

#include "platform/system_guard.h"

namespace lumivane {

using runtime::Ref;

namespace {

namespace forms = platform::forms;
namespace controls = platform::controls;
namespace mpa = modPictureAttachments;

constexpr const char* kPreviewHelpPage = "http://www.quenstor.com/lumivane/help/preview.htm";
// The one viewer whose command text leaves the path unquoted, and the name selected in the combo
// when no viewer says it is the preferred handler.
constexpr const char* kFaxViewer = "Windows Picture and Fax Viewer";
constexpr long kShownImage = 9;    // the pane is shown: a click hides it
constexpr long kHiddenImage = 10;  // the pane is hidden: a click shows it
// Icon indexes for the HELP button: BuildCommandBar picks kMoneyHelpImage when the bar's style is
// cbsMoney and kHelpImage for any other style.
constexpr long kMoneyHelpImage = 14;
constexpr long kHelpImage = 15;
// The label colour used in the cbsMoney style; in any other style RefreshToolbar gives lblOpenWith
// the system button-text colour.
constexpr long kWhite = 0xFFFFFF;

// Each handler call runs one lambda and returns whether it finished without error; callers use
// that result to stop early, and the next call still runs after a failure.
runtime::OnError Handler(const std::string& procedure) {
  return ErrorBox(procedure, runtime::ModuleKind::Form, "frmMain");
}

// One button as BuildCommandBar adds it; captionOnBar asks for the caption to show on the toolbar
// itself, and style picks a separator, panel, normal or check button.
struct ButtonRow {
  const char* key;
  long image;
  const char* caption;
  long style;
  const char* toolTip;
  bool captionOnBar;
};

// Added in this order to the control's shared button collection. The bars below and the click
// handler find buttons by key, so each key must be unique. TASKPANE starts with kShownImage
// because the pane starts shown.
const ButtonRow kButtons[] = {
    {"TASKPANE", kShownImage, "&Hide Task Pane", controls::cbbTaskPane, "Show/hide the Task Bar pane...", true},
    {"SEPARATOR1", -1, "", controls::cbbSeparator, "", false},
    {"VIEWERSLABEL", -1, "", controls::cbbPanel, "", true},
    {"VIEWERS", -1, "Image Viewer Applications", controls::cbbPanel,
     "Select the active image viewer application to open the selected image(s).", true},
    {"SEPARATOR2", -1, "", controls::cbbSeparator, "", false},
    {"VIEWOPTION", -1, "&Views", controls::cbbNormal, "Change the display view for images.", true},
    {"Filmstrip", -1, "Filmstri&p", controls::cbbCheck, "", false},
    {"Thumbnails", -1, "T&humbnails", controls::cbbCheck, "", false},
    {"Tiles", -1, "Tile&s", controls::cbbCheck, "", false},
    {"Icons", -1, "Ico&ns", controls::cbbCheck, "", false},
    {"List", -1, "&List", controls::cbbCheck, "", false},
    {"Details", -1, "&Details", controls::cbbCheck, "", false},
    {"SEPARATOR3", -1, "", controls::cbbSeparator, "", false},
    {"HELP", -1, "&Help...", controls::cbbNormal, "Click to access online help.", true},
};

// The visible toolbar, left to right; the six view buttons are not on it and are reached only
// through VIEWOPTION's drop-down.
const char* const kTaskBar[] = {"TASKPANE",   "SEPARATOR1", "VIEWERSLABEL", "VIEWERS",
                                "SEPARATOR2", "VIEWOPTION", "SEPARATOR3",   "HELP"};
// VIEWOPTION's drop-down. Each caption without its '&' equals a kViewNames name, which is how a
// click becomes a view mode.
const char* const kViewMenu[] = {"Filmstrip", "Thumbnails", "Tiles", "Icons", "List", "Details"};

struct ViewName {
  long mode;
  const char* name;
};
// Maps both ways between folder view modes and the names used as button keys.
const ViewName kViewNames[] = {
    {controls::fvmIcon, "Icons"},           {controls::fvmList, "List"},  {controls::fvmDetails, "Details"},
    {controls::fvmThumbnail, "Thumbnails"}, {controls::fvmTile, "Tiles"}, {controls::fvmThumbstrip, "Filmstrip"},
};

}  // namespace

// ---- the view names ----

long mpa::GetFolderViewModeByName(const std::string& ViewName) {
  // A linear search that is case-sensitive: "filmstrip" gives 0, the same as an unknown name, and
  // cmdBar_ButtonClick treats 0 as "no view".
  for (const auto& v : kViewNames)
    if (ViewName == v.name) return v.mode;
  return 0;
}

std::string mpa::GetThumbnailViewName(long ViewMode) {
  for (const auto& v : kViewNames)
    if (ViewMode == v.mode) return v.name;
  // An unknown mode gives an empty name.
  return {};
}

// ---- building the command bar ----

void frmMain::LoadCommandBar() {
  auto eh = Handler("LoadCommandBar");
  // The common controls need no initialising here.
  BuildCommandBar();
  // The TASKBAR bar exists only after BuildCommandBar has run, so the build must come first.
  eh([&] { cmdBar(0).Toolbar(cmdBar(0).Bars().Item("TASKBAR")); });
  eh([&] { cmdBar(0).Images(&*ilsIcons); });
  // The settings dialog restyles the bar of this window while it is loaded.
  std::weak_ptr<Form> self = weak_from_this();
  // The hook holds only a weak pointer, so it does not keep the form alive. Once the form is gone
  // or unloaded, the hook returns false and changes nothing. Otherwise it applies the style and
  // recolours the label to match.
  PreviewToolbarStyleHook() = [self](long style) {
    auto form = std::dynamic_pointer_cast<frmMain>(self.lock());
    if (!form || !form->IsLoaded()) return false;
    // A failure to set the style is ignored, so the label is still recoloured.
    runtime::ResumeNext()([&] { form->cmdBar(0).Style(style); });
    form->RefreshToolbar();
    return true;
  };
}

void frmMain::BuildCommandBar() {
  auto eh = Handler("BuildCommandBar");
  // The style is set before any button is added, because the HELP row reads it to choose its icon.
  eh([&] { cmdBar(0).Style(Ref(g_objSettings).ToolbarStyle()); });
  for (const ButtonRow& row : kButtons) {
    std::shared_ptr<controls::CommandBarButton> button;
    const std::string key = row.key;
    eh([&] {
      long image = row.image;
      if (key == "HELP") image = cmdBar(0).Style() == controls::cbsMoney ? kMoneyHelpImage : kHelpImage;
      button = cmdBar(0).Buttons().Add(key, image, row.caption, row.style, row.toolTip, 0, 2);
    });
    // button stays empty when Add failed for this row; each later step for the row runs in its own
    // handler call.
    if (row.captionOnBar) eh([&] { Ref(button).ShowCaptionInToolbar(true); });
    // VIEWERSLABEL hosts lblOpenWith and VIEWERS hosts the viewer combo, so both sit inside the
    // toolbar as panels.
    if (key == "VIEWERSLABEL") {
      eh([&] { Ref(button).PanelControl(&*lblOpenWith); });
      eh([&] { Ref(button).PanelWidth(50); });
    } else if (key == "VIEWERS") {
      eh([&] { Ref(button).PanelWidth(250); });
      eh([&] { Ref(button).PanelControl(&*cboImageViewers); });
    } else if (key == "VIEWOPTION") {
      eh([&] { Ref(button).ShowDropDownInToolbar(true); });
    } else if (key == "Filmstrip") {
      // Filmstrip starts checked; CheckViewEntry moves the check when another view is chosen.
      eh([&] { Ref(button).Checked(true); });
    }
  }
  std::shared_ptr<controls::CommandBarToolbar> bar;
  // TASKBAR takes buttons already in the collection, looked up by key, rather than making new
  // ones.
  eh([&] { bar = cmdBar(0).Bars().Add("TASKBAR", "Format"); });
  for (const char* key : kTaskBar) eh([&] { Ref(bar).Buttons().Add(cmdBar(0).Buttons().Item(key)); });
  // VIEWMENU is never shown as a toolbar: the next step attaches it to VIEWOPTION as that button's
  // drop-down.
  eh([&] { bar = cmdBar(0).Bars().Add("VIEWMENU", ""); });
  for (const char* key : kViewMenu) eh([&] { Ref(bar).Buttons().Add(cmdBar(0).Buttons().Item(key)); });
  eh([&] { cmdBar(0).Buttons().Item("VIEWOPTION")->Bar(cmdBar(0).Bars().Item("VIEWMENU")); });
  // Colours the label to suit the style that was just set.
  RefreshToolbar();
}

void frmMain::RefreshToolbar() {
  runtime::ResumeNext rn;
  long style = 0;
  // If the style cannot be read, the label keeps its colour.
  if (!rn([&] { style = cmdBar(0).Style(); })) return;
  rn([&] { lblOpenWith->ForeColor(style == controls::cbsMoney ? kWhite : forms::vbButtonText); });
}

// Radio-style checking. If the key names no button, the function returns before clearing anything.
// Otherwise all six view entries are unchecked and then only the chosen one is checked.
void frmMain::CheckViewEntry(const std::string& key) {
  runtime::ResumeNext rn;
  std::shared_ptr<controls::CommandBarButton> chosen;
  if (!rn([&] { chosen = cmdBar(0).Buttons().Item(key); })) return;
  for (const char* entry : kViewMenu) rn([&] { cmdBar(0).Buttons().Item(entry)->Checked(false); });
  rn([&] { chosen->Checked(true); });
}

// ---- the command bar's events ----

void frmMain::cmdBar_ButtonClick(int, const std::shared_ptr<controls::CommandBarButton>& btn) {
  auto eh = Handler("cmdBar_ButtonClick");
  std::string key;
  if (!eh([&] { key = Ref(btn).Key(); })) return;
  if (key == "TASKPANE") {
    long image = -1;
    // The icon tells the pane's state. kShownImage means the pane is shown, so the click hides it;
    // kHiddenImage shows it. If the icon cannot be read, image stays -1 and nothing changes.
    eh([&] { image = btn->IconIndex(); });
    if (image == kShownImage) {
      HideExplorerBar(true);
    } else if (image == kHiddenImage) {
      HideExplorerBar(false);
    }
    return;
  }
  if (key == "HELP") {
    eh([&] { windows::OpenWebPage(kPreviewHelpPage); });
    return;
  }
  long mode = 0;
  // The caption, less its access-key ampersand, is the view's name: "Filmstri&p" becomes
  // "Filmstrip", which gives fvmThumbstrip.
  eh([&] { mode = mpa::GetFolderViewModeByName(runtime::Replace(btn->Caption(), "&", "")); });
  // "&Views" itself, or anything else that names no view, changes nothing:
  // storing its 0 would throw away the view the person chose last.
  if (mode == 0) return;
  // The view is applied, stored as the last viewed state, and then checked in the menu, in that
  // order.
  eh([&] { ChangeThumbnailViewUsingEnums(mode); });
  eh([&] { Ref(g_objSettings).WizardFormImageControlLastViewedState(mode); });
  CheckViewEntry(key);
}

void frmMain::cmdBar_NewBarInstance(int, controls::CommandBar*& obj) {
  runtime::ResumeNext rn;
  std::int16_t next = 0;
  // The new element's index is UBound + 1, worked as a 16-bit integer: with only element 0 loaded
  // it is 1. If that sum fails, nothing is loaded and obj is left as it was.
  if (!rn([&] { next = runtime::Add16(runtime::CInt(static_cast<double>(cmdBar.UBound())), 1); })) return;
  rn([&] { cmdBar.Load(next); });
  rn([&] { cmdBar(next).Align(0); });
  // obj is handed back pointing at the new element of the cmdBar control array.
  rn([&] { obj = &cmdBar(next); });
}

void frmMain::ChangeThumbnailView(const std::string& ViewName) {
  // Nothing happens unless WaitForBrowser reports the browser ready; an unknown name passes mode 0
  // to the document.
  if (!WaitForBrowser()) return;
  Ref(wbThumbnails->Document()).CurrentViewMode(mpa::GetFolderViewModeByName(ViewName));
}

void frmMain::cmdAlignThumbnailWindow_Click() {
  auto dialog = forms::Default<frmBrowserAlignment>();
  dialog->ControlToAlign(&*wbThumbnails);
  dialog->Show(forms::vbModal);
  // The dialog is unloaded when it closes; a fresh one is made next time.
  if (dialog->IsLoaded()) forms::Unload(*dialog);
  // Clearing ControlToAlign drops the dialog's pointer to the browser control once the modal show
  // is over.
  dialog->ControlToAlign(nullptr);
}

// ---- the viewer combo ----

void frmMain::LoadViewerCombo() {
  runtime::ResumeNext rn;
  // Redraw is off while the combo fills, so it repaints only once at the end.
  rn([&] { cboImageViewers->Redraw(false); });
  long count = 0;
  rn([&] { count = Ref(g_objImageViewers).Count(); });
  std::string preferred;
  // The viewers are numbered from 1. The first one with PreferredHandler set becomes the
  // selection; if none has it, the fax viewer's name is used.
  for (long i = 1; i <= count; ++i) {
    std::shared_ptr<ImageViewer> viewer;
    rn([&] { viewer = g_objImageViewers->Item(i); });
    rn([&] { cboImageViewers->AddItem(Ref(viewer).ViewerName()); });
    rn([&] {
      if (preferred.empty() && Ref(viewer).PreferredHandler()) preferred = viewer->ViewerName();
    });
  }
  if (preferred.empty()) preferred = kFaxViewer;
  rn([&] { cboImageViewers->SelectText(preferred); });
  // Sets m_objSelectedViewer from the new selection, so the open commands have a viewer before
  // anyone clicks the combo.
  SetSelectedImageViewer();
  rn([&] { cboImageViewers->Redraw(true); });
}

void frmMain::cboImageViewers_Click() { SetSelectedImageViewer(); }

void frmMain::SetSelectedImageViewer() {
  runtime::ResumeNext rn;
  std::string text;
  rn([&] { text = cboImageViewers->Text(); });
  // An empty combo text keeps the viewer chosen before; otherwise the viewer is looked up by its
  // name.
  if (text.empty()) return;
  rn([&] { m_objSelectedViewer = Ref(g_objImageViewers).Item(runtime::Variant(text)); });
}

void frmMain::SaveViewerSettings() {
  auto eh = Handler("SaveViewerSettings");
  std::string text;
  // An empty or unreadable combo text saves nothing.
  if (!eh([&] { text = cboImageViewers->Text(); }) || text.empty()) return;
  // The name is stored and written out with Update before the viewer collection is told its new
  // default.
  eh([&] { Ref(g_objSettings).DefaultViewer(text); });
  eh([&] { g_objSettings->Update(); });
  eh([&] { Ref(g_objImageViewers).SetDefaultViewer(text); });
}

// ---- opening pictures ----

void frmMain::OpenAllImages() {
  auto eh = Handler("OpenAllImages");
  // The timer opens one file per tick; an empty Tag means the whole folder and "Selected" means
  // only the selection.
  eh([&] { TimerForImageOpening->Tag(""); });
  eh([&] { TimerForImageOpening->Enabled(true); });
}

void frmMain::OpenSelectedImages() {
  auto eh = Handler("OpenSelectedImages");
  long selected = 0;
  eh([&] { selected = Ref(Ref(m_objCurFolderView).SelectedItems()).Count(); });
  // With nothing selected, the timer is not started.
  if (selected == 0) return;
  eh([&] { TimerForImageOpening->Tag("Selected"); });
  eh([&] { TimerForImageOpening->Enabled(true); });
}

void frmMain::TimerForImageOpening_Timer() {
  auto eh = Handler("TimerForImageOpening_Timer");
  long count = 0;
  eh([&] { count = Ref(m_objFolderItems).Count(); });
  // At the end of the folder, or beyond it, the run is over.
  if (m_intOpenIndex >= count) {
    m_intOpenIndex = 0;
    eh([&] { TimerForImageOpening->Enabled(false); });
    return;
  }
  std::shared_ptr<controls::FolderItem> item;
  eh([&] {
    item = TimerForImageOpening->Tag() == "Selected" ? Ref(Ref(m_objCurFolderView).SelectedItems()).Item(m_intOpenIndex)
                                                     : m_objFolderItems->Item(m_intOpenIndex);
  });
  bool blnCancel = false;
  // Items that cannot be read and files that are not pictures are skipped, but they still move the
  // position on.
  if (item) {
    std::string name;
    bool picture = false;
    eh([&] {
      name = mpa::ResolveTempFileName(*item);
      picture = mpa::IsPictureExtension(mpa::GetExtension(name), false);
    });
    if (picture) OpenImage(name, blnCancel);
  }
  eh([&] { m_intOpenIndex = runtime::Add16(m_intOpenIndex, 1); });
  // A failed open sets blnCancel, which stops the run at once.
  if (blnCancel) eh([&] { TimerForImageOpening->Enabled(false); });
}

bool frmMain::m_objCurFolderView_DefaultVerbInvoked() {
  runtime::ResumeNext rn;
  std::shared_ptr<controls::FolderItems> selected;
  rn([&] { selected = Ref(m_objCurFolderView).SelectedItems(); });
  if (!selected) return false;
  // This path opens each selected item with no extension check. It ignores blnCancel, so one
  // failed open does not stop the rest; an item whose name cannot be resolved is skipped.
  for (const auto& item : *selected) {
    std::string name;
    if (!rn([&] { name = mpa::ResolveTempFileName(*item); })) continue;
    bool blnCancel = false;
    OpenImage(name, blnCancel);
  }
  return false;
}

void frmMain::OpenImage(const std::string& FileName, bool& blnCancel) {
  std::string path;
  std::string command;
  std::string exeName;
  try {
    forms::Screen().MousePointer(forms::vbHourglass);
    // Files are opened from the add-in's temp folder, joined with the stored name; the hourglass
    // shows until the program has started.
    path = platform::JoinPath(Ref(g_objAddInState).TempFolderPath(), FileName);
    ImageViewer& viewer = Ref(m_objSelectedViewer);
    exeName = viewer.EXEName();
    command =
        viewer.ViewerName() == kFaxViewer ? viewer.EXEPath() + " " + path : viewer.EXEPath() + " \"" + path + "\"";
    // The path is one argument whatever its name holds; no shell reads it.
    platform::shell::StartProgramOnFile(viewer.EXEPath(), path, platform::shell::vbMaximizedFocus);
    forms::Screen().MousePointer(forms::vbDefault);
  } catch (...) {
    const runtime::Error e = runtime::ToError(std::current_exception());
    // The hourglass must not outlive the failed start.
    runtime::ResumeNext()([&] { forms::Screen().MousePointer(forms::vbDefault); });
    ShowErrorBox(e, {"OpenImage", runtime::ModuleKind::Form, "frmMain"},
                 ".\r\n\r\n[error in OpenImage; file = '" + path + "; application exe path = '" + command +
                     "'; exe name = '" + exeName + "']");
    // Tells the caller to stop the current run of opens.
    blnCancel = true;
  }
}

// ---- saving ----

// The two ways of saving differ only in these words and in which pictures
// they take.
struct SaveCommand {
  // The name given to the error handler, so a failure box names the command that ran.
  const char* procedure;
  const char* question;  // the confirmation's first words
  // true takes every attachment; false takes only those that the selected files were written from.
  bool all;
};

namespace {

const SaveCommand kSaveSelected = {"SaveSelectedImagesToDefaultFolder",
                                   "Are you sure you want to save the selected picture attachment(s)", false};
const SaveCommand kSaveAll = {"SaveAllImagesToDefaultFolder",
                              "Are you sure you want to save all of the picture attachments", true};

// False when the person answers No.
bool ConfirmSave(runtime::OnError& eh, const SaveCommand& command, const std::string& FolderPath) {
  // answer starts at vbNo, so a message box that fails counts as No and nothing is saved.
  long answer = forms::vbNo;
  eh([&] {
    answer = forms::MsgBox(
        std::string(command.question) + " in the current message " + "to the '" + FolderPath + "' folder?",
        forms::vbQuestion | forms::vbYesNo, "Save Pictures?");
  });
  return answer != forms::vbNo;
}

void AddToSave(AttachmentCollection& collection, const std::shared_ptr<host::Attachment>& attachment) {
  // The key joins the file name and the index: beach.jpg at index 2 gives "beach.jpg_2", so two
  // attachments with the same name still get distinct keys.
  collection.Add(attachment, Ref(attachment).FileName() + "_" + runtime::CStr(attachment->Index()));
}

// The message's attachment that a file of the temporary folder was written
// from (a duplicate stored as beach_1.jpg is the second beach.jpg), or
// nullptr when the file is no attachment of the message (any more).
std::shared_ptr<host::Attachment> SourceOf(const controls::FolderItem& item,
                                           const std::shared_ptr<host::Attachments>& attachments, long count) {
  const std::string stored = mpa::ResolveTempFileName(item);
  // The add-in keeps, for each stored temp name, a weak pointer to the source attachment. A
  // missing or expired entry gives nullptr.
  const auto sources = Ref(g_objAddInState).CachedSources();
  if (!sources || !sources->Contains(stored)) return nullptr;
  const auto source = sources->Item(stored).lock();
  if (!source) return nullptr;
  // The match is by pointer identity against the message's attachments 1 to count, so only a
  // source still on the message is returned.
  for (long i = 1; i <= count; ++i)
    if (auto attachment = attachments->Item(i); attachment == source) return attachment;
  return nullptr;
}

// The attachments to save, keyed FileName & "_" & Index: all of the
// message's, or (with `selected`) those the selected files were written
// from. Each one that fails is reported and skipped.
AttachmentCollection AttachmentsToSave(runtime::OnError& eh, const std::shared_ptr<host::Item>& message,
                                       const std::shared_ptr<controls::FolderItems>& selected) {
  std::shared_ptr<host::Attachments> attachments;
  long count = 0;
  eh([&] {
    attachments = Ref(message).Attachments();
    count = Ref(attachments).Count();
  });
  AttachmentCollection collection;
  if (!selected) {
    // Each attachment is added in its own handler call, so one failure skips only that attachment.
    for (long i = 1; i <= count; ++i) eh([&] { AddToSave(collection, attachments->Item(i)); });
    return collection;
  }
  for (const auto& item : *selected)
    eh([&] {
      // A selected file with no source on the message is skipped without a message.
      if (auto source = SourceOf(*item, attachments, count)) AddToSave(collection, source);
    });
  return collection;
}

std::string SavedText(long saved, const std::string& path) {
  // 1 gives "One image attachment has been saved to ...", and 3 gives "3 image attachments have
  // been saved to ...".
  if (saved == 1) return "One image attachment has been saved to '" + path + "'.";
  return runtime::CStr(saved) + " image attachments have been saved to '" + path + "'.";
}

}  // namespace

void frmMain::SaveSelectedImagesToFolder(const std::string& FolderPath, bool Confirm) {
  SavePictures(kSaveSelected, FolderPath, Confirm);
}

void frmMain::SaveAllImagesToFolder(const std::string& FolderPath, bool Confirm) {
  SavePictures(kSaveAll, FolderPath, Confirm);
}

void frmMain::SavePictures(const SaveCommand& command, const std::string& FolderPath, bool Confirm) {
  auto eh = Handler(command.procedure);
  std::shared_ptr<controls::FolderItems> selected;
  if (!command.all) {
    long count = 0;
    eh([&] {
      selected = Ref(m_objCurFolderView).SelectedItems();
      count = Ref(selected).Count();
    });
    // An empty selection returns before any question is asked.
    if (count == 0) return;
  }
  if (Confirm && !ConfirmSave(eh, command, FolderPath)) return;
  AttachmentCollection collection = AttachmentsToSave(eh, m_objMessage, selected);
  // path is a copy handed to SaveAttachments, and the summary reports path as it stands after that
  // call.
  std::string path = FolderPath;
  bool cancelled = false;
  long saved = 0;
  eh([&] { mpa::SaveAttachments(collection, true, path, cancelled, saved); });
  // The summary appears only when at least one file was saved.
  if (saved == 0) return;
  eh([&] { forms::MsgBox(SavedText(saved, path), forms::vbInformation, "SAVE COMPLETE"); });
}

// ---- the task pane's commands ----

bool frmMain::RunTaskCommand(const std::string& key) {
  // Returns true when the key names a task command, whether it ran or was refused, and false
  // otherwise. A false result lets the item-click handler try the key as a file name.
  auto eh = Handler("vbalExplorerBarCtl1_ItemClick");
  // Both open commands need a viewer; without one a message is shown and the key still counts as
  // handled.
  if ((key == "OPENALL" || key == "OPENSELECTED") && !m_objSelectedViewer) {
    eh([&] {
      forms::MsgBox(std::string("You must choose an Image application from the drop down list to view the select "
                                "image(s).") +
                        "\r\n\r\n" +
                        "This situation is not expected to happen; if it happens often, please tell us by e-mail "
                        "at " +
                        std::string(mpa::kSupportAddress) + ".",
                    forms::vbExclamation, "No Selected Application");
    });
    return true;
  }
  // These lambdas are called only by the commands that need them, so other commands never touch
  // the selection or the settings.
  const auto selectedCount = [&] {
    long n = 0;
    eh([&] { n = Ref(Ref(m_objCurFolderView).SelectedItems()).Count(); });
    return n;
  };
  const auto dumpDirectory = [&] {
    std::string folder;
    eh([&] { folder = Ref(g_objSettings).PictureDumpDirectory(); });
    return folder;
  };
  const auto pick = [&](const char* text) {
    std::string folder;
    // The folder dialog is parented to this window; an empty result, for example from Cancel,
    // saves nothing.
    eh([&] { folder = BrowseForFolder().BrowseFolders2(hWnd(), text); });
    return folder;
  };
  if (key == "SETTINGS") {
    eh([&] { mpa::ShowSettingsForm(true, this); });
  } else if (key == "SLIDESHOW") {
    // A slideshow still loaded shows the files it was loaded with: it goes
    // first, so the show is of this message's pictures.
    eh([&] {
      for (const auto& form : forms::Forms())
        if (form->Name() == "frmSlideshow") forms::Unload(*form);
    });
    eh([&] {
      bool standAlone = false;
      bool delayedLoad = false;
      mpa::ShowSlideShow(standAlone, delayedLoad);
    });
  } else if (key == "OPENALL") {
    OpenAllImages();
  } else if (key == "OPENSELECTED") {
    if (selectedCount() != 0) OpenSelectedImages();
  } else if (key == "QUICKSAVEALL") {
    // Quick saves go to PictureDumpDirectory and ask first. Custom saves let the person pick the
    // folder instead and do not ask again.
    SaveAllImagesToFolder(dumpDirectory(), true);
  } else if (key == "QUICKSAVESELECTED") {
    if (selectedCount() != 0) SaveSelectedImagesToFolder(dumpDirectory(), true);
  } else if (key == "CUSTOMSAVEALL") {
    const std::string folder = pick("Select the folder where you want to save all of the current pictures...");
    if (!folder.empty()) SaveAllImagesToFolder(folder, false);
  } else if (key == "CUSTOMSAVESELECTED") {
    // For the selected variant, an empty selection returns before the folder dialog opens;
    // CUSTOMSAVEALL opens the dialog without such a check.
    if (selectedCount() == 0) return true;
    const std::string folder = pick("Select the folder where you want to save the selected pictures...");
    if (!folder.empty()) SaveSelectedImagesToFolder(folder, false);
  } else if (key == "DELETEATTS") {
    eh([&] { mpa::DeleteAllAttachments(m_objMessage); });
  } else if (key == "EXPORT") {
    eh([&] { ShowExportForm(lvwCallingMode::Wizard, m_objMessage); });
  } else {
    return false;
  }
  return true;
}

}  // namespace lumivane
