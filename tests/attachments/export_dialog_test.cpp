// The export dialog driven as a person would: options chosen, OK, Cancel;
// what lands in the folder, what stays in the messages, the report and the
// options remembered for the next time.

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "attachments/attachments_fixture.h"
#include "attachments/file_names.h"
#include "attachments/frm_export.h"
#include "host/outlook.h"
#include "settings/reg_settings.h"

namespace attachments_test {
namespace {

using Strings = std::vector<std::string>;
using Choose = std::function<void(frmExport&)>;
namespace user = forms::user;

// Name under which the fake UI finds the dialog to drive and records its notices.
constexpr const char* kDialog = "frmExport";

// Every file under the folder, as paths relative to it, sorted.
Strings Tree(const std::string& folder) {
  Strings out;
  // Directories are walked, but only regular files are listed, so an empty sub-folder adds
  // nothing; a missing folder makes the iterator throw.
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
    if (e.is_regular_file()) out.push_back(std::filesystem::relative(e.path(), folder).string());
  // Sorted, so that comparisons do not depend on the order in which the file system lists entries.
  std::sort(out.begin(), out.end());
  return out;
}

// File names of the item's attachments in the item's own order, used to see which originals remain
// after deletion.
Strings Names(const std::shared_ptr<host::Item>& item) {
  Strings out;
  for (const auto& a : item->AttachmentList()) out.push_back(a->FileName());
  return out;
}

std::string ContentOf(const std::shared_ptr<host::Attachment>& a) {
  // Content() answers a byte array; the range constructor turns it into a string so whole report
  // texts can be compared.
  const auto bytes = a->Content();
  return {bytes.begin(), bytes.end()};
}

// An attachment whose bytes, when they are first read for a save, let the
// world change first: another program at work between two attachments.
host::AttachmentData Meanwhile(std::string fileName, std::string content, std::function<void()> change) {
  class Source : public host::ContentSource {
   public:
    // A null change, as in rows with nothing to do meanwhile, is skipped by the test in Read.
    Source(std::string content, std::function<void()> change)
        : content_(std::move(content)), change_(std::move(change)) {}
    runtime::ByteArray Read() const override {
      // std::exchange clears change_ before it runs, so the change fires at most once even if the
      // bytes are read again; change_ is mutable because Read is const.
      if (change_) std::exchange(change_, nullptr)();
      return runtime::ByteArray(content_.begin(), content_.end());
    }

   private:
    std::string content_;
    mutable std::function<void()> change_;
  };
  host::AttachmentData a = Att(std::move(fileName));
  // Replaces the plain content made by Att, so every save of this attachment reads through Source.
  a.content = std::make_shared<Source>(std::move(content), std::move(change));
  return a;
}

class ExportTest : public AttachmentsTest {
 protected:
  void SetUp() override {
    AttachmentsTest::SetUp();
    // Makes target the stored export folder, so a dialog opened without Into exports there.
    g_objSettings->PictureDumpDirectory(target);
    g_objSettings->BatchSaveLastFileOption(2);  // all file types, as last chosen
    // Opens a main window on the inbox; the tests select messages in it, and Explorer mode exports
    // that selection.
    explorer = mail.App()->OpenExplorer({.folder = inbox});
  }

  // Opens the dialog as the window of `mode` does; the person chooses, runs
  // the export with OK (when `ok`) and closes the dialog with Cancel.
  void Run(const Choose& choose, lvwCallingMode mode = lvwCallingMode::Explorer,
           std::shared_ptr<host::Item> message = nullptr, bool ok = true) {
    // The handler is captured by reference and runs while ShowExportForm shows the dialog, so
    // choose, ok and the fixture fields are used before Run returns.
    ui->DriveOnce<frmExport>(kDialog, [&](frmExport& f) {
      // Described before any choice is made, so seen holds the dialog as first shown, with the
      // options restored from the settings.
      seen = forms::DescribeForm(f);
      if (choose) choose(f);
      // OK runs the export but leaves the dialog open; only the Cancel after it closes the dialog.
      if (ok) user::Click(*f.cmdOK);
      user::Click(*f.cmdCancel);
    });
    // A message is passed only for the Inspector and Wizard modes; Explorer mode uses the
    // selection of the main window.
    ShowExportForm(mode, std::move(message));
  }

  // Paste replaces the whole text of the save path box with folder.
  static void Into(frmExport& f, const std::string& folder) { user::Paste(*f.txtSavePath, folder); }

  // Title and prompt of every box so far, in order; the style is left out.
  std::vector<std::pair<std::string, std::string>> BoxesSeen() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& b : boxes->Log()) out.emplace_back(b.title, b.prompt);
    return out;
  }

  // The main window opened in SetUp, whose selection the Explorer-mode tests set.
  std::shared_ptr<host::Explorer> explorer;
  std::string seen;  // the dialog as it was first shown
};

TEST_F(ExportTest, SelectedMessagesOrTheWholeFolder) {
  auto beach = Message({Att("beach.jpg")}, "Beach");
  auto notes = Message({Att("notes.txt")}, "Notes");
  auto report = inbox->AddItem({.itemClass = host::olReport, .subject = "Report", .attachments = {Att("r.txt")}});
  auto empty = Message({}, "Empty");
  // Two of the four inbox items are selected; empty has no attachments, so the first run exports
  // only beach.jpg.
  explorer->Select({beach, empty});

  std::string counts;
  // The first run keeps the default choice of selected messages and the stored target.
  Run([&](frmExport& f) { counts = f.lblMessageCount->Caption() + "|" + f.optAllMessages->Caption(); });
  EXPECT_EQ(counts, "Number of chosen messages based on selection: 2|All Messages in Folder Inbox");
  EXPECT_EQ(Tree(target), (Strings{"beach.jpg"}));

  const std::string all = tmp.MakeDir("all");
  Run([&](frmExport& f) {
    // Choosing the whole folder puts the count in parentheses and counts all four inbox items, the
    // report and the empty message among them.
    user::Click(*f.optAllMessages);
    counts = f.lblMessageCount->Caption();
    Into(f, all);
  });
  EXPECT_EQ(counts, "(Number of chosen messages based on selection: 4)");
  // Mail and post items only: the report's attachment stays where it is.
  EXPECT_EQ(Tree(all), (Strings{"beach.jpg", "notes.txt"}));
  // One box per OK: the singular wording for one attachment, the plural for two.
  EXPECT_EQ(BoxesSeen(),
            (std::vector<std::pair<std::string, std::string>>{{"Export Complete", "1 attachment was exported."},
                                                              {"Export Complete", "2 attachments were exported."}}));
  // OK left the dialog open; Cancel closed it and the caller unloaded it.
  EXPECT_EQ(ui->NoticesOf(kDialog),
            (Strings{"Load", "ShowModal", "Hide", "Unload", "Load", "ShowModal", "Hide", "Unload"}));
  // Each export shows the hourglass and then restores the default pointer, once per run.
  EXPECT_EQ(forms::Screen().MousePointerLog(),
            (std::vector<int>{forms::vbHourglass, forms::vbDefault, forms::vbHourglass, forms::vbDefault}));
  // After the unload, no default instance of the form is left.
  EXPECT_FALSE(forms::DefaultInstanceExists<frmExport>());
  // The report item is neither exported nor saved.
  EXPECT_EQ(report->SaveCount(), 0);
}

TEST_F(ExportTest, TypeFilters) {
  auto item = Message({Att("a.jpg"), Att("b.PNG"), Att("c.JPG"), Att("README"), Att("d.pdf"), Att("e.txt")});
  explorer->Select({item});
  struct Row {
    const char* name;
    // A pointer to the option member lets one loop click whichever option a row names.
    forms::FormControl<forms::msforms::OptionButton> frmExport::*option;
    std::string extensions;
    Strings want;
  };
  const std::vector<Row> rows = {
      {"all", &frmExport::optAll, "", {"README", "a.jpg", "b.PNG", "c.JPG", "d.pdf", "e.txt"}},
      {"pictures, PNG among them", &frmExport::optImagesOnly, "", {"a.jpg", "b.PNG", "c.JPG"}},
      {"no pictures", &frmExport::optExcludeImages, "", {"README", "d.pdf", "e.txt"}},
      // Compared exactly as typed: ".png" does not take "b.PNG".
      {"listed", &frmExport::optSpecifiedFileTypes, ".jpg, .png ,.txt", {"a.jpg", "e.txt"}},
      // Items trimmed of the blanks around them.
      {"listed with blanks", &frmExport::optSpecifiedFileTypes, "  .pdf , .txt", {"d.pdf", "e.txt"}},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string out = tmp.MakeDir("filter" + std::to_string(++n));
    Run([&](frmExport& f) {
      Into(f, out);
      user::Click(*(f.*row.option));
      // The extension box is enabled only while the specified-types option is chosen.
      EXPECT_EQ(f.txtSpecifiedFileTypes->Enabled(), row.option == &frmExport::optSpecifiedFileTypes);
      // Rows without extensions keep whatever text the box already holds.
      if (!row.extensions.empty()) user::Paste(*f.txtSpecifiedFileTypes, row.extensions);
    });
    EXPECT_EQ(Tree(out), row.want);
  }

  // An item without a period, the empty one here, refuses the list.
  boxes->ClearLog();
  // Nothing else is chosen here, so the extensions pasted below are used with whatever file option
  // was last stored.
  const std::string out = tmp.MakeDir("refused");
  Run([&](frmExport& f) {
    Into(f, out);
    user::Paste(*f.txtSpecifiedFileTypes, ".jpg,,.png");
  });
  // The list is refused before any save, so the folder stays empty.
  EXPECT_EQ(Tree(out), Strings{});
  EXPECT_EQ(BoxesSeen(), (std::vector<std::pair<std::string, std::string>>{
                             {"Invalid File Extension(s)",
                              "Error parsing the list of file extensions.  Please verify that all file extensions "
                              "contain a leading period and are followed by a comma."}}));

  // Pictures only passes over a message without any.
  auto text = Message({Att("only.txt")}, "Text");
  explorer->Select({text});
  boxes->ClearLog();
  // With only.txt as its single attachment, pictures only leaves nothing to export, and the box
  // says so instead of reporting zero attachments exported.
  Run([&](frmExport& f) { user::Click(*f.optImagesOnly); });
  EXPECT_EQ(BoxesSeen(), (std::vector<std::pair<std::string, std::string>>{
                             {"Nothing Exported", "No attachments met the specified conditions."}}));
}

TEST_F(ExportTest, SubjectCleaning) {
  // Worked rows: ':' and '?' are dropped, giving "Re photos", and trailing periods go, so
  // "Holiday..." becomes "Holiday" and ".." becomes empty. The outer blanks are trimmed, and in
  // "x. " only the blank goes while the period stays.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"Re: photos?", "Re photos"},
      {"Holiday...", "Holiday"},
      {" a<b>|c*d\"e/f\\g ", "abcdefg"},
      {"..", ""},
      {"x. ", "x."},
      {"", ""},
  };
  for (const auto& [subject, want] : rows) {
    SCOPED_TRACE(subject);
    EXPECT_EQ(names::CleanFileName(subject), want);
  }
  // Removal ignores case, takes every occurrence and keeps what lies between them: "Fwd: FWD: fwd"
  // leaves ": : ".
  EXPECT_EQ(names::RemoveText("Fwd: FWD: fwd", "fwd"), ": : ");
}

TEST_F(ExportTest, FileNameRules) {
  auto item = Message({Att("a.jpg"), Att("README")}, "Re: photos?");
  explorer->Select({item});
  struct Row {
    const char* name;
    forms::FormControl<forms::msforms::OptionButton> frmExport::*option;
    std::string separator;
    std::string substitution;  // empty: the subject
    Strings want;
  };
  // Appending at the end puts the subject in parentheses after a blank, but custom text goes in as
  // typed. Either lands between base and extension, so a.jpg becomes "a (Re photos).jpg" or "a
  // 2024.jpg".
  const std::vector<Row> rows = {
      {"original names", &frmExport::optOutputFolder, "", "", {"README", "a.jpg"}},
      {"a folder per subject", &frmExport::optEmailFolders, "", "", {"Re photos/README", "Re photos/a.jpg"}},
      {"subject first", &frmExport::optAppendSubject, " - ", "", {"Re photos - README", "Re photos - a.jpg"}},
      {"custom text first", &frmExport::optAppendSubject, "_", "Trip", {"Trip_README", "Trip_a.jpg"}},
      // A name without an extension is all base.
      {"subject after", &frmExport::optAppendSubjectToEnd, "", "", {"README (Re photos)", "a (Re photos).jpg"}},
      {"custom text after", &frmExport::optAppendSubjectToEnd, "", " 2024", {"README 2024", "a 2024.jpg"}},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string out = tmp.MakeDir("names" + std::to_string(++n));
    bool dependents = false;
    Run([&](frmExport& f) {
      Into(f, out);
      user::Click(*(f.*row.option));
      // The separator box, its label, the substitution check box and its text are enabled
      // together, only for the two append options; for the other options the choice stops here.
      dependents = f.txtSep->Enabled() && f.lblAppendSep->Enabled() && f.chkUseAppendSubstitution->Enabled() &&
                   f.txtSubstitutionAppend->Enabled();
      if (!dependents) return;
      user::Paste(*f.txtSep, row.separator);
      // Clicks the check box only when its state differs from the row, so it ends checked exactly
      // for the rows that carry custom text.
      if (f.chkUseAppendSubstitution->Value() != !row.substitution.empty()) user::Click(*f.chkUseAppendSubstitution);
      user::Paste(*f.txtSubstitutionAppend, row.substitution);
    });
    EXPECT_EQ(dependents,
              row.option == &frmExport::optAppendSubject || row.option == &frmExport::optAppendSubjectToEnd);
    EXPECT_EQ(Tree(out), row.want);
  }
}

TEST_F(ExportTest, SameSubjectsAndSameNamesInOneRunAreNumberedNotOverwritten) {
  // Photo.JPG and photo.jpg clash although they differ in case, and the second message's photo.jpg
  // goes into the same Trip folder.
  auto first = Message({Att("photo.jpg", "first"), Att("Photo.JPG", "second")}, "Trip");
  auto second = Message({Att("photo.jpg", "third")}, "Trip");
  explorer->Select({first, second});
  // The delete question takes this Yes.
  boxes->Queue(forms::vbYes);
  Run([&](frmExport& f) {
    user::Click(*f.optEmailFolders);
    user::Click(*f.chkDelete);
  });
  // Attachments go from the last to the first of each message.
  EXPECT_EQ(Read(target + "/Trip/Photo.JPG"), "second");
  // Saved after Photo.JPG, photo.jpg gets _1 before its extension; the second message's photo.jpg
  // then takes the next free number, _2.
  EXPECT_EQ(Read(target + "/Trip/photo_1.jpg"), "first");
  EXPECT_EQ(Read(target + "/Trip/photo_2.jpg"), "third");
  // Every copy is intact, so every original goes.
  EXPECT_EQ(Names(first), Strings{});
  EXPECT_EQ(Names(second), Strings{});
  EXPECT_EQ(boxes->Log().back().prompt, "3 attachments were exported.");
}

TEST_F(ExportTest, PicturesOnlyWithDeletionKeepsTheRest) {
  auto item = Message({Att("a.jpg"), Att("doc.pdf"), Att("b.gif")}, "Mixed");
  explorer->Select({item});

  // No to the question: nothing happens and the dialog stays.
  boxes->Queue(forms::vbNo);
  Run([&](frmExport& f) {
    user::Click(*f.optImagesOnly);
    user::Click(*f.chkDelete);
  });
  // Answering No returns before any save: nothing is written and the item is untouched.
  EXPECT_EQ(Tree(target), Strings{});
  EXPECT_EQ(item->SaveCount(), 0);

  boxes->ClearLog();
  boxes->Queue(forms::vbYes);
  Run([&](frmExport& f) {
    user::Click(*f.optImagesOnly);
    user::Click(*f.chkDelete);
  });
  EXPECT_EQ(Tree(target), (Strings{"a.jpg", "b.gif"}));
  // Only the exported pictures are removed; doc.pdf, filtered out, stays, and one save covers both
  // removals.
  EXPECT_EQ(Names(item), Strings{"doc.pdf"});
  EXPECT_EQ(item->SaveCount(), 1);
  EXPECT_EQ(boxes->Log().front().title, "Delete Attachments?");
  EXPECT_EQ(boxes->Log().front().prompt,
            "Are you sure you want to permanently delete the attachments from these messages?");
  EXPECT_EQ(boxes->Log().front().style, forms::vbQuestion | forms::vbYesNo);
}

TEST_F(ExportTest, AFailedSaveIsNeitherCountedNorDeletedAndTheReportSaysSo) {
  auto item = Message({Att("a.jpg", "A"), Att("b.jpg", "B")}, "Trip");
  // Only the first attachment's next SaveAsFile fails, with error 70; the others save normally.
  item->AttachmentList()[0]->Faults().FailNext("SaveAsFile", 70, "Permission denied");
  auto other = Message({Att("c.txt", "C")}, "Other");
  explorer->Select({item, other});
  boxes->Queue(forms::vbYes);
  Run([&](frmExport& f) {
    user::Click(*f.chkIncludeReport);
    user::Click(*f.chkDelete);
  });

  // a.jpg is missing because its save failed; b.jpg and c.txt arrived.
  EXPECT_EQ(Tree(target), (Strings{"b.jpg", "c.txt"}));
  const std::string report = "Attachment Export Report (December 8, 2026).txt";
  // With the report on, each message that had an attachment exported gets a report file, and a.jpg
  // stays because its save failed.
  EXPECT_EQ(Names(item), (Strings{"a.jpg", report}));
  EXPECT_EQ(Names(other), (Strings{report}));
  EXPECT_EQ(item->SaveCount(), 1);
  const std::string header = "Attachment Export Report for message 'Trip' (exported on December 8, 2026)";
  // The report lists outcomes in the order of processing, last attachment first, so b.jpg comes
  // before a.jpg; the dashed line is exactly as long as the header.
  EXPECT_EQ(ContentOf(item->AttachmentList()[1]),
            header + "\r\n" + std::string(header.size(), '-') + "\r\n\r\n" +  //
                "\"b.jpg\" was saved to \"" + target + "/b.jpg\" and deleted from this message.\r\n\r\n" +
                "\"a.jpg\" could not be saved to \"" + target + "/a.jpg\" (Permission denied).\r\n\r\n");
  // The report files are not left behind in the add-in's data folder.
  EXPECT_EQ(Tree(appData + "/Quenstor/Lumivane"), Strings{});

  // Three boxes: the delete question, the error box for a.jpg, and the completion box, which
  // counts only the two saves that succeeded.
  ASSERT_EQ(boxes->Log().size(), 3u);
  EXPECT_EQ(boxes->Log()[1].prompt,
            "Error 70 (Permission denied) in procedure BatchSaveAttachments of Form frmExport.");
  EXPECT_EQ(boxes->Log()[1].title, "Lumivane 1.1 Error");
  EXPECT_EQ(boxes->Log()[2].prompt, "2 attachments were exported.");
}

TEST_F(ExportTest, FromAMessageWindowOrThePreviewOnlyTheMessageOnShow) {
  auto open = Message({Att("open.jpg")}, "Open");
  auto previewed = Message({Att("previewed.jpg")}, "Previewed");
  auto selected = Message({Att("selected.jpg")}, "Selected");
  explorer->Select({selected});
  struct Row {
    lvwCallingMode mode;
    std::shared_ptr<host::Item> message;
    std::string caption;
  };
  // In Inspector and Wizard modes the dialog exports only the passed message, disables the
  // whole-folder option and names that message in its captions; the last caption says open for
  // Inspector and selected for Wizard.
  const std::vector<Row> rows = {
      {lvwCallingMode::Inspector, open,
       "Export Attachments from 'Open'|From Current Message (Default)|Use the options below to specify how to export "
       "attachments from the currently open message."},
      {lvwCallingMode::Wizard, previewed,
       "Export Attachments from 'Previewed'|From Current Message (Default)|Use the options below to specify how to "
       "export attachments from the currently selected message."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.caption);
    bool allOffered = true;
    std::string caption;
    // Yes for the delete question, since the handler turns deletion on.
    boxes->Queue(forms::vbYes);
    Run(
        [&](frmExport& f) {
          allOffered = f.optAllMessages->Enabled();
          caption = f.Caption() + "|" + f.optSelectedMessages->Caption() + "|" + f.lblCaption->Caption();
          // Deletion is switched on only when it is off, so it ends checked whatever state the
          // previous run left stored.
          if (!f.chkDelete->Value()) user::Click(*f.chkDelete);
        },
        row.mode, row.message);
    EXPECT_FALSE(allOffered);
    EXPECT_EQ(caption, row.caption);
    // Every attachment of the passed message was exported and deleted.
    EXPECT_EQ(Names(row.message), Strings{});
  }
  EXPECT_EQ(Tree(target), (Strings{"open.jpg", "previewed.jpg"}));
  // The selection of the main window was never touched.
  EXPECT_EQ(Names(selected), Strings{"selected.jpg"});
  EXPECT_EQ(selected->SaveCount(), 0);
}

TEST_F(ExportTest, RefusalsKeepTheDialogOpen) {
  auto bare = Message({}, "Bare");
  struct Row {
    const char* name;
    lvwCallingMode mode;
    std::shared_ptr<host::Item> message;
    std::string folder;
    std::pair<std::string, std::string> box;
  };
  const std::vector<Row> rows = {
      {"no selection",
       lvwCallingMode::Explorer,
       nullptr,
       target,
       {"Invalid Selection", "No messages are currently selected."}},
      {"no attachments",
       lvwCallingMode::Inspector,
       bare,
       target,
       {"Invalid Message", "The selected message does not contain any attachments."}},
      {"no message",
       lvwCallingMode::Wizard,
       nullptr,
       target,
       {"Invalid Message", "There is no message on show to export the attachments from."}},
      {"no folder",
       lvwCallingMode::Explorer,
       nullptr,
       target + "/missing",
       {"Invalid Folder",
        "The '" + target + "/missing' directory is invalid or does not exists.  Please choose a valid folder."}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows that use target get an empty selection; the missing-folder row gets one selected
    // message, so the folder check is what refuses it.
    explorer->Select(row.folder == target ? std::vector<std::shared_ptr<host::Item>>{}
                                          : std::vector<std::shared_ptr<host::Item>>{Message({Att("x.jpg")})});
    boxes->ClearLog();
    // Each refusal shows one box and exports nothing; Cancel then closes the dialog.
    Run([&](frmExport& f) { Into(f, row.folder); }, row.mode, row.message);
    EXPECT_EQ(BoxesSeen(), (std::vector<std::pair<std::string, std::string>>{row.box}));
  }
  // No row wrote anything.
  EXPECT_EQ(Tree(target), Strings{});
}

TEST_F(ExportTest, TypedSeparatorsRefuseCharactersOfNoFileNameAndTheFolderCanBePicked) {
  explorer->Select({Message({Att("a.jpg")})});
  std::string typed, path;
  // Two answers for the two Browse clicks: the first picks target/picked, the second is cancelled.
  ui->AnswerFolder(target + "/picked");
  ui->CancelFolder();
  // ok is false: only Cancel is clicked, so nothing is exported.
  Run(
      [&](frmExport& f) {
        user::Click(*f.optAppendSubject);
        // Empties the separator first, so it holds only the typed characters.
        user::Paste(*f.txtSep, "");
        // Typed key by key: '/' and ':' are each refused with an Invalid File Name box, while the
        // blank is kept, giving "abc d".
        user::Type(*f.txtSep, "a/b:c d");
        typed = f.txtSep->Text();
        user::Click(*f.lblBrowse);
        user::Click(*f.lblBrowse);  // cancelled: the folder stays
        path = f.txtSavePath->Text();
      },
      lvwCallingMode::Explorer, nullptr, false);
  EXPECT_EQ(typed, "abc d");
  EXPECT_EQ(path, target + "/picked");
  EXPECT_EQ(Titles(), (Strings{"Invalid File Name", "Invalid File Name"}));
  ASSERT_EQ(ui->FolderRequests().size(), 2u);
  // The folder request carries the dialog's own title.
  EXPECT_EQ(ui->FolderRequests()[0].title, "Select a folder to export the attachments to...");
}

TEST_F(ExportTest, OptionsAreRememberedAndAStrayStoredValueFallsBackToTheDefault) {
  explorer->Select({Message({Att("a.txt")})});
  Run([&](frmExport& f) {
    user::Click(*f.optAppendSubjectToEnd);
    user::Click(*f.optSpecifiedFileTypes);
    user::Paste(*f.txtSpecifiedFileTypes, ".txt");
    user::Paste(*f.txtSep, "~");
    user::Paste(*f.txtSubstitutionAppend, " copy");
    user::Click(*f.chkUseAppendSubstitution);
    user::Click(*f.chkIncludeReport);
  });
  RegSettings stored;  // read back from the registry
  // The choice of appending at the end is stored as export option 3, and specified types as file
  // option 3, replacing the 2 set in SetUp.
  EXPECT_EQ(stored.BatchSaveLastExportOption(), 3);
  EXPECT_EQ(stored.BatchSaveLastFileOption(), 3);
  EXPECT_EQ(stored.BatchSaveFileExtensions(), ".txt");
  EXPECT_EQ(stored.AppendSubjectToAttachmentFileNameAndUseThisAsTheFollowingCharacter(), "~");
  EXPECT_EQ(stored.AttachmentExportAppendSubstitutionText(), " copy");
  // Checked boxes are stored as -1 and unchecked ones as 0; deletion was never checked.
  EXPECT_EQ(stored.AttachmentExportUseAppendSubstitutionText(), -1);
  EXPECT_EQ(stored.AttachmentExportIncludeExportReport(), -1);
  EXPECT_EQ(stored.AttachmentExportDeleteAfterSave(), 0);
  EXPECT_EQ(stored.PictureDumpDirectory(), target);

  // Reopened and cancelled without OK, seen shows the stored options restored.
  Run(nullptr, lvwCallingMode::Explorer, nullptr, false);
  EXPECT_NE(seen.find("optAppendSubjectToEnd  MSForms.OptionButton  (o)"), std::string::npos) << seen;
  EXPECT_NE(seen.find("txtSep  TextBox  text \"~\"\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("txtSpecifiedFileTypes  TextBox  text \".txt\"\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("chkIncludeReport  MSForms.CheckBox  [x]"), std::string::npos) << seen;

  // Stray stored values, 7 and -1, fall back to original names and all file types; the separator
  // keeps "~" but is disabled, since no append option is chosen.
  g_objSettings->BatchSaveLastExportOption(7);
  g_objSettings->BatchSaveLastFileOption(-1);
  Run(nullptr, lvwCallingMode::Explorer, nullptr, false);
  EXPECT_NE(seen.find("optOutputFolder  MSForms.OptionButton  (o)"), std::string::npos) << seen;
  EXPECT_NE(seen.find("optAll  MSForms.OptionButton  (o)"), std::string::npos) << seen;
  EXPECT_NE(seen.find("txtSep  TextBox  text \"~\"  (disabled)"), std::string::npos) << seen;
}

// A big folder goes out whole: no limit of a 16-bit count, no silent stop.
TEST_F(ExportTest, TenThousandMessagesAreExportedWhole) {
  // Four attachments each: the count goes past what 16 bits hold.
  constexpr int kMessages = 10000;
  // Ten thousand messages of four attachments each make 40000, more than the 32767 of a signed and
  // the 65535 of an unsigned 16-bit count.
  for (int i = 0; i < kMessages; ++i) {
    const std::string n = std::to_string(i);
    Message({Att("a" + n + ".txt", "x"), Att("b" + n + ".txt", "x"), Att("c" + n + ".txt", "x"),
             Att("d" + n + ".txt", "x")},
            "M");
  }
  const std::string all = tmp.MakeDir("all");
  Run([&](frmExport& f) {
    user::Click(*f.optAllMessages);
    Into(f, all);
  });
  // Every file is present, so no count wrapped or stopped early.
  EXPECT_EQ(Tree(all).size(), static_cast<std::size_t>(4 * kMessages));
  ASSERT_FALSE(boxes->Log().empty());
  EXPECT_EQ(boxes->Log().back().prompt, "40000 attachments were exported.");
}

using ExportRegressions = ExportTest;

// Two runs with deletion into one folder: the second message's photo.jpg
// must not replace the only copy of the first one's. A file already there
// with the same bytes is that copy and stays as it is.
TEST_F(ExportRegressions, AnExportNeverWritesOverAFileOfOtherBytes) {
  // A file already holding "same" and a photo_1.jpg with other bytes are in place before both
  // runs.
  tmp.Write("target/Trip/same.jpg", "same");
  tmp.Write("target/Trip/photo_1.jpg", "from elsewhere");
  auto a = Message({Att("photo.jpg", "A")}, "Trip");
  auto b = Message({Att("photo.jpg", "B"), Att("same.jpg", "same")}, "Trip");
  for (const auto& item : {a, b}) {
    explorer->Select({item});
    boxes->Queue(forms::vbYes);
    Run([&](frmExport& f) {
      user::Click(*f.optEmailFolders);
      if (!f.chkDelete->Value()) user::Click(*f.chkDelete);
    });
  }
  // Run one writes A to photo.jpg. In run two, photo.jpg and photo_1.jpg both hold other bytes, so
  // B goes to photo_2.jpg, while same.jpg already matches its bytes and stays untouched.
  EXPECT_EQ(Read(target + "/Trip/photo.jpg"), "A");
  EXPECT_EQ(Read(target + "/Trip/photo_1.jpg"), "from elsewhere");
  EXPECT_EQ(Read(target + "/Trip/photo_2.jpg"), "B");
  EXPECT_EQ(Read(target + "/Trip/same.jpg"), "same");
  EXPECT_EQ(Tree(target), (Strings{"Trip/photo.jpg", "Trip/photo_1.jpg", "Trip/photo_2.jpg", "Trip/same.jpg"}));
  // Each original has its own intact copy, so each goes.
  EXPECT_EQ(Names(a), Strings{});
  EXPECT_EQ(Names(b), Strings{});
  // The second run counts photo.jpg and same.jpg, the one that matched, which is why b loses both
  // originals.
  EXPECT_EQ(boxes->Log().back().prompt, "2 attachments were exported.");
}

// Sub-folders named after subjects: invisible, bidi and control characters
// leave the name, a subject longer than a name can be is shortened (the
// extension kept in append mode), and every message is exported.
TEST_F(ExportRegressions, SubjectFolderNamesAreCleanedAndShortened) {
  std::string accents;
  // Each é takes two bytes, so cuts at even byte counts fall between characters. The folder name
  // is 254 bytes, the append-first name 250 plus "a.jpg" for 255, and "a (" plus 246 plus ").jpg"
  // also comes to 254.
  for (int i = 0; i < 300; ++i) accents += "\xC3\xA9";  // 300 "é", 600 bytes
  struct Row {
    const char* name;
    std::string subject;
    forms::FormControl<forms::msforms::OptionButton> frmExport::*option;
    Strings want;
  };
  // Removing the zero-width spaces leaves "..", which cleans to an empty subject, so no sub-folder
  // is made and a.jpg lands in the chosen folder itself.
  const std::vector<Row> rows = {
      {"zero-width dots", "\u200b..\u200b", &frmExport::optEmailFolders, {"a.jpg"}},
      {"bidi override", "\u202egpj.exe\u202c \u2066x\u2069", &frmExport::optEmailFolders, {"gpj.exe x/a.jpg"}},
      {"escape sequence", "a\x1b[31mb\x7f", &frmExport::optEmailFolders, {"a[31mb/a.jpg"}},
      {"long subject folder", accents, &frmExport::optEmailFolders, {accents.substr(0, 254) + "/a.jpg"}},
      {"long subject first", accents, &frmExport::optAppendSubject, {accents.substr(0, 250) + "a.jpg"}},
      {"long subject after", accents, &frmExport::optAppendSubjectToEnd, {"a (" + accents.substr(0, 246) + ").jpg"}},
  };
  int n = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string out = tmp.MakeDir("subjects" + std::to_string(++n));
    explorer->Select({Message({Att("a.jpg")}, row.subject)});
    boxes->ClearLog();
    Run([&](frmExport& f) {
      Into(f, out);
      user::Click(*(f.*row.option));
      // The separator is emptied for the append-first row, so the shortened subject runs straight
      // into a.jpg.
      if (row.option == &frmExport::optAppendSubject) user::Paste(*f.txtSep, "");
    });
    EXPECT_EQ(Tree(out), row.want);
    EXPECT_EQ(Titles(), Strings{"Export Complete"});
  }
}

// A link inside the chosen folder, where a sub-folder or a file would go,
// is never followed: that attachment is refused with the reason, nothing
// lands outside, and the attachment stays in its message.
TEST_F(ExportRegressions, LinksInsideTheTargetAreNeverFollowed) {
  const std::string outside = tmp.MakeDir("outside");
  const std::string victim = tmp.Write("outside/photo.jpg", "keep me");
  std::filesystem::create_directory_symlink(outside, target + "/Trip");
  // The folder Trip and the file photo.jpg are links pointing outside, and 64 more links use
  // temporary-looking names built from this process's id; the third row writes new.jpg beside them
  // all.
  std::filesystem::create_symlink(victim, target + "/photo.jpg");
  // Where an older writer put its temporary files: names anyone could guess.
  for (int n = 1; n <= 64; ++n)
    std::filesystem::create_symlink(
        victim, target + "/.~lumivane." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp");
  auto trip = Message({Att("a.jpg", "A")}, "Trip");
  auto flat = Message({Att("photo.jpg", "B")}, "Flat");
  auto beside = Message({Att("new.jpg", "N")}, "Beside");
  struct Row {
    const char* name;
    std::shared_ptr<host::Item> item;
    forms::FormControl<forms::msforms::OptionButton> frmExport::*option;
    std::string link;  // refused; "" when the attachment is exported beside the links
  } rows[] = {
      {"a sub-folder", trip, &frmExport::optEmailFolders, target + "/Trip"},
      {"a file", flat, &frmExport::optOutputFolder, target + "/photo.jpg"},
      {"temporary names", beside, &frmExport::optOutputFolder, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    explorer->Select({row.item});
    boxes->ClearLog();
    boxes->Queue(forms::vbYes);
    Run([&](frmExport& f) {
      user::Click(*(f.*row.option));
      if (!f.chkDelete->Value()) user::Click(*f.chkDelete);
    });
    if (row.link.empty()) {
      EXPECT_EQ(Titles(), (Strings{"Delete Attachments?", "Export Complete"}));
      EXPECT_EQ(Read(target + "/new.jpg"), "N");
      EXPECT_EQ(Names(row.item), Strings{});
      continue;
    }
    // Three boxes: the delete question, the error naming the refused link, and the box saying
    // nothing was exported.
    ASSERT_EQ(boxes->Log().size(), 3u);
    EXPECT_EQ(boxes->Log()[1].prompt, "Error 75 (Path/File access error: '" + row.link +
                                          "' is a symbolic link; nothing is written through it) in procedure "
                                          "BatchSaveAttachments of Form frmExport.");
    EXPECT_EQ(boxes->Log()[2].prompt, "No attachments met the specified conditions.");
    // The refused attachment stays in its message.
    EXPECT_EQ(Names(row.item).size(), 1u);
  }
  // Nothing arrived outside, and the victim file keeps its bytes.
  EXPECT_EQ(Tree(outside), Strings{"photo.jpg"});
  EXPECT_EQ(Read(victim), "keep me");
}

// A folder that takes nothing more (gone, full, read-only) stops the run
// with one box that says how many went and why the rest did not; what was
// not exported stays in its message, and so does what was exported into a
// folder that went.
TEST_F(ExportTest, AFolderThatTakesNothingMoreStopsTheRunOnce) {
  // Closing sentence of the stop box, shared by every row.
  const std::string rest = "  The attachments not exported stay in their messages.";
  struct Row {
    const char* name;
    std::function<void()> meanwhile;  // before the second message's last attachment is saved
    long number;                      // or the mail client refuses it so
    std::string reason;
  } rows[] = {
      {"the folder removed", [&] { std::filesystem::remove_all(target); }, 0,
       std::string(host::text::kSavePathNotFound)},
      {"a read-only medium", nullptr, host::err::kWriteProtect,
       std::string(host::text::kSaveNoPermission) + " Read-only file system."},
      {"a full disk", nullptr, host::err::kDiskFull, "Cannot save the attachment. No space left on device."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::create_directories(target);
    auto first = Message({Att("a.jpg", "A")}, "First");
    auto second = Message({Att("b.jpg", "B"), Meanwhile("c.jpg", "C", row.meanwhile)}, "Second");
    auto third = Message({Att("d.jpg", "D")}, "Third");
    // For the read-only and full-disk rows, every save of the second and third messages fails with
    // the row's number and reason; the first message still saves.
    if (row.number != 0)
      for (const auto& item : {second, third})
        for (const auto& a : item->AttachmentList()) a->Faults().FailAlways("SaveAsFile", row.number, row.reason);
    // Attachments go last to first, so c.jpg is the second message's first save; the run stops
    // there, only a.jpg counts, and the third message is never reached.
    explorer->Select({first, second, third});
    boxes->ClearLog();
    boxes->Queue(forms::vbYes);
    Run([&](frmExport& f) {
      if (!f.chkIncludeReport->Value()) user::Click(*f.chkIncludeReport);
      if (!f.chkDelete->Value()) user::Click(*f.chkDelete);
    });
    EXPECT_EQ(
        BoxesSeen(),
        (std::vector<std::pair<std::string, std::string>>{
            {"Delete Attachments?", "Are you sure you want to permanently delete the attachments from these messages?"},
            {"Save Error",
             "1 attachment was exported.  The export stopped at '" + target + "/c.jpg': " + row.reason + rest}}));
    EXPECT_EQ(boxes->Log().back().style, forms::vbExclamation);
    const std::string report = "Attachment Export Report (December 8, 2026).txt";
    // The copy of a.jpg went with its folder: a.jpg stays.
    EXPECT_EQ(Names(first), row.number == 0 ? (Strings{"a.jpg", report}) : Strings{report});
    EXPECT_EQ(Names(second), (Strings{"b.jpg", "c.jpg", report}));
    EXPECT_EQ(Names(third), Strings{"d.jpg"});
    // Clears the folder so the next row starts with a fresh target.
    std::filesystem::remove_all(target);
  }
}

// The export's own pass at the end deletes an attachment only when its copy
// is there as it was written: not one another program changed (even to the
// same size) or took away meanwhile.
TEST_F(ExportTest, DeletionKeepsAnAttachmentWhoseCopyChangedOrVanished) {
  auto first = Message({Att("a.jpg", "A"), Att("b.jpg", "B"), Att("e.jpg", "E")}, "First");
  // Reading c.jpg, after the first message is saved, rewrites a.jpg with one byte, the size of
  // "A", and removes b.jpg.
  auto second = Message({Meanwhile("c.jpg", "C",
                                   [&] {
                                     std::ofstream(target + "/a.jpg", std::ios::binary) << "Z";
                                     std::filesystem::remove(target + "/b.jpg");
                                   })},
                        "Second");
  explorer->Select({first, second});
  boxes->Queue(forms::vbYes);
  Run([&](frmExport& f) {
    user::Click(*f.chkIncludeReport);
    user::Click(*f.chkDelete);
  });
  const std::string report = "Attachment Export Report (December 8, 2026).txt";
  // Only e.jpg, whose copy is unchanged, is deleted; a.jpg and b.jpg stay beside the report.
  EXPECT_EQ(Names(first), (Strings{"a.jpg", "b.jpg", report}));
  // c.jpg is deleted, and the second message gets its own report.
  EXPECT_EQ(Names(second), Strings{report});
  const std::string header = "Attachment Export Report for message 'First' (exported on December 8, 2026)";
  EXPECT_EQ(ContentOf(first->AttachmentList()[2]),
            header + "\r\n" + std::string(header.size(), '-') + "\r\n\r\n" +  //
                "\"e.jpg\" was saved to \"" + target + "/e.jpg\" and deleted from this message.\r\n\r\n" +
                "\"b.jpg\" was saved to \"" + target +
                "/b.jpg\", but the copy there could not be checked, so it was not deleted from this message.\r\n\r\n" +
                "\"a.jpg\" was saved to \"" + target +
                "/a.jpg\", but the copy there has changed since, so it was not deleted from this message.\r\n\r\n");
}

// The chosen folder and the sub-folders made in it are opened once: one
// swapped for a link while the export runs (another program renames it and
// puts a link in its place) takes nothing outside.
TEST_F(ExportRegressions, AFolderSwappedForALinkMidExportTakesNothingOutside) {
  const std::string outside = tmp.MakeDir("outside");
  struct Row {
    const char* name;
    std::string swapped;  // the folder swapped after the first attachment is saved
    std::string written;  // where the copies are then
  } rows[] = {
      {"the sub-folder", target + "/Trip", target + "/Trip.moved"},
      {"the chosen folder", target, target + ".moved/Trip"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::create_directories(target);
    // b.jpg is saved before a.jpg, so the swap, run when a.jpg is first read, falls between the
    // two saves.
    const auto swap = [&] {
      std::filesystem::rename(row.swapped, row.swapped + ".moved");
      std::filesystem::create_directory_symlink(outside, row.swapped);
    };
    auto trip = Message({Meanwhile("a.jpg", "A", swap), Att("b.jpg", "B")}, "Trip");
    explorer->Select({trip});
    boxes->ClearLog();
    Run([&](frmExport& f) { user::Click(*f.optEmailFolders); });
    EXPECT_EQ(Tree(outside), Strings{});
    // Both copies reach the renamed original folder and nothing goes through the link.
    EXPECT_EQ(Tree(row.written), (Strings{"a.jpg", "b.jpg"}));
    EXPECT_EQ(Titles(), Strings{"Export Complete"});
    // Removes the link itself, not the folder it points to; the renamed folder is removed next.
    std::filesystem::remove(row.swapped);
    std::filesystem::remove_all(row.swapped + ".moved");
    std::filesystem::remove_all(target);
  }
}

}  // namespace
}  // namespace attachments_test
