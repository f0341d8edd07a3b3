// The "Export Attachments" dialog: gathers the messages and options for one
// export run and keeps its options in the settings.
#include "attachments/frm_export.h"

#include <array>
#include <exception>

#include "attachments/batch_export.h"
#include "attachments/browse_for_folder.h"
#include "attachments/file_names.h"
#include "host/outlook.h"
#include "host/store.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/screen.h"
#include "platform/fso/fso.h"
#include "platform/shell/programs.h"
#include "runtime/convert.h"
#include "runtime/ref.h"
#include "settings/addin_state.h"
#include "settings/app.h"
#include "settings/helpers.h"
#include "settings/reg_settings.h"

#include "platform/system_guard.h"

namespace lumivane {

using runtime::Ref;

namespace {

namespace forms = platform::forms;

// The page of the maker's web site on exporting attachments.
constexpr const char* kExportHelpPage = "http://www.quenstor.com/lumivane/help/exportattachments.htm";

// The option groups in the order the settings number them.
template <class F>
std::array<forms::msforms::OptionButton*, 4> ExportOptionsOf(F& f) {
  // The order matches the number stored by BatchSaveLastExportOption. BatchSaveAttachments casts
  // the index straight to ExportOptions::Naming, so reordering these buttons would change both
  // what stored numbers mean and which naming an export uses.
  return {&*f.optOutputFolder, &*f.optEmailFolders, &*f.optAppendSubject, &*f.optAppendSubjectToEnd};
}
template <class F>
std::array<forms::msforms::OptionButton*, 4> FileOptionsOf(F& f) {
  // This order is not the order the captions appear in: index 2 is optAll, which
  // kDefaultFileOption relies on. BatchSaveAttachments maps each index through kFilters, which
  // must list the filters in this same order.
  return {&*f.optImagesOnly, &*f.optExcludeImages, &*f.optAll, &*f.optSpecifiedFileTypes};
}
// These are the indexes used when a stored number names no option, or when no button of a group is
// selected.
constexpr long kDefaultExportOption = 0;  // optOutputFolder
constexpr long kDefaultFileOption = 2;    // optAll

// Returns the index of the first selected button, or the fallback when none is selected, so
// callers always get a usable index into a four-element array.
long SelectedIndex(const std::array<forms::msforms::OptionButton*, 4>& group, long fallback) {
  for (std::size_t i = 0; i < group.size(); ++i)
    if (group[i]->Value()) return static_cast<long>(i);
  return fallback;
}

// A check box as a stored Boolean: True is -1.
long AsStored(bool value) { return value ? -1 : 0; }

// Each call goes from the global application object to its active explorer again, so counts and
// folders reflect the window as it is at that moment.
host::Explorer& ActiveExplorer() { return Ref(Ref(g_objOutlook).ActiveExplorer()); }

}  // namespace

// Builds the controls once, before Form_Load fills in anything that depends on the calling window
// or the settings.
void frmExport::Design() {
  Caption("Export Attachments");
  BorderStyle(forms::vbFixedDialog);
  FontName("Arial");
  // Wide enough for the captions in the desktop's font.
  Width(9900);
  Height(9030);

  lblMessages->Caption("Export attachments:");
  optSelectedMessages->GroupName("Messages");
  optSelectedMessages->Caption("From Selected Messages (Default)");
  optSelectedMessages->Value(true);
  optAllMessages->GroupName("Messages");
  optAllMessages->Caption("All Messages in Folder");
  lblSavePath->Caption("Export to this folder:");
  lblBrowse->Caption("Browse...");
  lblBrowse->ForeColor(0xFF0000L);  // blue, as a link
  lblNaming->Caption("File names:");
  for (auto* o : ExportOptionsOf(*this)) o->GroupName("Naming");
  optOutputFolder->Caption("Save to output folder with original file name(s) (Default)");
  optEmailFolders->Caption("Save to new sub-folders named after the message Subject");
  optAppendSubject->Caption("*Append message Subject text to beginning of file name");
  optAppendSubjectToEnd->Caption("Append message Subject in brackets after the file name");
  lblAppendSep->Caption("*Use this as separator text between the Subject (or custom text as per below) and file name:");
  chkUseAppendSubstitution->Caption(
      "For both Append Options, use this custom text instead of the message Subject line:");
  lblFileTypes->Caption("File types:");
  for (auto* o : FileOptionsOf(*this)) o->GroupName("FileTypes");
  optAll->Caption("All file types (Default)");
  optImagesOnly->Caption("Only image attachments");
  optExcludeImages->Caption("Exclude image attachments");
  optSpecifiedFileTypes->Caption("Only files with these extensions (comma delimited - e.g. .bmp, .txt):");
  chkIncludeReport->Caption("Attach a report to each message listing every file saved and its folder");
  chkDelete->Caption("Delete all of the attachments that meet the criteria chosen from the message after export");
  cmdOK->Caption("OK");
  cmdOK->Default(true);
  cmdCancel->Caption("Cancel");
  cmdCancel->Cancel(true);
  imgHelp->Picture("Help");
  imgHelp->ToolTipText("Click here for online help about exporting attachments on the Quenstor web site");
  // The dependents follow the options selected when the form loads.
  for (forms::Control* c :
       {static_cast<forms::Control*>(&*lblAppendSep), static_cast<forms::Control*>(&*txtSep),
        static_cast<forms::Control*>(&*chkUseAppendSubstitution), static_cast<forms::Control*>(&*txtSubstitutionAppend),
        static_cast<forms::Control*>(&*txtSpecifiedFileTypes)})
    c->Enabled(false);
  LayOut();

  optSelectedMessages->Click = [this] { ShowMessageCount(false); };
  optAllMessages->Click = [this] { ShowMessageCount(true); };
  // Only the two Append options enable the separator and substitution controls; the other two
  // naming options disable them again.
  optOutputFolder->Click = [this] { AppendOptions_Click(false); };
  optEmailFolders->Click = [this] { AppendOptions_Click(false); };
  optAppendSubject->Click = [this] { AppendOptions_Click(true); };
  optAppendSubjectToEnd->Click = [this] { AppendOptions_Click(true); };
  for (auto* o : FileOptionsOf(*this)) o->Click = [this] { FileOptions_Click(); };
  txtSep->KeyPress = [this](int& KeyAscii) { FilterKeyPress(KeyAscii); };
  txtSubstitutionAppend->KeyPress = [this](int& KeyAscii) { FilterKeyPress(KeyAscii); };
  lblBrowse->Click = [this] { lblBrowse_Click(); };
  lblBrowse->MouseMove = [](int, int, float, float) { modPictureAttachments::ShowHandCursor(); };
  imgHelp->Click = [this] { imgHelp_Click(); };
  imgHelp->MouseMove = [](int, int, float, float) { modPictureAttachments::ShowHandCursor(); };
  cmdOK->Click = [this] { cmdOK_Click(); };
  cmdCancel->Click = [this] { cmdCancel_Click(); };
}

// Positions use the same units as Width and Height in Design. The dependent controls are indented
// under the option that enables them.
void frmExport::LayOut() {
  lblCaption->Move(120, 120, 9540, 420);
  lblMessages->Move(120, 660, 9540, 240);
  optSelectedMessages->Move(360, 930, 3900, 255);
  optAllMessages->Move(360, 1200, 9300, 255);
  lblMessageCount->Move(360, 1490, 9300, 240);
  lblSavePath->Move(120, 1830, 6600, 240);
  txtSavePath->Move(360, 2100, 8100, 300);
  lblBrowse->Move(8580, 2130, 1080, 240);
  lblNaming->Move(120, 2550, 9540, 240);
  optOutputFolder->Move(360, 2820, 9300, 255);
  optEmailFolders->Move(360, 3090, 9300, 255);
  optAppendSubject->Move(360, 3360, 9300, 255);
  optAppendSubjectToEnd->Move(360, 3630, 9300, 255);
  lblAppendSep->Move(600, 3930, 8100, 420);
  txtSep->Move(8760, 3960, 900, 300);
  chkUseAppendSubstitution->Move(600, 4410, 9060, 255);
  txtSubstitutionAppend->Move(840, 4710, 8820, 300);
  lblFileTypes->Move(120, 5130, 9540, 240);
  optAll->Move(360, 5400, 3900, 255);
  optImagesOnly->Move(5070, 5400, 4590, 255);
  optExcludeImages->Move(360, 5670, 3900, 255);
  optSpecifiedFileTypes->Move(360, 5940, 9300, 255);
  txtSpecifiedFileTypes->Move(600, 6240, 9060, 300);
  chkIncludeReport->Move(120, 6690, 9540, 255);
  chkDelete->Move(120, 6990, 9540, 255);
  imgHelp->Move(120, 7830, 480, 480);
  cmdOK->Move(7140, 7830, 1200, 375);
  cmdCancel->Move(8460, 7830, 1200, 375);
}

// Each step is its own rn call, so a failing one, such as reading the current folder's name, does
// not keep the later steps, the save path and the stored options, from running.
void frmExport::Form_Load() {
  runtime::ResumeNext rn;
  if (FromExplorer()) {
    rn([&] {
      lblCaption->Caption(std::string("Use the options below to specify how to export attachments from the chosen "
                                      "messages or ") +
                          "all messages in the active folder.");
    });
    rn([&] { optSelectedMessages->Caption("From Selected Messages (Default)"); });
    rn([&] { ShowMessageCount(false); });
    // The folder's name is added to the caption, e.g. "All Messages in Folder Inbox".
    rn([&] { optAllMessages->Caption("All Messages in Folder " + Ref(ActiveExplorer().CurrentFolder()).Name()); });
  } else {
    rn([&] {
      lblCaption->Caption(
          m_lngCallingMode == lvwCallingMode::Inspector
              ? "Use the options below to specify how to export attachments from the currently open message."
              : "Use the options below to specify how to export attachments from the currently selected message.");
    });
    rn([&] { optSelectedMessages->Caption("From Current Message (Default)"); });
    // Outside the main window, the dialog's own caption names the subject of the one message it
    // exports.
    rn([&] { Caption("Export Attachments from '" + Ref(m_objCurrentMessage).Subject() + "'"); });
    // Only the message on show is exported from a message window or the
    // preview window, never the main window's selection or folder.
    rn([&] { optAllMessages->Enabled(false); });
  }
  rn([&] { txtSavePath->Text(Ref(g_objSettings).PictureDumpDirectory()); });
  rn([&] { SelectStoredOptions(); });
}

void frmExport::SelectStoredOptions() {
  RegSettings& settings = Ref(g_objSettings);
  // A stored number that names no option selects the default one.
  long exportOption = settings.BatchSaveLastExportOption();
  if (exportOption < 0 || exportOption > 3) exportOption = kDefaultExportOption;
  long fileOption = settings.BatchSaveLastFileOption();
  if (fileOption < 0 || fileOption > 3) fileOption = kDefaultFileOption;
  // These run after the range checks, so the casts below are always in 0..3.
  runtime::ResumeNext rn;
  rn([&] { ExportOptionsOf(*this)[static_cast<std::size_t>(exportOption)]->Value(true); });
  rn([&] { FileOptionsOf(*this)[static_cast<std::size_t>(fileOption)]->Value(true); });
  rn([&] { txtSpecifiedFileTypes->Text(settings.BatchSaveFileExtensions()); });
  rn([&] { txtSep->Text(settings.AppendSubjectToAttachmentFileNameAndUseThisAsTheFollowingCharacter()); });
  rn([&] { txtSubstitutionAppend->Text(settings.AttachmentExportAppendSubstitutionText()); });
  // Booleans are stored as -1/0 (see AsStored); any non-zero value reads as checked.
  rn([&] { chkUseAppendSubstitution->Value(settings.AttachmentExportUseAppendSubstitutionText() != 0); });
  rn([&] { chkIncludeReport->Value(settings.AttachmentExportIncludeExportReport() != 0); });
  rn([&] { chkDelete->Value(settings.AttachmentExportDeleteAfterSave() != 0); });
}

// Computes the count shown under the message options. From another window it is 1 if a message is
// set and 0 otherwise; a failed count call leaves 0. For example, 240 items in the folder shows
// "(Number of chosen messages based on selection: 240)"; the text is put in parentheses only for
// the all-messages option.
void frmExport::ShowMessageCount(bool allMessages) {
  runtime::ResumeNext rn;
  long count = 0;
  if (!FromExplorer()) {
    count = m_objCurrentMessage ? 1 : 0;
  } else if (allMessages) {
    rn([&] { count = Ref(Ref(ActiveExplorer().CurrentFolder()).Items()).Count(); });
  } else {
    rn([&] { count = Ref(ActiveExplorer().Selection()).Count(); });
  }
  const std::string text = "Number of chosen messages based on selection: " + runtime::CStr(count);
  rn([&] { lblMessageCount->Caption(allMessages ? "(" + text + ")" : text); });
}

void frmExport::AppendOptions_Click(bool enabled) {
  runtime::ResumeNext rn;
  rn([&] { txtSep->Enabled(enabled); });
  rn([&] { lblAppendSep->Enabled(enabled); });
  rn([&] { chkUseAppendSubstitution->Enabled(enabled); });
  rn([&] { txtSubstitutionAppend->Enabled(enabled); });
}

void frmExport::FileOptions_Click() {
  // The extension box is enabled only while optSpecifiedFileTypes is selected; each of the four
  // file options reruns this check.
  runtime::ResumeNext()([&] { txtSpecifiedFileTypes->Enabled(optSpecifiedFileTypes->Value()); });
}

void frmExport::FilterKeyPress(int& KeyAscii) {
  // A character is a text of its own here: "/" is refused, a blank is not.
  std::string typed;
  if (KeyAscii > 0 && KeyAscii < 0x80) typed = std::string(1, static_cast<char>(KeyAscii));
  if (names::IsValidFileName(typed)) return;
  // Zeroing KeyAscii through the reference is what drops the key before the message is shown.
  KeyAscii = 0;
  runtime::ResumeNext()([&] { names::ShowInvalidFileNameMessage(); });
}

void frmExport::lblBrowse_Click() {
  runtime::ResumeNext rn;
  std::string folder;
  rn([&] { folder = BrowseForFolder().BrowseFolders2(hWnd(), "Select a folder to export the attachments to..."); });
  // An empty result, as when the folder browser is cancelled, leaves the typed path unchanged.
  if (!folder.empty()) rn([&] { txtSavePath->Text(folder); });
}

void frmExport::imgHelp_Click() {
  runtime::ResumeNext()([&] {
    platform::shell::StartProgram(std::string("explorer.exe") + " " + kExportHelpPage, platform::shell::vbNormalFocus);
  });
}

// Only hides the dialog; unloading is left to whoever showed it (see ShowExportForm).
void frmExport::cmdCancel_Click() {
  m_blnCancelled = true;
  runtime::ResumeNext()([&] { Hide(); });
}

bool frmExport::CheckOK() {
  // Selections are checked only for the selected-messages option. All Messages in Folder goes
  // ahead even for an empty folder, and ends in the "Nothing Exported" box.
  if (optSelectedMessages->Value()) {
    if (FromExplorer()) {
      // A count that cannot be read counts as 0 and is refused as an empty selection.
      const long selected = runtime::ValueOr([] { return Ref(ActiveExplorer().Selection()).Count(); }, 0L);
      if (selected < 1) {
        forms::MsgBox("No messages are currently selected.", forms::vbExclamation, "Invalid Selection");
        return false;
      }
    } else if (!m_objCurrentMessage) {
      forms::MsgBox("There is no message on show to export the attachments from.", forms::vbExclamation,
                    "Invalid Message");
      return false;
    } else if (runtime::ValueOr([&] { return Ref(m_objCurrentMessage->Attachments()).Count(); }, 0L) == 0) {
      forms::MsgBox("The selected message does not contain any attachments.", forms::vbExclamation, "Invalid Message");
      return false;
    }
  }
  const std::string path = txtSavePath->Text();
  // The empty test comes first, so FolderExists is never asked about an empty path. A failure to
  // create the file-system object also yields false and so the "Invalid Folder" box.
  if (!runtime::ValueOr([&] { return !path.empty() && names::RequireFSO()->FolderExists(path); }, false)) {
    forms::MsgBox("The '" + path + "' directory is invalid or does not exists.  Please choose " + "a valid folder.",
                  forms::vbExclamation, "Invalid Folder");
    return false;
  }
  // Any answer other than Yes, including a failed box, returns false, so OK stores nothing and
  // exports nothing.
  if (chkDelete->Value()) {
    // Only a Yes deletes: a box that could not be asked is a No.
    const long answer = runtime::ValueOr(
        [] {
          return forms::MsgBox("Are you sure you want to permanently delete the attachments from these messages?",
                               forms::vbQuestion | forms::vbYesNo, "Delete Attachments?");
        },
        static_cast<long>(forms::vbNo));
    if (answer != forms::vbYes) return false;
  }
  return true;
}

// Writes every option back in the form the settings expect, indexes for the option groups and -1/0
// for the check boxes, and then calls Update. It is called only after CheckOK has passed.
void frmExport::StoreOptions() {
  RegSettings& settings = Ref(g_objSettings);
  settings.BatchSaveLastExportOption(SelectedIndex(ExportOptionsOf(*this), kDefaultExportOption));
  settings.BatchSaveLastFileOption(SelectedIndex(FileOptionsOf(*this), kDefaultFileOption));
  settings.BatchSaveFileExtensions(txtSpecifiedFileTypes->Text());
  settings.AppendSubjectToAttachmentFileNameAndUseThisAsTheFollowingCharacter(txtSep->Text());
  settings.AttachmentExportAppendSubstitutionText(txtSubstitutionAppend->Text());
  settings.AttachmentExportUseAppendSubstitutionText(AsStored(chkUseAppendSubstitution->Value()));
  settings.AttachmentExportIncludeExportReport(AsStored(chkIncludeReport->Value()));
  settings.AttachmentExportDeleteAfterSave(AsStored(chkDelete->Value()));
  settings.Update();
}

// After an export the dialog stays open. A refused check returns before anything is stored.
void frmExport::cmdOK_Click() {
  runtime::ResumeNext rn;
  bool ready = false;
  rn([&] { ready = CheckOK(); });
  if (!ready) return;
  rn([&] { StoreOptions(); });
  bool allMessages = false;
  rn([&] { allMessages = optAllMessages->Value(); });
  rn([&] { BatchSaveAttachments(allMessages); });
}

// Every step that might fail goes through eh, which shows an error box naming this method and
// form. The mouse pointer is saved here and restored on both exit paths below.
void frmExport::BatchSaveAttachments(bool allMessages) {
  const runtime::ErrorSite site{"BatchSaveAttachments", runtime::ModuleKind::Form, "frmExport"};
  runtime::OnError eh([&](const runtime::Error& e) { ShowErrorBox(e, site, "."); });
  forms::ScreenObject& screen = forms::Screen();
  const int pointer = screen.MousePointer();
  eh([&] { screen.MousePointer(forms::vbHourglass); });
  const auto restoreCursor = [&] { eh([&] { screen.MousePointer(pointer); }); };

  ExportOptions options;
  using Naming = ExportOptions::Naming;
  using Filter = ExportOptions::Filter;
  eh([&] {
    options.folder = txtSavePath->Text();
    options.naming = static_cast<Naming>(SelectedIndex(ExportOptionsOf(*this), kDefaultExportOption));
    constexpr std::array<Filter, 4> kFilters = {Filter::ImagesOnly, Filter::ExcludeImages, Filter::All,
                                                Filter::SpecifiedFileTypes};
    // For example, optAll selected gives index 2 and so Filter::All.
    options.filter = kFilters[static_cast<std::size_t>(SelectedIndex(FileOptionsOf(*this), kDefaultFileOption))];
    options.separator = txtSep->Text();
    options.useSubstitution = chkUseAppendSubstitution->Value();
    options.substitution = txtSubstitutionAppend->Text();
    options.includeReport = chkIncludeReport->Value();
    options.deleteAfterSave = chkDelete->Value();
  });
  // The extension list is parsed before any message is gathered, so a bad list stops the run
  // before anything is exported or deleted.
  if (options.filter == Filter::SpecifiedFileTypes &&
      !ParseExtensionList(txtSpecifiedFileTypes->Text(), options.extensions)) {
    eh([] {
      forms::MsgBox(std::string("Error parsing the list of file extensions.  Please verify that all file extensions "
                                "contain a leading period and are followed by a comma."),
                    forms::vbExclamation, "Invalid File Extension(s)");
    });
    restoreCursor();
    return;
  }

  // The items are collected into a vector first, so the export loops over a fixed list rather than
  // the live selection or folder.
  std::vector<std::shared_ptr<host::Item>> items;
  if (!FromExplorer()) {
    items.push_back(m_objCurrentMessage);
  } else {
    eh([&] {
      host::Explorer& explorer = ActiveExplorer();
      const auto list = allMessages ? Ref(explorer.CurrentFolder()).Items() : explorer.Selection();
      items.assign(Ref(list).begin(), list->end());
    });
  }

  // The run receives eh, so its errors appear in the same error boxes as the rest of this method.
  ExportRun run(std::move(options), eh);
  for (const auto& item : items) {
    run.Export(item);
    // The loop stops at the first item after which the run reports itself stopped; later items are
    // not touched.
    if (run.Stopped()) break;
  }
  // Finish runs whether the loop completed or stopped, and before the pointer is restored and the
  // count is read.
  run.Finish();
  restoreCursor();

  const std::int32_t count = run.Exported();
  // Only a count of 1 takes the singular; 3 gives "3 attachments were exported."
  const std::string exported = count == 1 ? std::string("1") + " attachment was exported."
                                          : runtime::CStr(static_cast<long>(count)) + " attachments were exported.";
  eh([&] {
    // One box for a folder that takes nothing more, not one per attachment left.
    if (run.Stopped())
      forms::MsgBox(exported + "  The export stopped at '" + run.StoppedAt() + "': " + run.StopReason() +
                        "  The attachments not exported stay in their messages.",
                    forms::vbExclamation, "Save Error");
    else if (count == 0)
      forms::MsgBox("No attachments met the specified conditions.", forms::vbInformation, "Nothing Exported");
    else
      forms::MsgBox(exported, forms::vbInformation, "Export Complete");
  });
}

// Unload runs whether Show returns or throws, so the form is unloaded before any error of the
// modal show reaches the caller.
void ShowExportForm(lvwCallingMode mode, std::shared_ptr<host::Item> message) {
  auto form = forms::Default<frmExport>();
  form->CallingMode(mode);
  form->CurrentMessage(std::move(message));
  std::exception_ptr failure;
  try {
    form->Show(forms::vbModal);
  } catch (...) {
    failure = std::current_exception();
  }
  forms::Unload(*form);
  if (failure) std::rethrow_exception(failure);
}

}  // namespace lumivane
