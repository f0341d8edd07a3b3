// Steps the Explorer's and Inspector's commands share: refusals, questions,
// saving one message's attachments and the report of a save run.
#include "outlook/command_steps.h"

#include "windows/frm_main.h"
#include "windows/frm_slideshow.h"

#include "attachments/attachments.h"
#include "host/store.h"
#include "outlook/out_addin.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/fso/fso.h"
#include "runtime/convert.h"
#include "runtime/ref.h"
#include "settings/reg_settings.h"

#include "platform/system_guard.h"

namespace lumivane::commands {

using runtime::Ref;

namespace forms = platform::forms;

// False whenever no default frmMain instance exists; the Loaded test is reached only after that
// check.
bool PreviewWindowLoaded() { return forms::DefaultInstanceExists<frmMain>() && forms::Default<frmMain>()->Loaded(); }

void UnloadPictureWindows() {
  // The slideshow first: the preview's close then finds no show using the
  // folder and empties it.
  if (forms::DefaultInstanceExists<frmSlideshow>()) forms::Unload(forms::Default<frmSlideshow>());
  // Runs after the slideshow has gone, so the preview is the last of the two to close.
  UnloadPreviewWindow();
}

void UnloadPreviewWindow() {
  if (forms::DefaultInstanceExists<frmMain>()) forms::Unload(forms::Default<frmMain>());
}

void UnloadPreviewWindowOf(const std::shared_ptr<host::Item>& item) {
  // A null item or an absent preview leaves everything as it is.
  if (!item || !forms::DefaultInstanceExists<frmMain>()) return;
  auto preview = forms::Default<frmMain>();
  // Compares pointers, so only the very item object the preview holds closes it.
  if (preview->CurrentMessage() == item) forms::Unload(*preview);
}

void ShowNotDownloaded(runtime::OnError& h) {
  // A failing box goes to the command's handler instead of ending the command.
  h([&] {
    forms::MsgBox(std::string("Only the header has been downloaded for this message.  Until the entire item is "
                              "available, ") +
                      "any present attachments cannot be retrieved.",
                  forms::vbExclamation, "Message Not Downloaded");
  });
}

namespace {

// The question before a quick-save into `folder`; `where` names the
// messages (" in the selected message(s) "). True: the person said Yes.
bool ConfirmQuickSave(runtime::OnError& h, bool picturesOnly, const std::string& folder, std::string_view where) {
  const std::string text = std::string(picturesOnly ? "Are you sure you want to save the picture attachments"
                                                    : "Are you sure you want to save the attachments") +
                           std::string(where) + "to the '" + folder + "' folder?" + "\r\n\r\n" +
                           "Note: You can change the default location for saving attachments in the Settings screen.";
  // Starts at No, so a question box that fails counts as a refusal and nothing is saved.
  long answer = forms::vbNo;
  h([&] { answer = forms::MsgBox(text, forms::vbQuestion | forms::vbYesNo, "Save Pictures?"); });
  return answer == forms::vbYes;
}

bool QuickSaveFolderExists(runtime::OnError& h, const std::string& folder) {
  bool exists = false;
  // If the existence test itself fails, the save stops without the Invalid Folder box.
  if (!h([&] { exists = Ref(FSO()).FolderExists(folder); })) return false;
  if (exists) return true;
  h([&] {
    forms::MsgBox("The '" + folder + "' directory is invalid or does not exist.  Please change " +
                      "the location of your default Quick-save folder in the Settings screen.",
                  forms::vbExclamation, "Invalid Folder");
  });
  return false;
}

}  // namespace

void QuickSave(runtime::OnError& h, bool picturesOnly, std::string_view where, const std::function<long()>& save) {
  std::string folder;
  long doNotPrompt = 0;
  // A failure reading either setting ends the quick-save before any question or saving.
  if (!h([&] {
        folder = Ref(g_objSettings).PictureDumpDirectory();
        doNotPrompt = g_objSettings->DoNotPromptBeforeQuickSave();
      })) {
    return;
  }
  // Any nonzero DoNotPromptBeforeQuickSave skips the question; zero asks it.
  if (doNotPrompt == 0 && !ConfirmQuickSave(h, picturesOnly, folder, where)) return;
  if (!QuickSaveFolderExists(h, folder)) return;
  // `save` runs only once the folder is known to exist and the person has agreed, if asked.
  const long saved = save();
  std::string dump;
  // The folder is read again after saving, and the report comes only when both the count is
  // nonzero and that read succeeds.
  if (saved != 0 && h([&] { dump = Ref(g_objSettings).PictureDumpDirectory(); }))
    ReportSaved(h, saved, picturesOnly, dump, true);
}

long SaveItem(runtime::OnError& h, const std::shared_ptr<host::Item>& item, bool picturesOnly,
              const std::string& folder, bool& cancelled) {
  std::shared_ptr<host::Attachments> attachments;
  long count = 0;
  // If this fails, count stays 0 and the loop adds nothing, but SaveAttachments still runs with
  // the empty collection.
  h([&] {
    attachments = Ref(item).Attachments();
    count = Ref(attachments).Count();
  });
  AttachmentCollection collection;
  // Attachments are numbered from 1 to Count; a failure on one skips only that attachment.
  for (long i = 1; i <= count; ++i) {
    h([&] {
      auto attachment = attachments->Item(i);
      // The key joins file name and index, e.g. "photo.jpg" at index 2 gives "photo.jpg_2", so two
      // attachments with one name get distinct keys.
      collection.Add(attachment, Ref(attachment).FileName() + "_" + runtime::CStr(attachment->Index()));
    });
  }
  std::string path = folder;
  long saved = 0;
  // If the save call fails, saved stays 0.
  h([&] { modPictureAttachments::SaveAttachments(collection, picturesOnly, path, cancelled, saved); });
  return saved;
}

void ReportSaved(runtime::OnError& h, long saved, bool picturesOnly, const std::string& folder, bool quickSave) {
  if (saved == 0) return;
  const std::string to = quickSave ? "to the '" : "to '";
  const std::string end = quickSave ? "' folder." : "'.";
  std::string text;
  // For example, 3 pictures quick-saved into C:\Pics read "3 image attachments have been saved to
  // the 'C:\Pics' folder."
  if (saved == 1)
    text = std::string(picturesOnly ? "One image attachment has been saved " : "One attachment has been saved ");
  else
    text =
        runtime::CStr(saved) + (picturesOnly ? " image attachments have been saved " : " attachments have been saved ");
  text += to + folder + end;
  // The SAVE COMPLETE box is shown through the command's handler, like the other boxes.
  h([&] { forms::MsgBox(text, forms::vbInformation, "SAVE COMPLETE"); });
}

}  // namespace lumivane::commands
