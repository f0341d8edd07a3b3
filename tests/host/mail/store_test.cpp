/*
 * Tests how Store::Open turns a directory tree into folders and messages. A Maildir root becomes
 * Inbox with its dot-named Maildir++ folders beside it, and plain directories of .eml files become
 * Eml folders. Settings files set a folder's item type and drafts flag. Other tests check the
 * errors Open raises, the limits of its directory walk, how Maildir flags and folders decide Sent,
 * and that entry ids still find their message after a reopen or a rename by another program.
 */
#include "host/mail/store.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "mail_support.h"

namespace {

using namespace mail_test;
using host::mail::Folder;
using host::mail::FolderFormat;
using host::mail::Store;

// Keeps the order Folders() returned, so each expectation also pins the sort order.
std::vector<std::string> Names(const std::vector<std::shared_ptr<Folder>>& folders) {
  std::vector<std::string> names;
  for (const auto& f : folders) names.push_back(f->Name());
  return names;
}

// Maildir unique names come back without the ":2," flag suffix, as the expectations show.
std::vector<std::string> Uniques(Folder& folder) {
  std::vector<std::string> names;
  for (const auto& m : folder.Messages()) names.push_back(m->UniqueName());
  return names;
}

// The smallest message the tests use; any test that reads its Subject expects "tiny".
const std::string kTiny = "Subject: tiny\n\nbody\n";

// Names sort without regard to case. .projects.2024 nests under projects, while .Orphan.Child has
// no .Orphan parent and so stays at the top under its dotted name.
TEST(Store, MaildirRootIsTheInboxWithItsMaildirPlusPlusFoldersBesideIt) {
  Scratch scratch;
  const fs::path root = scratch.root() / "Maildir";
  MakeMaildir(root);
  for (const char* sub : {".Sent", ".Drafts", ".projects", ".projects.2024", ".Orphan.Child", ".Posts"})
    MakeMaildir(root / sub);
  // Has no Maildir subfolders, so it is absent from the expected list.
  fs::create_directories(root / ".NotAMaildir");
  // A comment line and spaces around '=' are accepted; this line sets Posts' default item type to
  // kPost.
  WriteBytes(root / ".Posts" / ".lumivane-folder", "# our settings\ntype = post\n");

  auto store = Store::Open(root);
  EXPECT_EQ(Names(store->Folders()),
            (std::vector<std::string>{"Drafts", "Inbox", "Orphan.Child", "Posts", "projects", "Sent"}));
  // Lookup ignores case, and the Inbox of a Maildir root is the canonical root directory itself.
  auto inbox = store->FindFolder("INBOX");
  ASSERT_TRUE(inbox);
  EXPECT_EQ(inbox->Format(), FolderFormat::Maildir);
  EXPECT_EQ(inbox->Directory(), fs::canonical(root));
  // Backslashes and a change of case still match, while Path gives the stored names joined by '/'.
  auto year = store->FindFolder("Projects\\2024");
  ASSERT_TRUE(year);
  EXPECT_EQ(year->Path(), "projects/2024");
  EXPECT_EQ(year->Directory().filename(), ".projects.2024");
  // Leading and trailing slashes are ignored, and the same shared object comes back.
  EXPECT_EQ(store->FindFolder("/projects/2024/"), year);
  EXPECT_EQ(store->FindFolder("projects/2025"), nullptr);

  EXPECT_EQ(store->FindFolder("Posts")->DefaultItemType(), host::mail::item_type::kPost);
  EXPECT_EQ(store->FindFolder("Sent")->DefaultItemType(), host::mail::item_type::kMail);
  // Drafts is taken for the drafts folder by its name alone, with no settings file.
  EXPECT_TRUE(store->FindFolder("drafts")->IsDrafts());
  EXPECT_FALSE(store->FindFolder("Sent")->IsDrafts());
}

TEST(Store, PlainDirectoriesOfEmlFilesAndNestedMaildirs) {
  Scratch scratch;
  const fs::path root = scratch.root();
  WriteBytes(root / "Inbox" / "b.eml", kTiny);
  WriteBytes(root / "Inbox" / "A.eml", kTiny);
  WriteBytes(root / "Inbox" / "c.EML", kTiny);
  WriteBytes(root / "Inbox" / "notes.txt", kTiny);
  // Hidden files and non-.eml files are skipped, and the extension check ignores case (c.EML is
  // kept).
  WriteBytes(root / "Inbox" / ".hidden.eml", kTiny);
  WriteBytes(root / "Inbox" / "Sub" / "x.eml", kTiny);
  MakeMaildir(root / "archive");
  MakeMaildir(root / "archive" / ".2019");
  // A hidden directory is not listed.
  fs::create_directories(root / ".cache");
  // A symlink back to Inbox is not listed as a second folder.
  fs::create_directory_symlink(root / "Inbox", root / "loop");
  // A numeric type with no spaces is accepted; 1 gives kAppointment here.
  WriteBytes(root / "Calendar" / ".lumivane-folder", "type=1\n");
  // Key and value both ignore case; this makes Outbox a drafts folder.
  WriteBytes(root / "Outbox" / ".lumivane-folder", "Drafts = YES\n");
  WriteBytes(root / "Outbox" / "unsent.eml", kTiny);

  auto store = Store::Open(root);
  // Calendar holds only a settings file yet is listed, while Sub appears under Inbox and not at
  // the top.
  EXPECT_EQ(Names(store->Folders()), (std::vector<std::string>{"archive", "Calendar", "Inbox", "Outbox"}));
  auto inbox = store->FindFolder("inbox");
  EXPECT_EQ(inbox->Format(), FolderFormat::Eml);
  EXPECT_EQ(Names(inbox->Folders()), (std::vector<std::string>{"Sub"}));
  // A.eml, b.eml, c.EML: sorted without regard to case.
  EXPECT_EQ(Uniques(*inbox), (std::vector<std::string>{"A.eml", "b.eml", "c.EML"}));
  EXPECT_EQ(store->FindFolder("archive")->Format(), FolderFormat::Maildir);
  EXPECT_TRUE(store->FindFolder("archive/2019"));
  EXPECT_EQ(store->FindFolder("Calendar")->DefaultItemType(), host::mail::item_type::kAppointment);
  EXPECT_TRUE(store->FindFolder("Outbox")->IsDrafts());
  // Messages in a drafts folder are unsent, and plain .eml messages elsewhere count as sent.
  EXPECT_FALSE(store->FindFolder("Outbox")->Messages().at(0)->Sent());
  EXPECT_TRUE(inbox->Messages().at(0)->Sent());
}

TEST(Store, RefusesWhatItCannotOpen) {
  Scratch scratch;
  // A missing path is the only case here that gives kPathNotFound, with the exact text.
  EXPECT_EQ(Raised([&] { Store::Open(scratch.root() / "missing"); }),
            (Outcome{runtime::err::kPathNotFound,
                     "The mail store '" + (scratch.root() / "missing").string() + "' is not a folder"}));

  const std::string notAStore = "is not a mail store: ";
  // Each row builds its own tree. A file ending in '/' is made as a directory, and `open` replaces
  // the scratch root when set.
  struct Row {
    const char* name;
    std::string settings;  // of the folder "Folder"; none when empty
    std::string says;
    std::vector<std::string> files = {};  // more of the tree ("x/" a folder)
    fs::path open = {};                   // else the scratch folder
  } rows[] = {
      {"unknown type", "type = spaceship\n", "line 1: unknown item type 'spaceship'"},
      {"type out of range", "\n# c\ntype = 7\n", "line 3: unknown item type '7'"},
      {"unknown key", "colour = blue\n", "line 1: unknown setting 'colour'"},
      {"no equals sign", "post\n", "line 1: expected \"key = value\""},
      {"drafts not yes or no", "drafts = maybe\n", "line 1: drafts must be yes or no, not 'maybe'"},
      {"folders without mail",
       "",
       notAStore + "no Maildir, no .eml file and no .lumivane-folder file in it. A mail store is a Maildir, or a "
                   "folder of Maildirs and folders of .eml files.",
       {"Documents/Letters/", "Pictures/", "notes.txt", "Documents/cur.txt"}},
      {"only files", "", notAStore + "no Maildir", {"notes.txt"}},
      // The system's own file systems are never walked, nor taken for a store.
      {"processes", "", "The folder '/proc' " + notAStore + "it holds what the system shows of itself", {}, "/proc"},
      {"kernel objects", "", "The folder '/sys/' " + notAStore + "it holds what the system shows", {}, "/sys/"},
      {"devices", "", "The folder '/dev' " + notAStore + "it holds what the system shows", {}, "/dev"},
  };
  // Every refusal shares one error number, and its text is matched as a substring.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Scratch bad;
    if (!row.settings.empty()) WriteBytes(bad.root() / "Folder" / ".lumivane-folder", row.settings);
    for (const std::string& file : row.files) {
      if (file.back() == '/') {
        fs::create_directories(bad.root() / file);
      } else {
        WriteBytes(bad.root() / file, "x\n");
      }
    }
    const Outcome raised = Raised([&] { Store::Open(row.open.empty() ? bad.root() : row.open); });
    EXPECT_EQ(raised.number, runtime::err::kPathFileAccessError);
    EXPECT_NE(raised.description.find(row.says), std::string::npos) << raised.description;
  }
}

// Opening a store walks its plain folders down to a depth and up to a
// count, and says what it left out; mail anywhere within makes a store, and
// an empty folder is a new one.
TEST(Store, TheWalkStopsAtItsLimitsAndSaysSo) {
  // limits are {depth, count}: with {1, 10} the error reads "within the first 10 folders, 1 levels
  // deep".
  struct Row {
    const char* name;
    host::mail::WalkLimits limits;
    std::vector<std::string> files;
    std::vector<std::string> listed;  // every folder's path, in order
    std::string unlisted;             // after the store's folder
  } rows[] = {
      {"within both", {3, 10}, {"a/b/c/m.eml", "d/"}, {"a", "a/b", "a/b/c", "d"}, ""},
      {"too deep", {2, 10}, {"a/b/c/m.eml", "d/x.eml"}, {"a", "a/b", "d"}, "' are not listed."},
      {"too many", {5, 3}, {"a/b/m.eml", "c/", "d/", "e/"}, {"a", "a/b", "c"}, "' are listed."},
      {"mail only below the depth", {1, 10}, {"a/b/m.eml"}, {}, ""},
      {"a new store", {}, {}, {}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Scratch scratch;
    for (const std::string& file : row.files) {
      if (file.back() == '/') {
        fs::create_directories(scratch.root() / file);
      } else {
        WriteBytes(scratch.root() / file, kTiny);
      }
    }
    // These rows have mail only outside the limits, so Open must raise instead of returning a
    // store.
    if (row.listed.empty() && !row.files.empty()) {
      EXPECT_NE(Raised([&] { Store::Open(scratch.root(), row.limits); })
                    .description.find("no .eml file and no .lumivane-folder file in it (within the first 10 "
                                      "folders, 1 levels deep)"),
                std::string::npos);
      continue;
    }
    auto store = Store::Open(scratch.root(), row.limits);
    std::vector<std::string> listed;
    // Depth-first and parent first, matching the order of `listed` in each row.
    const std::function<void(const std::vector<std::shared_ptr<Folder>>&)> walk = [&](const auto& folders) {
      for (const auto& f : folders) {
        listed.push_back(f->Path());
        walk(f->Folders());
      }
    };
    walk(store->Folders());
    EXPECT_EQ(listed, row.listed);
    if (row.unlisted.empty()) {
      EXPECT_EQ(store->Unlisted(), "");
    } else {
      // The note starts with the canonical store path, then the row's wording.
      EXPECT_NE(store->Unlisted().find(fs::canonical(scratch.root()).string() + row.unlisted), std::string::npos)
          << store->Unlisted();
    }
  }
}

// The tests expect string order by unique name (1000, 1001, 999). The cur/ and new/ copies of
// 1000.M1.host count once, and File points at cur/. The D flag makes 1001 unsent, an unseen
// message in new/ still counts as received, and every message in Drafts is unsent whatever its
// flags.
TEST(Store, MaildirMessagesSentFlagsAndOrder) {
  Scratch scratch;
  const fs::path root = scratch.root();
  MakeMaildir(root);
  WriteBytes(root / "cur" / "1001.M3.host:2,DS", kTiny);  // a draft
  WriteBytes(root / "new" / "999.M2.host", kTiny);        // received, not yet seen
  WriteBytes(root / "cur" / "1000.M1.host:2,S", kTiny);
  WriteBytes(root / "new" / "1000.M1.host", kTiny);  // same unique name: listed once
  // A hidden name inside cur/ is not a message.
  WriteBytes(root / "cur" / ".1002.hidden:2,", kTiny);
  MakeMaildir(root / ".Drafts");
  WriteBytes(root / ".Drafts" / "cur" / "5.M5.host:2,S", kTiny);

  auto store = Store::Open(root);
  auto inbox = store->FindFolder("Inbox");
  EXPECT_EQ(Uniques(*inbox), (std::vector<std::string>{"1000.M1.host", "1001.M3.host", "999.M2.host"}));
  const auto& messages = inbox->Messages();
  EXPECT_TRUE(messages[0]->Sent());
  EXPECT_FALSE(messages[1]->Sent());
  EXPECT_TRUE(messages[2]->Sent());
  EXPECT_EQ(messages[0]->File(), fs::canonical(root) / "cur" / "1000.M1.host:2,S");
  EXPECT_FALSE(store->FindFolder("Drafts")->Messages().at(0)->Sent());
}

// A folder with only cur/ or only new/ still counts as a Maildir.
TEST(Store, AMaildirCopiedWithoutItsEmptyFoldersIsReadFromWhatItHas) {
  Scratch scratch;
  const fs::path root = scratch.root() / "Maildir";
  fs::create_directories(root / "cur");  // no new/, no tmp/
  WriteBytes(root / "cur" / "1.M1.host:2,S", kTiny);
  fs::create_directories(root / ".Archive" / "new");  // new/ only
  WriteBytes(root / ".Archive" / "new" / "2.M2.host", kTiny);

  auto store = Store::Open(root);
  EXPECT_EQ(Names(store->Folders()), (std::vector<std::string>{"Archive", "Inbox"}));
  EXPECT_EQ(store->FindFolder("Inbox")->Format(), FolderFormat::Maildir);
  EXPECT_EQ(Uniques(*store->FindFolder("Inbox")), std::vector<std::string>{"1.M1.host"});
  EXPECT_EQ(Uniques(*store->FindFolder("Archive")), std::vector<std::string>{"2.M2.host"});
  EXPECT_EQ(store->FindFolder("Archive")->Messages().at(0)->Subject(), "tiny");
}

TEST(Store, EntryIdsAreStableAcrossRunsAndFlagChanges) {
  Scratch scratch;
  const fs::path root = scratch.root();
  MakeMaildir(root);
  MakeMaildir(root / ".Archive");
  WriteBytes(root / "new" / "77.M1.host", ReadBytes(Fixture("basic.eml")));
  WriteBytes(root / ".Archive" / "cur" / "77.M1.host:2,S", kTiny);

  std::string inbox_id, archive_id;
  {
    auto store = Store::Open(root);
    inbox_id = store->FindFolder("Inbox")->Messages().at(0)->EntryID();
    archive_id = store->FindFolder("Archive")->Messages().at(0)->EntryID();
  }
  EXPECT_FALSE(inbox_id.empty());
  // The same unique name in two folders still yields two distinct ids.
  EXPECT_NE(inbox_id, archive_id);  // one unique name in two folders: two messages

  auto store = Store::Open(root);
  auto message = store->FindMessage(inbox_id);
  ASSERT_TRUE(message);
  EXPECT_EQ(message->Subject(), "Holiday photos \xE2\x80\x93 beach");
  EXPECT_EQ(store->FindMessage(archive_id)->Subject(), "tiny");

  // Another program marks it seen: new/ -> cur/ with flags. The id and the
  // object survive, and reading goes on from the new place.
  ASSERT_EQ(message->Attachments().size(), 3u);
  // Another program marks the message seen. The existing object still reads its parts, now from
  // the cur/ file.
  fs::rename(root / "new" / "77.M1.host", root / "cur" / "77.M1.host:2,S");
  EXPECT_EQ(message->ReadAttachment(0), ReadBytes(Fixture("photo.bin")));
  EXPECT_EQ(message->File(), fs::canonical(root) / "cur" / "77.M1.host:2,S");
  EXPECT_EQ(message->EntryID(), inbox_id);
  // After Refresh the id maps to the same object, not a new one.
  store->FindFolder("Inbox")->Refresh();
  EXPECT_EQ(store->FindMessage(inbox_id), message);

  // Empty, malformed and unknown ids give nullptr, and none of them throws.
  for (const char* bad : {"", "XYZ", "ABC", "2F6E6F7468696E67"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(store->FindMessage(bad), nullptr);
  }
}

}  // namespace
