// Saving attachments with the name-conflict dialog, driven as a person
// would answer it.

#include <unistd.h>

#include <filesystem>
#include <functional>

#include "attachments/attachments_fixture.h"
#include "attachments/file_names.h"

namespace attachments_test {
namespace {

using Dialog = frmSaveAttachments;
using Strings = std::vector<std::string>;

constexpr const char* kDialog = "frmSaveAttachments";

// Builds a driver that clicks whichever command button the member pointer names. A table row can
// then hold its answer as a value, and the pointer is applied to the dialog instance the fake UI
// hands over when the form is shown.
std::function<void(Dialog&)> Press(forms::FormControl<forms::CommandButton> Dialog::*button) {
  return [button](Dialog& d) { forms::user::Click(*(d.*button)); };
}
// Pastes into the rename box before clicking, so the dialog acts on the typed name instead of its
// own proposal. Both the text and the button are captured by value because the driver runs later,
// inside Save.
std::function<void(Dialog&)> TypeAndPress(std::string text, forms::FormControl<forms::CommandButton> Dialog::*button) {
  return [text, button](Dialog& d) {
    forms::user::Paste(*d.txtRename, text);
    forms::user::Click(*(d.*button));
  };
}

class SaveTest : public AttachmentsTest {
 protected:
  // count starts at -1, so a run that never writes it fails every count check instead of passing
  // as a plausible 0.
  struct Result {
    bool cancelled = false;
    long count = -1;
  };

  // As the commands call it: the message's attachments keyed FileName_Index.
  Result Save(const std::shared_ptr<host::Item>& item, bool picturesOnly = false, std::string path = {}) {
    // With useSetting set, an empty path reaches SaveAttachments unchanged. The first test then
    // expects lastPath to equal the folder of PictureDumpDirectory, so the folder actually used
    // comes back through path.
    if (path.empty() && !useSetting) path = target;
    AttachmentCollection collection;
    // Keys take the form "a.jpg_1": two attachments sharing a file name still get distinct keys as
    // long as their indexes differ.
    for (const auto& a : item->Attachments()) collection.Add(a, a->Data().fileName + "_" + std::to_string(a->Index()));
    Result r;
    SaveAttachments(collection, picturesOnly, path, r.cancelled, r.count);
    // path is read after the call, so lastPath holds whatever SaveAttachments left in it, not only
    // what was passed in.
    lastPath = path;
    return r;
  }
  // Each call queues one answer for the next showing of the dialog. Successive calls answer
  // successive conflicts in order, as the overwrite-all test does with Overwrite followed by
  // Cancel.
  void Once(std::function<void(Dialog&)> driver) { ui->DriveOnce<Dialog>(kDialog, std::move(driver)); }
  // Files made here default to "old", so a later read tells an overwritten file ("new") from one
  // left alone.
  std::string Put(const std::string& name, const std::string& content = "old") {
    return tmp.Write("target/" + name, content);
  }
  std::string File(const std::string& name) const { return Read(target + "/" + name); }
  // Only ShowModal notices count as a question put to the person. Load, Show and ModalFailed
  // notices are ignored.
  long Asked() const {
    long n = 0;
    for (const auto& action : ui->NoticesOf(kDialog)) n += action == "ShowModal";
    return n;
  }

  bool useSetting = false;
  std::string lastPath;
};

TEST_F(SaveTest, WithoutConflictsEverythingIsSavedUnasked) {
  auto item = Message({Att("a.jpg", "A"), Att("b.pdf", "B"), Att("c.png", "C")});
  Result r = Save(item);
  EXPECT_EQ(r.count, 3);
  EXPECT_FALSE(r.cancelled);
  EXPECT_EQ(Listing(target), (Strings{"a.jpg", "b.pdf", "c.png"}));
  EXPECT_EQ(File("b.pdf"), "B");
  EXPECT_EQ(Asked(), 0);

  // Pictures only, into the folder of the setting when none is given.
  std::filesystem::remove_all(target);
  std::filesystem::create_directory(target);
  g_objSettings->PictureDumpDirectory(target);
  useSetting = true;
  // With picturesOnly, b.pdf is passed over, so two of the three attachments are counted.
  r = Save(item, true);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(lastPath, target);
  EXPECT_EQ(Listing(target), (Strings{"a.jpg", "c.png"}));
}

TEST_F(SaveTest, TheDialogAsShown) {
  Put("photo.jpg");
  // With photo_1.jpg also taken, the proposal skips it and lands on photo_2.jpg, which the caption
  // list expects in the rename box.
  Put("photo_1.jpg");
  Strings captions;
  std::string focused, font;
  Once([&](Dialog& d) {
    captions = {d.Caption(),
                d.lblMessage->Caption(),
                d.Label1->Caption(),
                d.Label2->Caption(),
                d.optIncNum->Caption(),
                d.optAppendDate->Caption(),
                d.txtRename->Text(),
                d.cmdYes->Caption(),
                d.cmdYesToAll->Caption(),
                d.cmdNo->Caption(),
                d.cmdUseRename->Caption(),
                d.cmdRenameAll->Caption(),
                d.cmdCancel->Caption(),
                d.Image1->ToolTipText()};
    EXPECT_TRUE(d.optIncNum->Value());
    // ActiveControl can be null; the empty name then fails the check against cmdNo instead of
    // crashing.
    focused = d.ActiveControl() ? d.ActiveControl()->Name() : "";
    font = d.txtRename->FontName();
    forms::user::MouseMove(*d.imgHelp);
    EXPECT_EQ(shell::Current().cursors.CurrentCursor(), shell::Current().cursors.HandleOf(shell::IDC_HAND));
    // The help image opens the help page through Shell, checked after the run. Clicking No
    // afterwards closes the dialog without saving.
    forms::user::Click(*d.imgHelp);
    forms::user::Click(*d.cmdNo);
  });
  Save(Message({Att("photo.jpg")}));
  EXPECT_EQ(
      captions,
      (Strings{"Overwrite File?",
               "The file 'photo.jpg' already exists in the '" + target +
                   "' directory.  Do you wish to overwrite it?  Click 'Rename' to use the suggested file name.",
               "Renaming Options:", "Suggested file name:", "Append incremental numbers (file_1.jpg, file_2.jpg, etc.)",
               "Append current date (file1 - MM-DD-YYYY.jpg); use incremental numbering if necessary for files "
               "with existing date stamp",
               "photo_2.jpg", "&Overwrite", "Overwrite &All", "&No", "&Rename", "Rename A&ll", "Cancel", "Warning!"}));
  EXPECT_EQ(focused, "cmdNo");
  EXPECT_EQ(font, "Arial");
  EXPECT_EQ(shell::Current().seam.log.CallsOf("Shell"),
            Strings{"Shell(\"explorer.exe http://www.quenstor.com/lumivane/help/saveattachments.htm\", 1)"});
}

TEST_F(SaveTest, EachAnswerOfOneConflict) {
  struct Row {
    const char* name;
    std::function<void(Dialog&)> answer;
    std::int16_t count;
    Strings files;
    std::string photo;  // what photo.jpg holds afterwards
  };
  // Closing by the title bar acts like accepting the proposal (photo_1.jpg is written, count 1).
  // An emptied rename box saves nothing and does not cancel the run.
  const Row rows[] = {
      {"overwrite", Press(&Dialog::cmdYes), 1, {"photo.jpg"}, "new"},
      {"skip", Press(&Dialog::cmdNo), 0, {"photo.jpg"}, "old"},
      {"rename as proposed", Press(&Dialog::cmdUseRename), 1, {"photo.jpg", "photo_1.jpg"}, "old"},
      {"rename as typed", TypeAndPress("mine.jpg", &Dialog::cmdUseRename), 1, {"mine.jpg", "photo.jpg"}, "old"},
      {"rename with an empty box", TypeAndPress("", &Dialog::cmdUseRename), 0, {"photo.jpg"}, "old"},
      {"the title-bar close", [](Dialog& d) { forms::user::Close(d); }, 1, {"photo.jpg", "photo_1.jpg"}, "old"},
      {"cancel", Press(&Dialog::cmdCancel), 0, {"photo.jpg"}, "old"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts from a folder holding only the old photo.jpg, so rows cannot see each
    // other's files.
    std::filesystem::remove_all(target);
    Put("photo.jpg");
    Once(row.answer);
    Result r = Save(Message({Att("photo.jpg", "new")}));
    EXPECT_EQ(r.count, row.count);
    // Only the cancel row sets cancelled. Skipping and the empty box also save nothing but leave
    // it false.
    EXPECT_EQ(r.cancelled, std::string(row.name) == "cancel");
    EXPECT_EQ(Listing(target), row.files);
    EXPECT_EQ(File("photo.jpg"), row.photo);
  }
}

TEST_F(SaveTest, OverwriteAllHoldsForTheRunOnlyAndCancelStopsTheRun) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) Put(name);
  // One Overwrite All answer covers every later conflict of the run: four files are written after
  // a single question.
  Once(Press(&Dialog::cmdYesToAll));
  Result r = Save(Message({Att("a.jpg", "new"), Att("b.jpg", "new"), Att("c.jpg", "new"), Att("d.jpg", "new")}));
  EXPECT_EQ(r.count, 4);
  EXPECT_EQ(Asked(), 1);
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) EXPECT_EQ(File(name), "new") << name;

  // The next run asks again; cancel on its second conflict stops it there.
  ui->ClearLog();
  Once(Press(&Dialog::cmdYes));
  // a.jpg conflicts and is overwritten, and e.jpg is new so nothing is asked. b.jpg conflicts and
  // is cancelled, so f.jpg is never reached and the count stops at 2.
  Once(Press(&Dialog::cmdCancel));
  r = Save(Message({Att("a.jpg", "2nd"), Att("e.jpg", "2nd"), Att("b.jpg", "2nd"), Att("f.jpg", "2nd")}));
  EXPECT_TRUE(r.cancelled);
  EXPECT_EQ(r.count, 2);  // a.jpg overwritten, e.jpg new
  EXPECT_EQ(Asked(), 2);
  EXPECT_EQ(File("a.jpg"), "2nd");
  EXPECT_EQ(File("b.jpg"), "new");
  EXPECT_EQ(Listing(target), (Strings{"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}));

  // And the run after that starts with every answer cleared.
  ui->ClearLog();
  // If Overwrite All had outlived its run, c.jpg would be replaced without a question. Instead it
  // is asked about, skipped, and keeps "new".
  Once(Press(&Dialog::cmdNo));
  r = Save(Message({Att("c.jpg", "3rd")}));
  EXPECT_FALSE(r.cancelled);
  EXPECT_EQ(Asked(), 1);
  EXPECT_EQ(File("c.jpg"), "new");
}

TEST_F(SaveTest, RenameAllNamesLaterConflictsByTheRuleChosen) {
  // A date-stamped c name is already taken, so the date rule must fall back to numbering for c.
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "c - 12-08-2026.jpg"}) Put(name);
  Once([](Dialog& d) {
    // Choosing the date option regenerates the proposal at once, before anything is typed.
    forms::user::Click(*d.optAppendDate);
    EXPECT_EQ(d.txtRename->Text(), "a - 12-08-2026.jpg");
    // The typed name applies to this conflict only. Later conflicts follow the chosen rule: b gets
    // the date stamp, and c gets the stamp plus "_1" because the plain stamped name exists.
    forms::user::Paste(*d.txtRename, "first.jpg");
    forms::user::Click(*d.cmdRenameAll);
  });
  Result r = Save(Message({Att("a.jpg", "A"), Att("b.jpg", "B"), Att("c.jpg", "C")}));
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(Asked(), 1);
  EXPECT_EQ(File("first.jpg"), "A");
  EXPECT_EQ(File("b - 12-08-2026.jpg"), "B");
  EXPECT_EQ(File("c - 12-08-2026_1.jpg"), "C");
}

TEST_F(SaveTest, TheRenamingRules) {
  struct Row {
    const char* name;
    Strings taken;
    bool byDate;
    const char* want;
  };
  // Trailing digits after one underscore are read as a counter and incremented: IMG_0007 gives
  // IMG_8 (zeros dropped) and IMG_-4 gives IMG_-3 (sign kept). Otherwise "_1" is appended:
  // my_photo, x_, a__3, scan, and numbers too large to read. Taken names are matched
  // case-insensitively, so PHOTO_1.JPG pushes photo.jpg to photo_2.jpg.
  const Row rows[] = {
      {"photo.jpg", {}, false, "photo_1.jpg"},
      {"photo.jpg", {"PHOTO_1.JPG"}, false, "photo_2.jpg"},
      {"IMG_0007.jpg", {}, false, "IMG_8.jpg"},
      {"my_photo.jpg", {}, false, "my_photo_1.jpg"},
      {"x_.gif", {}, false, "x__1.gif"},
      {"a__3.png", {}, false, "a__3_1.png"},
      {"scan", {}, false, "scan_1"},
      {"IMG_-4.jpg", {}, false, "IMG_-3.jpg"},
      {"IMG_20190101.jpg", {}, false, "IMG_20190102.jpg"},
      {"IMG_32767.jpg", {}, false, "IMG_32768.jpg"},
      {"a_9223372036854775807.jpg", {}, false, "a_9223372036854775807_1.jpg"},
      {"a_1e400.jpg", {}, false, "a_1e400_1.jpg"},
      {"report.pdf", {}, true, "report - 12-08-2026.pdf"},
      {"report.pdf", {"report - 12-08-2026.pdf", "report - 12-08-2026_1.pdf"}, true, "report - 12-08-2026_2.pdf"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(target);
    std::filesystem::create_directory(target);
    for (const auto& name : row.taken) Put(name);
    // The default instance carries FilePath, FileName and the option values that GenerateFilename
    // reads. No Save or ShowModal is involved here.
    auto dialog = forms::Default<Dialog>();
    dialog->FilePath(target);
    dialog->FileName(row.name);
    dialog->optAppendDate->Value(row.byDate);
    if (!row.byDate) dialog->optIncNum->Value(true);
    dialog->GenerateFilename();
    EXPECT_EQ(dialog->NewFilename(), row.want);
    EXPECT_EQ(dialog->txtRename->Text(), row.want);
  }
  // The date is today's, whenever today is.
  clock->SetNow(runtime::DateTime{2027, 1, 31, 23, 59, 0});
  auto dialog = forms::Default<Dialog>();
  dialog->optAppendDate->Value(true);
  dialog->GenerateFilename("other.tar.gz");
  EXPECT_EQ(dialog->NewFilename(), "other.tar - 01-31-2027.gz");
}

TEST_F(SaveTest, TypedNamesAreCheckedAndATakenOneIsAskedAboutAgain) {
  Put("photo.jpg");
  Put("taken.jpg", "keep");
  std::string secondQuestion;
  Once([](Dialog& d) {
    // A colon is refused with a box. The dialog stays open and keeps its earlier proposal.
    forms::user::Paste(*d.txtRename, "a:b.jpg");
    forms::user::Click(*d.cmdUseRename);
    EXPECT_TRUE(d.Visible());  // still open, nothing set
    EXPECT_TRUE(d.NewFilename() == "photo_1.jpg");
    // "Taken.JPG" differs from taken.jpg only in case, yet counts as taken. It brings a second
    // question whose proposal keeps the typed case.
    forms::user::Paste(*d.txtRename, "Taken.JPG");
    forms::user::Click(*d.cmdUseRename);
  });
  Once([&](Dialog& d) {
    secondQuestion = d.lblMessage->Caption();
    EXPECT_EQ(d.txtRename->Text(), "Taken_1.JPG");
    forms::user::Click(*d.cmdUseRename);
  });
  Result r = Save(Message({Att("photo.jpg", "new")}));
  // The second question is the dialog itself, not a message box, so only the invalid-name box is
  // logged.
  ASSERT_EQ(boxes->Log().size(), 1u);
  EXPECT_EQ(boxes->Log()[0].title, "Invalid File Name");
  EXPECT_EQ(boxes->Log()[0].prompt,
            "A file name cannot contain any of the following characters:\r\n\t\\ / : * ? \" < > |");
  EXPECT_EQ(secondQuestion, "The file 'Taken.JPG' already exists in the '" + target +
                                "' directory.  Do you wish to overwrite it?  Click 'Rename' to use the suggested file "
                                "name.");
  EXPECT_EQ(r.count, 1);
  EXPECT_EQ(File("taken.jpg"), "keep");
  EXPECT_EQ(File("Taken_1.JPG"), "new");
}

TEST_F(SaveTest, ADialogThatCannotBeShownModallyGoesOnWithTheProposal) {
  Put("a.jpg");
  Put("b.jpg");
  // No driver is queued, so each modal show fails and the form is shown modeless. Each conflict
  // then takes its proposal, and the form is loaded once for both conflicts.
  Result r = Save(Message({Att("a.jpg", "A"), Att("b.jpg", "B")}));  // nobody drives the dialog
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(File("a_1.jpg"), "A");
  EXPECT_EQ(File("b_1.jpg"), "B");
  EXPECT_EQ(ui->NoticesOf(kDialog), (Strings{"Load", "ModalFailed", "Show", "ModalFailed", "Show"}));
}

TEST_F(SaveTest, APermissionFailureEndsTheRunWithItsOutputsSetAndNoAnswerLeft) {
  Put("a.jpg");
  auto item = Message({Att("a.jpg", "A"), Att("b.jpg", "B"), Att("c.jpg", "C")});
  // Item is 1-based here: the listing holding only a.jpg shows that b.jpg failed and c.jpg was
  // never tried.
  item->Attachments()->Item(2)->Faults().FailNext("SaveAsFile", host::err::kAccessDenied,
                                                  "Cannot save the attachment. You Don't Have Appropriate Permission.");
  Once(Press(&Dialog::cmdYesToAll));
  Result r = Save(item);
  EXPECT_EQ(Titles(), Strings{"Save Error"});
  EXPECT_EQ(boxes->Log()[0].prompt, "An unexpected error occurred saving the attachments to the '" + target +
                                        "' directory.  Please try again.");
  EXPECT_EQ(r.count, 1);
  EXPECT_FALSE(r.cancelled);
  EXPECT_EQ(Listing(target), Strings{"a.jpg"});
  // After the failed run, the default instance holds neither Overwrite nor ApplyToAll. An
  // Overwrite All given before the failure therefore cannot carry into the next run.
  auto dialog = forms::Default<Dialog>();
  EXPECT_FALSE(dialog->ApplyToAll());
  EXPECT_FALSE(dialog->Overwrite());
}

TEST_F(SaveTest, OtherFailuresAreReportedWithTheStepAndTheRunGoesOn) {
  auto item = Message({Att("a.jpg", "A"), Att("b.jpg", "B"), Att("c.jpg", "C")});
  // b fails while writing and c fails while its name is read. Each raises its own box, and the run
  // goes on after both.
  item->Attachments()->Item(2)->Faults().FailNext("SaveAsFile", host::err::kFail, "Cannot save the attachment.");
  item->Attachments()->Item(3)->Faults().FailNext("FileName", 13);
  Result r = Save(item);
  EXPECT_EQ(r.count, 1);  // counted once written
  EXPECT_EQ(Listing(target), Strings{"a.jpg"});
  ASSERT_EQ(boxes->Log().size(), 2u);
  // The two prompts differ in the step they name, which tells a failed write from a failed name
  // read.
  EXPECT_EQ(boxes->Log()[0].title, "Lumivane 1.1 Error");
  EXPECT_EQ(boxes->Log()[0].prompt,
            "Error -2147467259 (Cannot save the attachment.) in procedure SaveAttachments of "
            "Module modPictureAttachments (Line Number 50; Destination path: '" +
                target + "')");
  EXPECT_EQ(boxes->Log()[1].prompt,
            "Error 13 (Type mismatch) in procedure SaveAttachments of Module modPictureAttachments (Line Number 30; "
            "Destination path: '" +
                target + "')");
}

// Another program may have put links into the folder: where an older
// writer put its temporary files (names anyone could guess), and where a
// file goes. None is written through: the victim stays as it was, and an
// overwritten name holds the attachment itself, not a link.
TEST_F(SaveTest, LinksPlantedInTheFolderAreNeverWrittenThrough) {
  // Links named as this process's temporary files, and one at photo.jpg, all point at the victim
  // outside target.
  const std::string victim = tmp.Write("outside/victim.jpg", "keep me");
  for (int n = 1; n <= 64; ++n)
    std::filesystem::create_symlink(
        victim, target + "/.~lumivane." + std::to_string(::getpid()) + "." + std::to_string(n) + ".tmp");
  std::filesystem::create_symlink(victim, target + "/photo.jpg");
  Once(Press(&Dialog::cmdYes));  // photo.jpg is there: overwrite it
  Result r = Save(Message({Att("beach.jpg", "B"), Att("photo.jpg", "P")}));
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(Read(victim), "keep me");
  EXPECT_EQ(File("beach.jpg"), "B");
  // The overwritten photo.jpg must be a plain file holding the attachment. Replacing the link, not
  // writing through it, leaves the victim as it was.
  EXPECT_FALSE(std::filesystem::is_symlink(target + "/photo.jpg"));
  EXPECT_EQ(File("photo.jpg"), "P");
  EXPECT_EQ(Listing(tmp.path() + "/outside"), Strings{"victim.jpg"});
}

TEST_F(SaveTest, AFolderThatIsNotThereIsRefused) {
  auto item = Message({Att("a.jpg")});
  struct Row {
    const char* name;
    std::string folder;
    std::string text;
  };
  const Row rows[] = {
      {"missing", target + "/gone",
       "The '" + target + "/gone' directory is invalid or does not exist.  No attachments were saved."},
      {"no folder at all", "",
       "No folder to save the attachments to is set.  Please choose one in the Settings screen."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Rows share the box log, so it is cleared before each row's single "Invalid Folder" check.
    boxes->ClearLog();
    g_objSettings->PictureDumpDirectory(row.folder);
    useSetting = true;
    Result r = Save(item);
    EXPECT_EQ(Titles(), Strings{"Invalid Folder"});
    EXPECT_EQ(boxes->Log()[0].prompt, row.text);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.count, 0);
  }
  // Neither row wrote anything, whether into target or into the scratch root beside it.
  EXPECT_TRUE(Listing(target).empty());
  EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/a.jpg"));
}

using Regressions = SaveTest;

// One message may hold more attachments than 16 bits count: the count was
// an Integer, and every save past 32,767 brought an "Overflow" box.
TEST_F(Regressions, AMessageOfMoreThan32767AttachmentsCountsThemAll) {
  // Saved as the client would, without the cost of the files themselves.
  class Counted : public LateAttachment {
   public:
    // Counted reports a by-value attachment with a name but writes nothing, so the count can be
    // tested without 32,769 files.
    explicit Counted(std::string name) : name_(std::move(name)) {}
    long Type() override { return host::olByValue; }
    std::string FileName() override { return name_; }
    void SaveAsFile(const std::string&) override {}

   private:
    std::string name_;
  };
  std::vector<std::shared_ptr<LateAttachment>> many;
  // 32769 is two past the largest 16-bit signed value.
  for (int i = 0; i < 32769; ++i) many.push_back(std::make_shared<Counted>("f" + std::to_string(i) + ".txt"));
  std::string path = target;
  bool cancelled = false;
  long count = -1;
  SaveAttachments(many, false, path, cancelled, count);
  EXPECT_EQ(count, 32769);
  // An empty box log shows the count was kept without any error box.
  EXPECT_TRUE(boxes->Log().empty());
}

// Conflicts that a sound name ran into: a 255-byte name whose "_1" made it
// too long for the file system, the dialog refusing its own proposal for a
// name with "?", and a name of blanks saved as a file called " ".
TEST_F(Regressions, ConflictsOfLongOddAndBlankNames) {
  // 251 letters plus ".jpg" make 255 bytes. The expected proposal trims the stem to 249 letters so
  // the name with "_1" stays at 255.
  const std::string longest = std::string(251, 'a') + ".jpg";
  struct Row {
    const char* name;
    std::string attachment;
    std::function<void(Dialog&)> answer;
    Strings files;
    Strings titles;
  } rows[] = {
      {"255 bytes", longest, Press(&Dialog::cmdUseRename), {std::string(249, 'a') + "_1.jpg", longest}, {}},
      {"a question mark", "q?x.jpg", Press(&Dialog::cmdUseRename), {"q?x.jpg", "q?x_1.jpg"}, {}},
      {"one blank", "photo.jpg", TypeAndPress(" ", &Dialog::cmdUseRename), {"photo.jpg"}, {"Invalid File Name"}},
      {"a typed asterisk is still refused",
       "q?x.jpg",
       [](Dialog& d) {
         // A typed asterisk is refused with a box while the dialog stays open, so No is clicked to
         // close it without saving.
         TypeAndPress("q*x.jpg", &Dialog::cmdUseRename)(d);
         forms::user::Click(*d.cmdNo);
       },
       {"q?x.jpg"},
       {"Invalid File Name"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(target);
    Put(row.attachment);
    boxes->ClearLog();
    Once(row.answer);
    Result r = Save(Message({Att(row.attachment, "new")}));
    // Rows that raised a box saved nothing; the others saved exactly the renamed copy.
    EXPECT_EQ(r.count, row.titles.empty() ? 1 : 0);
    EXPECT_EQ(Listing(target), row.files);
    Strings titles;
    for (const auto& box : boxes->Log()) titles.push_back(box.title);
    EXPECT_EQ(titles, row.titles);
  }
  // At 255 bytes, an existing counter is advanced in place ("_1" to "_2") without trimming.
  EXPECT_EQ(lumivane::names::NumberedFileName(std::string(247, 'a') + "_1.jpg"), std::string(247, 'a') + "_2.jpg");
  // A stem that is not a counter is cut from 249 to 247 letters to fit "_1". Numbering that result
  // again then advances the counter.
  EXPECT_EQ(lumivane::names::NumberedFileName("x_" + std::string(249, 'b') + ".jpg"),
            "x_" + std::string(247, 'b') + "_1.jpg");
  EXPECT_EQ(lumivane::names::NumberedFileName("x_" + std::string(247, 'b') + "_1.jpg"),
            "x_" + std::string(247, 'b') + "_2.jpg");
}

// Names made only of dots and blanks name no file of their own ("..." is
// hidden, " . " is the folder itself on some systems): refused like "." and "..".
TEST_F(Regressions, TypedNamesOfOnlyDotsAndBlanksAreRefused) {
  // Each form of dots and blanks must bring the invalid-name box and leave only the old photo.jpg.
  for (const char* typed : {".", "..", "...", " . ", ". .", "  ...  "}) {
    SCOPED_TRACE(std::string("'") + typed + "'");
    std::filesystem::remove_all(target);
    Put("photo.jpg");
    boxes->ClearLog();
    Once(TypeAndPress(typed, &Dialog::cmdUseRename));
    Result r = Save(Message({Att("photo.jpg", "new")}));
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(Listing(target), Strings{"photo.jpg"});
    EXPECT_EQ(Titles(), Strings{"Invalid File Name"});
  }
}

}  // namespace
}  // namespace attachments_test
