// The folder picker, deleting every attachment of an item, and the refusal
// for an item without pictures.

#include <optional>

#include "attachments/attachments_fixture.h"
#include "attachments/browse_for_folder.h"

namespace attachments_test {
namespace {

// Adds nothing to AttachmentsTest; it only gives the folder-picker tests a suite of their own.
class BrowseTest : public AttachmentsTest {};

TEST_F(BrowseTest, BothDialogsAnswerThePathOrNothing) {
  // The seven queued answers are used up in order, one per call below. Call one gets target, call
  // two the cancel, and call three the virtual item, which comes back empty. Target then goes to
  // the "@@@" call, and appData, the virtual item and the final cancel go to the three
  // BrowseFolders2 calls.
  ui->AnswerFolder(target);
  ui->CancelFolder();
  ui->AnswerVirtualItem("Control Panel");
  ui->AnswerFolder(target);
  ui->AnswerFolder(appData);
  ui->AnswerVirtualItem("Control Panel");
  ui->CancelFolder();
  BrowseForFolder picker;
  EXPECT_EQ(picker.BrowseFolders(77, "Choose"), target);
  EXPECT_EQ(picker.BrowseFolders(77, "Choose"), "");
  EXPECT_EQ(picker.BrowseFolders(77, "Choose"), "");  // file-system folders only
  // A title of "@@@" reaches the dialog as no title at all, as asked[3] shows below, while the
  // chosen path is still answered.
  EXPECT_EQ(picker.BrowseFolders(0, "@@@"), target);
  EXPECT_EQ(picker.BrowseFolders2(0, "Save attachments to..."), appData);
  EXPECT_EQ(picker.BrowseFolders2(0, "Save attachments to..."), "");
  // Called without a title; the queued cancel makes it answer an empty string.
  EXPECT_EQ(picker.BrowseFolders2(0), "");

  // Each call records one request, so the index of a request matches the order of the calls above.
  const auto& asked = ui->FolderRequests();
  ASSERT_EQ(asked.size(), 7u);
  EXPECT_EQ(asked[0].owner, 77);
  EXPECT_EQ(asked[0].title, std::optional<std::string>("Choose"));
  // BrowseFolders asks for file-system folders only, while BrowseFolders2, seen in asked[4], asks
  // for the new dialog style with an empty root.
  EXPECT_EQ(asked[0].flags, shell::BIF_RETURNONLYFSDIRS);
  EXPECT_EQ(asked[3].title, std::nullopt);  // "@@@": no title
  EXPECT_EQ(asked[4].flags, shell::BIF_NEWDIALOGSTYLE);
  EXPECT_EQ(asked[4].root, "");  // the desktop
  EXPECT_EQ(asked[4].title, std::optional<std::string>("Save attachments to..."));
  // Neither a cancel nor a virtual item counts as an error: no message box was shown.
  EXPECT_TRUE(boxes->Log().empty());
}

TEST_F(BrowseTest, AFailingDialogShowsTheClassErrorBox) {
  // The next dialog fails with error 5; BrowseFolders2 then answers empty and reports the error
  // through exactly one box.
  ui->FailFolder(5, "Invalid procedure call or argument");
  EXPECT_EQ(BrowseForFolder().BrowseFolders2(0, "Save attachments to..."), "");
  ASSERT_EQ(boxes->Log().size(), 1u);
  EXPECT_EQ(boxes->Log()[0].prompt,
            "Error 5 (Invalid procedure call or argument) in procedure BrowseFolders2 of Class Module BrowseForFolder");
}

class DeleteTest : public AttachmentsTest {};

TEST_F(DeleteTest, AllGoAfterYesAndTheItemIsSavedOnce) {
  auto item = Message({Att("a.jpg"), Att("b.pdf"), Att("c.png")});
  // Clears the calls recorded while the message was built, so only the Remove calls of the
  // deletion are collected below.
  mail.Context()->ClearCalls();
  // The confirmation box takes this queued Yes as its answer.
  boxes->Queue(forms::vbYes);
  DeleteAllAttachments(item);
  ASSERT_EQ(boxes->Log().size(), 1u);
  EXPECT_EQ(boxes->Log()[0].title, "Delete All Attachments?");
  EXPECT_EQ(boxes->Log()[0].prompt,
            "Are you sure you want to permanently delete all of the attachments in the current message?");
  EXPECT_EQ(boxes->Log()[0].style, forms::vbQuestion | forms::vbYesNo);
  EXPECT_EQ(item->Attachments()->Count(), 0);
  // The three removals are followed by a single save, not one save per attachment.
  EXPECT_EQ(item->SaveCount(), 1);
  std::vector<std::string> removed;
  for (const auto& call : mail.Context()->Calls())
    if (call.member == "Remove") removed.push_back(call.detail);
  // Going from the end down leaves the positions of the attachments still to be removed unchanged
  // after each removal.
  EXPECT_EQ(removed, (std::vector<std::string>{"c.png", "b.pdf", "a.jpg"}));  // last to first
}

TEST_F(DeleteTest, NoLeavesTheItemAloneAndAnItemWithoutAttachmentsIsRefused) {
  struct Row {
    const char* name;
    std::optional<long> answer;  // none: the box cannot be shown
  };
  // Both rows must leave the single attachment in place and the item unsaved.
  for (const Row& row : {Row{"No", forms::vbNo}, Row{"a box that cannot be shown counts as No", std::nullopt}}) {
    SCOPED_TRACE(row.name);
    auto item = Message({Att("a.jpg")});
    // An answer is queued only for the first row; with nothing queued, the box cannot be shown.
    if (row.answer) boxes->Queue(*row.answer);
    DeleteAllAttachments(item);
    EXPECT_EQ(item->Attachments()->Count(), 1);
    EXPECT_EQ(item->SaveCount(), 0);
  }

  // Drops the boxes of the loop, so the refusal below is the only entry.
  boxes->ClearLog();
  auto empty = Message({});
  // An item without attachments gets an exclamation box instead of the question, and is never
  // saved.
  DeleteAllAttachments(empty);
  ASSERT_EQ(boxes->Log().size(), 1u);
  EXPECT_EQ(boxes->Log()[0].title, "No Attachments");
  EXPECT_EQ(boxes->Log()[0].prompt, "The current message does not have any attachments.");
  EXPECT_EQ(boxes->Log()[0].style, forms::vbExclamation);
  EXPECT_EQ(empty->SaveCount(), 0);
}

TEST_F(DeleteTest, TheNoPicturesMessageFollowsTheInlineSetting) {
  // With the setting at 1 the prompt is the plain sentence; at 0 it adds the note about inline
  // images, as the two prompts below show.
  g_objSettings->CaptureInlineHTMLImages(1);
  ShowNoPictureAttachmentsMessage();
  g_objSettings->CaptureInlineHTMLImages(0);
  ShowNoPictureAttachmentsMessage();
  ASSERT_EQ(boxes->Log().size(), 2u);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"No Picture Attachments", "No Picture Attachments"}));
  EXPECT_EQ(boxes->Log()[0].prompt, "The current message does not have any attachments that are image files.");
  EXPECT_EQ(boxes->Log()[1].prompt,
            "The current message does not have any attachments that are image files.\r\n\r\nNOTE: Inline HTML images "
            "are not currently processed as attachments.  If you would like to have these images processed, you can "
            "enable this option in Settings.");
  EXPECT_EQ(boxes->Log()[1].style, forms::vbExclamation);
}

}  // namespace
}  // namespace attachments_test
