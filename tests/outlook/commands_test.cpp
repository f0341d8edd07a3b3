// The Explorer's commands run from its toolbar: quick-save and save-to with
// the name-conflict dialog driven as a person would, delete, export, and the
// commands that work on the one current message.

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

#include "attachments/frm_export.h"
#include "outlook/addin_fixture.h"
#include "windows/frm_slideshow.h"

namespace outlook_test {
namespace {

using lumivane::frmSaveAttachments;
using lumivane::g_objOutAddIn;
using lumivane::g_objSettings;

// Three messages meet two files already in the quick-save folder: beach.jpg matches by name, and
// sunset.png matches Sunset.PNG only when case is ignored. notes.txt is not a picture and is never
// offered, and the message Plain has nothing to save.
TEST_F(CommandsTest, QuickSavePicturesSettlesNameConflictsAndReports) {
  tmp.Write("home/Pictures/beach.jpg", "old beach");
  tmp.Write("home/Pictures/Sunset.PNG", "old sunset");
  auto holiday = Message("Holiday", {Att("beach.jpg", "new beach"), Att("notes.txt")});
  auto evening = Message("Evening", {Att("sunset.png", "new sunset"), Att("tree.gif", "tree")});
  auto plain = Message("Plain", {});
  explorer->Select({holiday, evening, plain});

  // This queued Yes answers the confirmation box that quick-save shows before it writes, which is
  // the first entry expected in Boxes().
  boxes->Queue(forms::vbYes);
  std::vector<std::string> asked;
  // Each DriveOnce handles one showing of the dialog, in the order the conflicts arise: Holiday is
  // selected first, so beach.jpg comes first and is overwritten.
  ui->DriveOnce<frmSaveAttachments>("frmSaveAttachments", [&](frmSaveAttachments& f) {
    asked.push_back(f.FileName());
    forms::user::Click(*f.cmdYes);  // overwrite
  });
  // The second conflict is sunset.png against Sunset.PNG, and No keeps the old file.
  ui->DriveOnce<frmSaveAttachments>("frmSaveAttachments", [&](frmSaveAttachments& f) {
    asked.push_back(f.FileName());
    forms::user::Click(*f.cmdNo);  // skip
  });
  Click(kQuickPictures);

  // The dialog names the attachment as it is spelt in the message, not the file on disk.
  EXPECT_EQ(asked, (std::vector<std::string>{"beach.jpg", "sunset.png"}));
  // The report counts 2: beach.jpg overwritten and tree.gif new. The skipped sunset.png and the
  // non-picture notes.txt are not counted.
  EXPECT_EQ(Boxes(), (std::vector<Box>{Confirm(true, pictures),
                                       {"2 image attachments have been saved to the '" + pictures + "' folder.",
                                        forms::vbInformation, "SAVE COMPLETE"}}));
  EXPECT_EQ(Read(pictures + "/beach.jpg"), "new beach");
  // The kept file keeps its own spelling and its old content.
  EXPECT_EQ(Read(pictures + "/Sunset.PNG"), "old sunset");
  EXPECT_EQ(Read(pictures + "/tree.gif"), "tree");
  EXPECT_FALSE(std::filesystem::exists(pictures + "/notes.txt"));
  // The run's dialog is gone, its answers with it.
  EXPECT_EQ(g_objOutAddIn->SaveAttachmentsForm(), nullptr);
  // Besides the add-in's pointer, no default instance or other form may stay loaded.
  EXPECT_FALSE(forms::DefaultInstanceExists<frmSaveAttachments>());
  EXPECT_TRUE(forms::Forms().empty());
}

// The file system refuses more bytes half-way through a picture (a file size
// limit stands in for a full disk): the picture's name never holds half a
// file, nothing temporary stays behind, and the run goes on with the next.
TEST_F(CommandsTest, AWriteThatFailsHalfWayLeavesNoHalfFile) {
  // big.jpg holds 256 << 10 = 262,144 bytes, four times the limit set below, while small.jpg and
  // after.jpg fit easily.
  explorer->Select({Message(
      "A", {Att("small.jpg", "small"), Att("big.jpg", std::string(256 << 10, 'x')), Att("after.jpg", "after")})});
  // With no confirmation box, the only boxes left are the write error and the report.
  g_objSettings->DoNotPromptBeforeQuickSave(1);
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  // The copy keeps rlim_max, so only the soft limit changes and it can be raised back.
  rlimit limit = before;
  // 64 << 10 = 65,536 bytes per file.
  limit.rlim_cur = 64 << 10;
  // By default SIGXFSZ ends the process when a write passes the limit; ignoring it makes the write
  // fail with EFBIG instead.
  const auto signal_before = std::signal(SIGXFSZ, SIG_IGN);
  // The signal is ignored before the limit takes effect, so no write can end the test process in
  // between.
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  Click(kQuickPictures);
  ::setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, signal_before);

  std::vector<std::string> files;
  // Listing the whole folder also catches any temporary file left behind; sorting is needed
  // because directory_iterator order is unspecified.
  for (const auto& entry : std::filesystem::directory_iterator(pictures)) files.push_back(entry.path().filename());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"after.jpg", "small.jpg"}));
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  // The first box carries the system's text for the refused write.
  EXPECT_NE(boxes[0].prompt.find("File too large"), std::string::npos) << boxes[0].prompt;
  // A report still follows the error, so the run went on after big.jpg.
  EXPECT_EQ(boxes[1].title, "SAVE COMPLETE");
}

// a.jpg is saved, then b.jpg conflicts with an existing file; Cancel there stops the whole run, so
// the second message's c.jpg is never reached.
TEST_F(CommandsTest, ACancelledRunReportsWhatWasSavedBefore) {
  tmp.Write("home/Pictures/b.jpg", "old");
  auto first = Message("First", {Att("a.jpg"), Att("b.jpg")});
  auto second = Message("Second", {Att("c.jpg")});
  explorer->Select({first, second});
  g_objSettings->DoNotPromptBeforeQuickSave(1);
  ui->DriveOnce<frmSaveAttachments>("frmSaveAttachments",
                                    [](frmSaveAttachments& f) { forms::user::Click(*f.cmdCancel); });
  Click(kQuickAll);
  // A count of 1 takes the word "One" rather than the digit.
  EXPECT_EQ(Boxes(), (std::vector<Box>{{"One attachment has been saved to the '" + pictures + "' folder.",
                                        forms::vbInformation, "SAVE COMPLETE"}}));
  EXPECT_TRUE(std::filesystem::exists(pictures + "/a.jpg"));
  EXPECT_FALSE(std::filesystem::exists(pictures + "/c.jpg"));
}

// The counts were 16-bit: past 32,767 attachments every message brought an
// "Overflow" box, and the report gave 32,767 for all that were written.
TEST_F(CommandsTest, Regressions_A_quick_save_counts_and_reports_beyond_16_bits) {
  // Each name is built from its message and attachment index, so no two collide and no conflict
  // dialog is needed.
  constexpr int kMessages = 41, kEach = 800;  // 32,800 in all
  std::vector<std::shared_ptr<host::Item>> messages;
  for (int m = 0; m < kMessages; ++m) {
    std::vector<host::AttachmentData> attachments;
    for (int i = 0; i < kEach; ++i)
      attachments.push_back(Att(std::to_string(m) + "-" + std::to_string(i) + ".txt", "x"));
    messages.push_back(Message("M" + std::to_string(m), std::move(attachments)));
  }
  explorer->Select(messages);
  g_objSettings->DoNotPromptBeforeQuickSave(1);
  Click(kQuickAll);
  EXPECT_EQ(Boxes(), (std::vector<Box>{{"32800 attachments have been saved to the '" + pictures + "' folder.",
                                        forms::vbInformation, "SAVE COMPLETE"}}));
  // The last message's last attachment proves the loop ran to the end.
  EXPECT_TRUE(std::filesystem::exists(pictures + "/40-799.txt"));
}

// Each row arranges a selection, clicks one control and expects exactly these boxes, with nothing
// written to the quick-save folder.
TEST_F(CommandsTest, SaveAndDeleteRefuseWhatTheyCannotWorkOn) {
  auto calendar = host->Store()->AddFolder("Calendar", host::olAppointmentItem);
  auto posts = host->Store()->AddFolder("Posts", host::olPostItem);
  const Box invalidType{"The Lumivane only supports e-mail or Post items.", forms::vbOKOnly, "Invalid Message Type"};
  // one picks the singular wording for a selection of one message.
  auto noneIn = [](const char* title, bool one) {
    return Box{one ? "The currently selected message does not have any attachments."
                   : "The currently selected messages do not have any attachments.",
               forms::vbExclamation, title};
  };
  struct Row {
    const char* name;
    std::function<void(CommandsTest&)> arrange;
    std::string control;
    std::vector<Box> want;
  };
  const std::vector<Row> rows = {
      {"nothing selected", [](CommandsTest&) {}, kQuickPictures, {}},
      {"calendar folder",
       [&](CommandsTest& t) {
         // An appointment in a calendar folder is refused before its attachments are looked at.
         t.explorer->CurrentFolder(calendar);
         t.explorer->Select({t.Message("Meeting", {Att("a.jpg")}, host::olAppointment, calendar)});
       },
       kDelete,
       {invalidType}},
      {"a post folder passes",
       [&](CommandsTest& t) {
         // A post folder is accepted: the box that follows only says there is nothing attached.
         t.explorer->CurrentFolder(posts);
         t.explorer->Select({t.Message("Post", {}, host::olPost, posts)});
       },
       kSaveAllTo,
       {noneIn("No Attachments To Save", true)}},
      {"one without attachments",
       [](CommandsTest& t) { t.explorer->Select({t.Message("A", {})}); },
       kDelete,
       {noneIn("No Attachments To Delete", true)}},
      {"two without attachments",
       [](CommandsTest& t) {
         t.explorer->Select({t.Message("A", {}), t.Message("B", {})});
       },
       kQuickAll,
       {noneIn("No Attachments To Save", false)}},
      {"no picture in the one message",
       [](CommandsTest& t) { t.explorer->Select({t.Message("A", {Att("a.txt")})}); },
       kSavePicturesTo,
       {{kNoPictures, forms::vbExclamation, "No Picture Attachments"}}},
      {"no picture in two messages: nothing saved, no report",
       [](CommandsTest& t) {
         // Two messages without pictures give neither the no-picture box that one message gets nor
         // a report, only the confirmation answered here.
         t.explorer->Select({t.Message("A", {Att("a.txt")}), t.Message("B", {Att("b.doc")})});
         t.boxes->Queue(forms::vbYes);
       },
       kQuickPictures,
       {Confirm(true, pictures)}},
      {"header only",
       [](CommandsTest& t) {
         auto item = t.Message("A", {Att("a.jpg")});
         // The header-only check stops the run before the confirmation box, so no answer is
         // queued.
         item->DownloadState(host::olHeaderOnly);
         t.explorer->Select({item});
       },
       kQuickPictures,
       {{"Only the header has been downloaded for this message.  Until the entire item is available, any present "
         "attachments cannot be retrieved.",
         forms::vbExclamation, "Message Not Downloaded"}}},
      {"the person says no",
       [](CommandsTest& t) {
         t.explorer->Select({t.Message("A", {Att("a.txt")})});
         // No at the confirmation ends the run before any file is looked at.
         t.boxes->Queue(forms::vbNo);
       },
       kQuickAll,
       {Confirm(false, pictures)}},
      {"the quick-save folder is gone",
       [&](CommandsTest& t) {
         t.explorer->Select({t.Message("A", {Att("a.jpg")})});
         // With the prompt off, the folder check is the first thing the run shows.
         g_objSettings->DoNotPromptBeforeQuickSave(1);
         g_objSettings->PictureDumpDirectory(t.tmp / "gone");
       },
       kQuickAll,
       {{"The '" + (tmp / "gone") +
             "' directory is invalid or does not exist.  Please change the location of your "
             "default Quick-save folder in the Settings screen.",
         forms::vbExclamation, "Invalid Folder"}}},
  };
  // Rows change the folder, settings and log, so each one starts from the same state.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    explorer->CurrentFolder(inbox);
    g_objSettings->DoNotPromptBeforeQuickSave(0);
    g_objSettings->PictureDumpDirectory(pictures);
    boxes->ClearLog();
    row.arrange(*this);
    Click(row.control);
    EXPECT_EQ(Boxes(), row.want);
    // Zero pending answers means each queued answer was used; a row that queued an answer nobody
    // asked for fails here.
    EXPECT_EQ(boxes->Pending(), 0u);
    EXPECT_TRUE(std::filesystem::is_empty(pictures));
  }
  // Even the save-to rows refuse before asking for a folder.
  EXPECT_TRUE(ui->FolderRequests().empty());
}

TEST_F(CommandsTest, SaveToAsksForTheFolderEachTime) {
  const std::string chosen = tmp.MakeDir("chosen");
  explorer->Select({Message("A", {Att("a.jpg"), Att("b.txt")})});
  // A cancelled folder choice ends the command silently.
  ui->CancelFolder();
  Click(kSaveAllTo);
  EXPECT_TRUE(Boxes().empty());

  // Saving all writes a.jpg and b.txt, giving 2. The pictures save then meets its own a.jpg in the
  // same folder, and Yes overwrites it, giving "One image attachment".
  ui->AnswerFolder(chosen);
  Click(kSaveAllTo);
  ui->AnswerFolder(chosen);
  ui->DriveOnce<frmSaveAttachments>("frmSaveAttachments", [](frmSaveAttachments& f) { forms::user::Click(*f.cmdYes); });
  Click(kSavePicturesTo);
  EXPECT_EQ(Boxes(),
            (std::vector<Box>{
                {"2 attachments have been saved to '" + chosen + "'.", forms::vbInformation, "SAVE COMPLETE"},
                {"One image attachment has been saved to '" + chosen + "'.", forms::vbInformation, "SAVE COMPLETE"}}));
  // Three requests, one for each click, show that the chosen folder is never reused.
  ASSERT_EQ(ui->FolderRequests().size(), 3u);
  for (const auto& request : ui->FolderRequests()) {
    EXPECT_EQ(request.owner, 0);
    EXPECT_EQ(request.title, "Save attachments to...");
  }
}

// The first click's No leaves the three attachments in place, and the second click's Yes deletes
// them.
TEST_F(CommandsTest, DeleteRemovesEveryAttachmentOfTheSelectedMessagesAfterAYes) {
  auto three = Message("Three", {Att("a.jpg"), Att("b.txt"), Att("c.png")});
  auto request = Message("Request", {Att("invite.ics")}, host::olMeetingRequest);
  auto none = Message("None", {});
  explorer->Select({three, request, none});
  boxes->Queue(forms::vbNo);
  Click(kDelete);
  EXPECT_EQ(three->Attachments()->Count(), 3);

  boxes->Queue(forms::vbYes);
  Click(kDelete);
  const Box ask{"Are you sure you want to permanently delete all of the attachments in the selected message(s)?",
                forms::vbQuestion | forms::vbYesNo, "Delete All Attachments?"};
  // Only the two questions appear: the meeting request is passed over without a box of its own.
  EXPECT_EQ(Boxes(), (std::vector<Box>{ask, ask}));
  EXPECT_EQ(three->Attachments()->Count(), 0);
  EXPECT_EQ(three->SaveCount(), 1);
  EXPECT_EQ(none->SaveCount(), 1);  // saved although it had nothing to lose
  EXPECT_EQ(request->Attachments()->Count(), 1);
  // The meeting request keeps its attachment and is not saved.
  EXPECT_EQ(request->SaveCount(), 0);
}

// The first click gets the posts folder's type refusal, the second the empty inbox's box.
TEST_F(CommandsTest, ExportTakesMailFoldersWithMessagesOnly) {
  auto posts = host->Store()->AddFolder("Posts", host::olPostItem);
  explorer->CurrentFolder(posts);
  Click(kExport);
  explorer->CurrentFolder(inbox);
  Click(kExport);
  // The new message fills the current folder, so the third click gets past the emptiness check.
  Message("A", {});
  // Starting at Wizard proves the handler ran and read Explorer.
  lumivane::lvwCallingMode mode = lumivane::lvwCallingMode::Wizard;
  ui->DriveOnce<lumivane::frmExport>("frmExport", [&](lumivane::frmExport& f) {
    mode = f.CallingMode();
    forms::user::Click(*f.cmdCancel);
  });
  Click(kExport);
  EXPECT_EQ(Boxes(), (std::vector<Box>{
                         {"The Lumivane only supports e-mail or Post items.", forms::vbOKOnly, "Invalid Message Type"},
                         {"The current folder does not contain any messages!", forms::vbExclamation, "Empty Folder"}}));
  // Only then the dialog opens, for the main window, and is unloaded when it closes.
  EXPECT_EQ(mode, lumivane::lvwCallingMode::Explorer);
  // The dialog is loaded, shown modal, hidden by Cancel, then unloaded by the command.
  EXPECT_EQ(ui->NoticesOf("frmExport"), (std::vector<std::string>{"Load", "ShowModal", "Hide", "Unload"}));
}

TEST_F(CommandsTest, PreviewAndSlideshowWorkOnTheOneCurrentMessage) {
  auto report = Message("Report", {Att("a.jpg")}, host::olReport);
  auto header = Message("Header", {Att("a.jpg")});
  header->DownloadState(host::olHeaderOnly);
  auto text = Message("Text", {Att("a.txt")});
  auto photo = Message("Photo", {Att("beach.jpg", "beach"), Att("notes.txt")});
  // Each row leaves a selection that one of the two buttons must refuse with exactly one box.
  struct Row {
    std::vector<std::shared_ptr<host::Item>> selection;
    Box box;
  };
  const std::vector<Row> rows = {
      {{}, {"You must first select a message containing a picture attachment.", forms::vbOKOnly, "No Current Message"}},
      {{text, photo}, {"Please select only one e-message.", forms::vbOKOnly, "Invalid Selection"}},
      {{report}, {"The Lumivane only supports e-mail or Post items.", forms::vbOKOnly, "Invalid Message Type"}},
      {{header},
       {"Only the header has been downloaded for this message.  Until the entire item is available, any existing "
        "attachments cannot be retrieved.",
        forms::vbExclamation, "Message Not Downloaded"}},
      {{text}, {kNoPictures, forms::vbExclamation, "No Picture Attachments"}},
  };
  // Each caption is copied into a std::string so it can be joined into the trace text.
  for (const std::string button : {"&Lumivane...", "Start S&lide Show"}) {
    for (const auto& row : rows) {
      SCOPED_TRACE(button + ": " + row.box.title);
      boxes->ClearLog();
      explorer->Select(row.selection);
      ClickToolbar(button);
      EXPECT_EQ(Boxes(), std::vector<Box>{row.box});
    }
    boxes->ClearLog();
    // Clearing the cache first proves that this click is the one that fills it.
    g_objOutAddIn->CachedFiles(nullptr);
    explorer->Select({photo});
    ClickToolbar(button);
    EXPECT_TRUE(Boxes().empty());
    ASSERT_NE(g_objOutAddIn->CachedFiles(), nullptr);
    // Only beach.jpg is cached; notes.txt is not a picture.
    EXPECT_EQ(g_objOutAddIn->CachedFiles()->Count(), 1);
    EXPECT_EQ(Read(g_objOutAddIn->TempFolderPath() + "/beach.jpg"), "beach");
  }
  // The slideshow button opened the show modeless on the saved pictures.
  auto show = forms::Default<lumivane::frmSlideshow>();
  // The slideshow button ran last in the loop, so its show is still open.
  EXPECT_TRUE(forms::FormAccess::IsVisible(*show));
  EXPECT_TRUE(show->StandAlone());
  // rfind with position 0 tests for a prefix: the caption starts with the first picture and its
  // place, 1 of the total.
  EXPECT_EQ(show->lblInfo(2).Caption().rfind("beach.jpg (1/", 0), 0u);

  // Another message's show while this one runs: the old show goes, and the
  // new one starts on the new message's pictures.
  auto two = Message("Two", {Att("a.jpg", "a"), Att("b.jpg", "b")});
  explorer->Select({two});
  ClickToolbar("Start S&lide Show");
  auto next = forms::Default<lumivane::frmSlideshow>();
  // Starting a second show unloads the first before the new one opens.
  EXPECT_FALSE(show->IsLoaded());
  EXPECT_EQ(next->lblInfo(2).Caption().rfind("a.jpg (1/", 0), 0u);
}

}  // namespace
}  // namespace outlook_test
