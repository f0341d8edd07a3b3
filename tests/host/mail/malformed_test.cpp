// Damaged and hostile messages: each gives a clear error or a best-effort
// message, never a crash, and never loses what the file held.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mail/store.h"
#include "mail_support.h"

namespace {

using namespace mail_test;
using host::mail::Store;

// Opens a fresh store over root and returns the first message in its Inbox. at() throws if none is
// listed, so every fixture, even an empty or garbage file, must still be listed as a message.
std::shared_ptr<host::mail::Message> OnlyMessageIn(const fs::path& root) {
  return Store::Open(root)->FindFolder("Inbox")->Messages().at(0);
}

// Substring match over all problem texts, so a check passes as long as the expected phrase appears
// somewhere in any entry.
bool Mentions(const std::vector<std::string>& problems, const std::string& text) {
  for (const auto& p : problems)
    if (p.find(text) != std::string::npos) return true;
  return false;
}

// Each row gives a subject prefix, the attachment names in order, and a phrase expected among
// Problems(). The subject is compared only over the length of the expected text, so "Caf\xC3\xA9
// and " passes whatever follows it.
TEST(MalformedMail, FixturesGiveTheirBestAndStayIntact) {
  struct Row {
    const char* fixture;
    std::string subject;
    std::vector<std::string> names;
    std::string problem;  // "" for none
  } rows[] = {
      {"empty.eml", "", {}, "the file is not a mail message"},
      {"garbage.eml", "", {}, "the file is not a mail message"},
      {"headers-only.eml", "cut here", {}, "the message is truncated"},
      {"no-boundary.eml", "No boundary", {}, "a multipart section has no boundary"},
      {"nested-40.eml", "Nested forty deep", {}, "nested more than 32 levels deep"},
      {"truncated.eml", "Holiday photos \xE2\x80\x93 beach", {"beach.jpg", "booking.pdf"}, "the message is truncated"},
      {"unclosed.eml", "Unclosed", {"lost.png"}, "the message is truncated"},
      {"wrong-encodings.eml", "Caf\xC3\xA9 and ", {"garbage.jpg", "qp.bin"}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fixture);
    // A new Scratch for each row, so no file from an earlier fixture is in the Inbox.
    Scratch scratch;
    const fs::path file = scratch.root() / "Inbox" / row.fixture;
    const std::string original = ReadBytes(Fixture(std::string("malformed/") + row.fixture));
    WriteBytes(file, original);
    auto m = OnlyMessageIn(scratch.root());

    EXPECT_EQ(m->Subject().substr(0, row.subject.size()), row.subject);
    std::vector<std::string> names;
    for (const auto& a : m->Attachments()) names.push_back(a.file_name);
    EXPECT_EQ(names, row.names);
    if (row.problem.empty()) {
      EXPECT_TRUE(m->Problems().empty());
    } else {
      EXPECT_TRUE(Mentions(m->Problems(), row.problem)) << testing::PrintToString(m->Problems());
    }

    // Contents are read before any edit, so the comparison after the save is against what the
    // message gave at first.
    std::vector<std::string> contents;
    for (std::size_t i = 0; i < names.size(); ++i) contents.push_back(m->ReadAttachment(i));
    // With no attachments nothing is edited; the only check is that reading left the file byte for
    // byte as it was.
    if (names.empty()) {
      EXPECT_EQ(ReadBytes(file), original);
      continue;
    }
    // What stays after a removal reads exactly as before.
    m->RemoveAttachment(0);
    m->Save();
    auto again = OnlyMessageIn(scratch.root());
    // After the first attachment goes, each later one moves down one index and must keep both its
    // name and its bytes.
    ASSERT_EQ(again->Attachments().size(), names.size() - 1);
    for (std::size_t i = 1; i < names.size(); ++i) {
      EXPECT_EQ(again->Attachments()[i - 1].file_name, names[i]);
      EXPECT_EQ(again->ReadAttachment(i - 1), contents[i]);
    }
  }
}

// Adding a file either works, keeping what was there, or is refused with
// the file untouched.
TEST(MalformedMail, AddingAFileWorksOrIsRefusedCleanly) {
  struct Row {
    const char* fixture;
    std::string refusal;  // "" when the file can be added
  } rows[] = {
      {"empty.eml", "the file is not a mail message"},
      {"garbage.eml", "the file is not a mail message"},
      {"no-boundary.eml",
       "the message cannot be changed without losing part of it (a multipart section has no boundary)"},
      {"headers-only.eml", ""},
      {"nested-40.eml", ""},
      {"truncated.eml", ""},
      {"unclosed.eml", ""},
      {"wrong-encodings.eml", ""},
  };
  // Each row is one fixture. An empty refusal means the save must succeed; otherwise it is the
  // reason the error text must quote.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fixture);
    Scratch scratch;
    const fs::path file = scratch.root() / "Inbox" / row.fixture;
    const std::string original = ReadBytes(Fixture(std::string("malformed/") + row.fixture));
    WriteBytes(file, original);
    // The report is written beside Inbox, not in it, so the Inbox still holds exactly one file.
    WriteBytes(scratch.root() / "report.txt", "report");
    auto m = OnlyMessageIn(scratch.root());
    std::vector<std::string> before;
    for (std::size_t i = 0; i < m->Attachments().size(); ++i) before.push_back(m->ReadAttachment(i));
    m->AddAttachment(scratch.root() / "report.txt");

    // Raised runs the lambda and records the error number and description. A number of 0 means
    // nothing was raised, as the assertion on the success path relies on.
    const Outcome raised = Raised([&] { m->Save(); });
    // A refusal must carry the path/file access error, name the fixture, quote the reason and
    // leave the file unchanged. For no-boundary.eml the reason wraps the same problem that reading
    // reported.
    if (!row.refusal.empty()) {
      EXPECT_EQ(raised.number, runtime::err::kPathFileAccessError);
      EXPECT_EQ(raised.description, "The message '" + std::string(row.fixture) + "' was not saved: " + row.refusal +
                                        ". The file on disk is unchanged.");
      EXPECT_EQ(ReadBytes(file), original);
      continue;
    }
    ASSERT_EQ(raised.number, 0) << raised.description;
    auto again = OnlyMessageIn(scratch.root());
    // The added file is appended last, at index before.size(), after every original attachment.
    ASSERT_EQ(again->Attachments().size(), before.size() + 1);
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(again->ReadAttachment(i), before[i]);
    EXPECT_EQ(again->ReadAttachment(before.size()), "report");
  }
}

// Far deeper than any parser should follow; GMime stops at its own limit.
TEST(MalformedMail, DeepNestingIsCutNotFollowed) {
  // Builds two files 3000 levels deep. a.eml nests multiparts, with level i opened by the
  // delimiter --b(i-1) and declaring boundary b(i), so the image sits only at the very bottom.
  // b.eml stacks message/rfc822 headers, each message's body being the next message.
  const int depth = 3000;
  std::string multiparts = "Subject: deep\nContent-Type: multipart/mixed; boundary=b0\n\n";
  for (int i = 1; i < depth; ++i)
    multiparts +=
        "--b" + std::to_string(i - 1) + "\nContent-Type: multipart/mixed; boundary=b" + std::to_string(i) + "\n\n";
  multiparts += "--b" + std::to_string(depth - 1) + "\nContent-Type: image/png; name=x.png\n\nx\n";
  // Close delimiters run from b2999 down to b0, innermost first.
  for (int i = depth - 1; i >= 0; --i) multiparts += "--b" + std::to_string(i) + "--\n";
  std::string messages;
  for (int i = 0; i < depth; ++i) messages += "Subject: level\nContent-Type: message/rfc822\n\n";
  messages += "Subject: bottom\n\nbody\n";

  Scratch scratch;
  WriteBytes(scratch.root() / "Inbox" / "a.eml", multiparts);
  WriteBytes(scratch.root() / "Inbox" / "b.eml", messages);
  auto folder = Store::Open(scratch.root())->FindFolder("Inbox");
  auto a = folder->Messages().at(0);
  // The multipart chain is cut before the image is reached, so a lists nothing. b instead yields
  // its first nested message as one attachment of type 5, the attached-message type, with
  // non-empty bytes, and removing that attachment must still save.
  EXPECT_TRUE(a->Attachments().empty());
  EXPECT_TRUE(Mentions(a->Problems(), "nested too deeply"));

  auto b = folder->Messages().at(1);
  ASSERT_EQ(b->Attachments().size(), 1u);
  EXPECT_EQ(b->Attachments()[0].type, 5);
  EXPECT_TRUE(Mentions(b->Problems(), "nested too deeply"));
  EXPECT_GT(b->ReadAttachment(0).size(), 0u);
  b->RemoveAttachment(0);
  b->Save();
  EXPECT_TRUE(folder->Messages().at(1)->Attachments().empty());
}

// Writing back kept what a reader gets of every nested message, a copy for
// each level: 10,000 levels cost 765 MB. An attached message is its bytes.
TEST(MalformedMail, AMessageNestedTenThousandDeepIsWrittenBackWhole) {
  // Ten thousand nested message headers over a short body. The whole chain is the attached message
  // at index 0 and must read back byte for byte.
  std::string chain;
  for (int i = 0; i < 10'000; ++i)
    chain += "Subject: level " + std::to_string(i) + "\nContent-Type: message/rfc822\n\n";
  chain += "Subject: bottom\n\nbody";
  Scratch scratch;
  WriteBytes(scratch.root() / "Inbox" / "deep.eml",
             "Subject: deep\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=d\n\n--d\n"
             "Content-Type: message/rfc822\n\n" +
                 chain + "\n--d\nContent-Type: image/png; name=x.png\n\nx\n--d--\n");
  WriteBytes(scratch.root() / "report.txt", "report");
  auto m = OnlyMessageIn(scratch.root());
  ASSERT_EQ(m->Attachments().size(), 2u);
  EXPECT_EQ(m->ReadAttachment(0), chain);
  // Removing the image and adding the report force a rewrite around the deep message. Afterwards
  // the chain must be unchanged at index 0, with the report at index 1.
  m->RemoveAttachment(1);
  m->AddAttachment(scratch.root() / "report.txt");
  m->Save();
  auto again = OnlyMessageIn(scratch.root());
  ASSERT_EQ(again->Attachments().size(), 2u);
  EXPECT_EQ(again->ReadAttachment(0), chain);
  EXPECT_EQ(again->ReadAttachment(1), "report");
}

}  // namespace
