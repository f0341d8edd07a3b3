/*
 * Exercises Message through a Store opened over a scratch folder: reading the subject, sender,
 * date, headers, body and attachments, exporting attachments, and editing by removal or addition
 * followed by Save. The MessageTest fixture writes one message either as a Maildir file under
 * Inbox/cur or as a plain .eml file. Reopen then opens a fresh Store, so each check sees only what
 * reached the disk. Saved files are compared part by part with PartsOf against the original bytes.
 * Failures injected through the store's Faults() must leave the file unchanged, tmp/ empty and the
 * edits still pending.
 */
#include "host/mail/message.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/mail/store.h"
#include "mail_support.h"
#include "platform/durability.h"
#include "runtime/error.h"

namespace {

using namespace mail_test;
using host::mail::Message;
using host::mail::Store;
using host::mail::WriteStep;

// Every LF becomes CRLF, including an LF already preceded by CR, so callers pass LF-only text;
// "a\nb" gives "a\r\nb".
std::string Crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// Mixes CRLF breaks with a final bare LF and ends in non-ASCII bytes, so reading the added part
// back proves its bytes are kept exactly, not re-encoded.
const std::string kReport =
    "Attachment Export Report for message 'x'\r\n----\r\n\"beach.jpg\" was saved to \"/tmp\". caf\xC3\xA9\n";

// A store in a scratch folder holding one fixture, as a Maildir message
// (cur/, flag S) or as an .eml file.
class MessageTest : public ::testing::Test {
 protected:
  std::shared_ptr<Message> Load(const std::string& fixture, bool maildir = true) {
    return LoadBytes(fixture, ReadBytes(Fixture(fixture)), maildir);
  }
  // Records the bytes as original_ and the path as file_, then reopens. The Maildir name ends in
  // ":2,S", the seen flag; the .eml layout uses the fixture name directly under Inbox. Each call
  // overwrites file_ and original_, so later checks compare only against the latest load.
  std::shared_ptr<Message> LoadBytes(const std::string& fixture, const std::string& bytes, bool maildir = true) {
    original_ = bytes;
    const fs::path root = base_ / "store";
    if (maildir) {
      MakeMaildir(root / "Inbox");
      file_ = root / "Inbox" / "cur" / "1700000000.M1P1.host:2,S";
    } else {
      file_ = root / "Inbox" / fixture;
    }
    WriteBytes(file_, original_);
    return Reopen();
  }
  // A fresh store over the same files: what the next run of the program sees.
  std::shared_ptr<Message> Reopen() {
    // store_ holds the latest store; tests reach fault injection through it, so it must be the
    // store that loaded the message being saved.
    store_ = Store::Open(base_ / "store");
    return store_->FindFolder("Inbox")->Messages().at(0);
  }
  std::vector<std::string> FileNames(const std::shared_ptr<Message>& m) {
    std::vector<std::string> names;
    for (const auto& a : m->Attachments()) names.push_back(a.file_name);
    return names;
  }
  // An .eml load makes no tmp/, so a missing tmp/ counts as empty.
  bool TmpIsEmpty() const {
    const fs::path tmp = base_ / "store" / "Inbox" / "tmp";
    return !fs::exists(tmp) || fs::is_empty(tmp);
  }
  // Written under base_, outside the store, so the report is never listed as a message.
  fs::path WriteReport() const {
    const fs::path report = base_ / "Attachment Export Report (May 4, 2026).txt";
    WriteBytes(report, kReport);
    return report;
  }

  // Tests that loop start each round in a fresh folder.
  void NewRun() { base_ = scratch_.root() / ("run" + std::to_string(++runs_)); }

  Scratch scratch_;
  int runs_ = 0;
  // scratch_ is declared before base_, so the scratch root exists when base_ is initialised from
  // it; NewRun then moves base_ to run1, run2, and so on.
  fs::path base_ = scratch_.root();
  std::shared_ptr<Store> store_;
  fs::path file_;
  std::string original_;
};

TEST_F(MessageTest, ReadsSubjectAttachmentsAndContent) {
  auto m = Load("basic.eml");
  EXPECT_EQ(m->Subject(), "Holiday photos \xE2\x80\x93 beach");
  EXPECT_TRUE(m->Sent());
  const auto& a = m->Attachments();
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].type, 1);
  EXPECT_EQ(a[0].file_name, "beach.jpg");
  EXPECT_EQ(a[0].display_name, "beach.jpg");
  EXPECT_EQ(a[0].content_type, "image/jpeg");
  EXPECT_EQ(a[0].content_id, "");
  EXPECT_EQ(a[1].file_name, "booking.pdf");
  // The attached message is type 5; the other parts are type 1. Its display name is the inner
  // subject, and its file name adds ".eml".
  EXPECT_EQ(a[2].type, 5);
  EXPECT_EQ(a[2].display_name, "Your reservation");
  EXPECT_EQ(a[2].file_name, "Your reservation.eml");
  EXPECT_TRUE(m->Problems().empty());

  const std::string photo = ReadBytes(Fixture("photo.bin"));
  EXPECT_EQ(m->ReadAttachment(0), photo);
  EXPECT_EQ(m->AttachmentSize(0), photo.size());
  EXPECT_EQ(m->ReadAttachment(2),
            "From: Hotel <desk@hotel.example>\nSubject: Your reservation\n"
            "Content-Type: text/plain\n\nWelcome.");

  // The target already exists, so SaveAttachmentAs must replace it rather than fail.
  const fs::path target = scratch_.root() / "out" / "beach.jpg";
  fs::create_directories(target.parent_path());
  WriteBytes(target, "older content");
  m->SaveAttachmentAs(0, target);
  EXPECT_EQ(ReadBytes(target), photo);
  EXPECT_EQ(ReadBytes(file_), original_);  // reading never writes
}

// Each row writes one .eml in a fresh run. Encoded words across a fold join with no blank between
// them, while "_" in a Q word gives a space. A character whose bytes span two Q words still
// decodes, and 8-bit text that is not UTF-8 is read as Latin-1.
TEST_F(MessageTest, SubjectsAreUnfoldedAndDecoded) {
  struct Row {
    const char* name;
    std::string headers;
    std::string want;
  } rows[] = {
      {"plain", "From: a\nSubject: Hello\n", "Hello"},
      {"encoded words across a fold", "Subject: =?UTF-8?Q?caf=C3=A9?=\n =?ISO-8859-1?Q?_cr=E8me?=\n",
       "caf\xC3\xA9 cr\xC3\xA8me"},
      {"a character split between two Q words", "Subject: =?UTF-8?Q?caf=C3?= =?UTF-8?Q?=A9_au_lait?=\n",
       "caf\xC3\xA9 au lait"},
      {"mixed charsets, B and Q", "Subject: =?ISO-8859-1?B?6ek=?= =?UTF-8?B?w6nDqQ==?= =?UTF-8?Q?_cr=C3=A8me?=\n",
       "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 cr\xC3\xA8me"},
      {"plain words around encoded ones keep their blanks", "Subject: Re: =?UTF-8?B?w6k=?= =?UTF-8?B?w6k=?= ok\n",
       "Re: \xC3\xA9\xC3\xA9 ok"},
      {"raw Latin-1", "Subject: caf\xE9\n", "caf\xC3\xA9"},
      {"raw UTF-8", "Subject: caf\xC3\xA9\n", "caf\xC3\xA9"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NewRun();
    WriteBytes(base_ / "store" / "Inbox" / "m.eml", row.headers + "\nbody\n");
    EXPECT_EQ(Reopen()->Subject(), row.want);
  }
}

// Sender is the display name when one is given, otherwise the bare address. Date is in seconds
// since the epoch. The first two rows give the same number because 09:01 at +0200 is 07:01 at
// +0000, even when the second Date is folded; an unparsable Date gives nullopt.
TEST_F(MessageTest, SenderAndDateForTheMessageList) {
  struct Row {
    const char* name;
    std::string headers;
    std::string sender;
    std::optional<std::int64_t> date;
  } rows[] = {
      {"name and address", "From: Mara Lindqvist <mara@example.org>\nDate: Sat, 02 May 2026 09:01:00 +0200\n",
       "Mara Lindqvist", 1777705260},
      {"bare address, folded date", "From: desk@hotel.example\nDate: Sat, 02 May 2026\n 07:01:00 +0000\n",
       "desk@hotel.example", 1777705260},
      {"encoded name", "From: =?UTF-8?Q?Jos=C3=A9?= <j@example.org>\n", "Jos\xC3\xA9", std::nullopt},
      {"name split into base64 words", "From: =?UTF-8?B?Sm8=?= =?UTF-8?B?c8Op?= <j@example.org>\n", "Jos\xC3\xA9",
       std::nullopt},
      {"neither", "X-Note: x\n", "", std::nullopt},
      {"a date that is none", "From: a@b.example\nDate: next Tuesday\n", "a@b.example", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NewRun();
    WriteBytes(base_ / "store" / "Inbox" / "m.eml", row.headers + "Subject: s\n\nbody\n");
    auto m = Reopen();
    EXPECT_EQ(m->Sender(), row.sender);
    EXPECT_EQ(m->Date(), row.date);
    EXPECT_EQ(m->Subject(), "s");  // read with them
    // Dates over a one-element list, on a newly reopened message, must agree with Date(), so the
    // batch path needs no earlier read.
    EXPECT_EQ(Message::Dates({Reopen()}), std::vector<std::optional<std::int64_t>>{row.date}) << "read alone";
  }
}

// A list dates a whole folder at once, on several threads: each message as
// it dates itself, a file renamed since the folder was listed found again,
// one gone or unreadable undated, nothing for a message that is none.
TEST_F(MessageTest, TheDatesOfAWholeFolderAreEachMessagesOwn) {
  // Five kinds of Date field cycle by i % 5. The last one lies 82,860 seconds (23 h 1 min) before
  // the first and shows that the field name matches in any case.
  const struct {
    std::string field;
    std::optional<std::int64_t> date;
  } dates[] = {{"Date: Sat, 02 May 2026 09:01:00 +0200\n", 1777705260},
               {"Date: Sat, 02 May 2026\n 07:01:00 +0000\n", 1777705260},
               {"", std::nullopt},
               {"Date: next Tuesday\n", std::nullopt},
               {"DATE: Fri, 1 May 2026 10:00:00 +0200\n", 1777622400}};
  const int count = 1500;
  MakeMaildir(base_ / "store" / "Inbox");
  // File i is named "i.x:2,S", so std::stoi of its unique name recovers i, and with it the
  // expected row, whatever order Messages() lists the files in.
  for (int i = 0; i < count; ++i)
    WriteBytes(base_ / "store" / "Inbox" / "cur" / (std::to_string(i) + ".x:2,S"),
               dates[i % 5].field + "Subject: " + std::to_string(i) + "\n\nbody\n");
  store_ = Store::Open(base_ / "store");
  std::vector<std::shared_ptr<Message>> messages = store_->FindFolder("Inbox")->Messages();
  ASSERT_EQ(messages.size(), std::size_t{count});
  const fs::path cur = base_ / "store" / "Inbox" / "cur";
  // After listing, the eighth message's file is renamed with new flags and the ninth's is deleted,
  // and a nullptr entry is appended. Dates must still date the renamed message under its new name
  // and give nullopt for the deleted one and for the null entry.
  const std::string renamed = messages[7]->UniqueName(), gone = messages[8]->UniqueName();
  fs::rename(cur / (renamed + ":2,S"), cur / (renamed + ":2,RS"));
  fs::remove(cur / (gone + ":2,S"));
  messages.push_back(nullptr);

  const auto all = Message::Dates(messages);
  ASSERT_EQ(all.size(), messages.size());
  // A store opened after the rename and the removal, so FindMessage sees the files as they are now
  // and each Date() is the reference for the batch.
  auto again = Store::Open(base_ / "store")->FindFolder("Inbox");
  for (int i = 0; i < count; ++i) {
    const std::string name = messages[i]->UniqueName();
    SCOPED_TRACE(name);
    // For example, file "12" gives 12 % 5 = 2, the row with no Date field, so nullopt is expected.
    EXPECT_EQ(all[i], name == gone ? std::nullopt : dates[std::stoi(name) % 5].date);
    if (name != gone) {
      EXPECT_EQ(all[i], again->FindMessage(name)->Date()) << "as it dates itself";
    }
  }
  EXPECT_EQ(messages[7]->File().filename(), renamed + ":2,RS");
  EXPECT_THROW(messages[8]->Date(), runtime::Error) << "the one gone says so when asked alone";
  EXPECT_EQ(all.back(), std::nullopt);
}

// From and To are decoded header text, an HTML-only message's body is its text without markup, and
// an image-only message has no body.
TEST_F(MessageTest, HeadersAndBodyForTheMessageWindow) {
  struct Row {
    const char* name;
    std::string message;
    std::string from, to, body;
  } rows[] = {
      {"plain body beside attachments", ReadBytes(Fixture("basic.eml")), "Ann Example <ann@example.org>",
       "Bob <bob@example.net>", "Hi Bob,\n\ntwo pictures and the booking."},
      {"encoded names, two recipients",
       "From: =?UTF-8?Q?Jos=C3=A9?= <j@example.org>\nTo: a@example.org, Bo <b@example.org>\nSubject: s\n\nHello\n",
       "Jos\xC3\xA9 <j@example.org>", "a@example.org, Bo <b@example.org>", "Hello\n"},
      {"HTML only: its text", "Subject: s\nContent-Type: text/html\n\n<p>Dear &amp; all,</p><p>see <b>you</b></p>\n",
       "", "", "Dear & all,\n\nsee you"},
      {"no body at all", ReadBytes(Fixture("image-only.eml")), "Scanner <scan@example.org>", "", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NewRun();
    WriteBytes(base_ / "store" / "Inbox" / "m.eml", row.message);
    auto m = Reopen();
    EXPECT_EQ(m->From(), row.from);
    EXPECT_EQ(m->To(), row.to);
    const std::string body = m->BodyText();
    // A non-empty expectation is compared as a prefix; an empty one requires the whole body to be
    // empty.
    EXPECT_EQ(row.body.empty() ? body : body.substr(0, row.body.size()), row.body);
  }
}

// An unnamed part gets a numbered name, and a content_id is kept only for a part inside the HTML
// body's related part.
TEST_F(MessageTest, InlineImagesInsideTheHtmlBodyCarryTheirContentId) {
  auto m = Load("inline.eml", false);
  const auto& a = m->Attachments();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].file_name, "attachment1.png");  // it has no name of its own
  EXPECT_EQ(a[0].content_id, "logo@example.org");
  EXPECT_EQ(a[1].file_name, "chart.png");
  EXPECT_EQ(a[1].content_id, "");  // a Content-ID outside the HTML body does not make it inline
  EXPECT_EQ(m->ReadAttachment(0), ReadBytes(Fixture("inline.bin")));
}

// Rows pin name selection: filename*= wins over a plain filename=, the disposition keyword matches
// in any case and an unnamed text part becomes attachment1.txt, and an attached message takes its
// name from name= on Content-Type.
TEST_F(MessageTest, PartsAreListedAsTheirHeadersSay) {
  struct Row {
    const char* name;
    std::string part;  // the one part beside the text
    int type;
    std::string file_name;
  } rows[] = {
      {"filename*= beside a plain filename= of encoded words",
       "Content-Type: text/plain\nContent-Disposition: attachment; filename*=UTF-8''caf%C3%A9.txt; "
       "filename=\"=?UTF-8?Q?other?=.txt\"\n\nnotes",
       1, "caf\xC3\xA9.txt"},
      {"a text whose disposition is Attachment in capitals",
       "Content-Type: text/plain\nContent-Disposition: ATTACHMENT\n\nnotes", 1, "attachment1.txt"},
      {"an attached message named only by name=",
       "Content-Type: message/rfc822; name=\"forwarded.eml\"\n\nSubject: Inner\n\nbody", 5, "forwarded.eml"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NewRun();
    // A text body comes first and the row's part second, so the row's part is always the only
    // attachment.
    auto m = LoadBytes("m.eml",
                       "Subject: s\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n--b\n"
                       "Content-Type: text/plain\n\nbody\n--b\n" +
                           row.part + "\n--b--\n",
                       false);
    ASSERT_EQ(m->Attachments().size(), 1u);
    EXPECT_EQ(m->Attachments()[0].type, row.type);
    EXPECT_EQ(m->Attachments()[0].file_name, row.file_name);
  }
}

// An attached message goes out as all of the bytes of its part: GMime's
// reading of it drops every line that is not a header field.
TEST_F(MessageTest, AnAttachedMessageIsWrittenOutWithAllOfItsBytes) {
  // Wraps attached, verbatim, as the message/rfc822 part of a multipart/report, followed by
  // "\n--r--".
  const auto bounce = [](const std::string& attached) {
    return "Subject: Undeliverable\nMIME-Version: 1.0\nContent-Type: multipart/report; boundary=r\n\n--r\n"
           "Content-Type: text/plain\n\nYour message could not be delivered.\n--r\n"
           "Content-Type: message/rfc822\n\n" +
           attached + "\n--r--\n";
  };
  const std::string removed = "Message removed";
  const std::string not_headers = "This is not a header\n>From quoted\nSubject: Inner\n\nInner body";
  const std::string forwarded =
      "Subject: Forwarded\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=in\n\n--in\n"
      "Content-Type: message/rfc822\n\nMessage removed\n--in--";
  struct Row {
    const char* name;
    std::string message;
    std::string want;
    std::string inside;  // what the written message's own attached message holds
  } rows[] = {
      {"a text without header lines, as bounce daemons write", bounce(removed), removed, ""},
      {"leading lines that are not header fields", bounce(not_headers), not_headers, ""},
      {"one level deeper", bounce(forwarded), forwarded, removed},
      {"CRLF line breaks", Crlf(bounce(not_headers)), Crlf(not_headers), ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NewRun();
    auto m = LoadBytes("bounce.eml", row.message);
    ASSERT_EQ(m->Attachments().size(), 1u);
    EXPECT_EQ(m->Attachments()[0].type, 5);
    // ReadAttachment, AttachmentSize, the pieces streamed through OpenAttachment and the file
    // written by SaveAttachmentInto must all agree. In the CRLF row the CRLF before the closing
    // delimiter is not part of the attachment.
    EXPECT_EQ(m->ReadAttachment(0), row.want);
    EXPECT_EQ(m->AttachmentSize(0), row.want.size());
    std::string pieces;
    m->OpenAttachment(0)([&](std::string_view piece) { pieces += piece; });
    EXPECT_EQ(pieces, row.want);
    fs::create_directories(base_ / "out");
    const fs::path saved = m->SaveAttachmentInto(0, base_ / "out");
    EXPECT_EQ(ReadBytes(saved), row.want);
    // Only the nested row goes on: the exported file is loaded as a message of its own, and its
    // attachment must be the innermost text.
    if (row.inside.empty()) continue;
    const std::string exported = ReadBytes(saved);
    NewRun();
    auto written = LoadBytes("written.eml", exported, false);
    ASSERT_EQ(written->Attachments().size(), 1u);
    EXPECT_EQ(written->ReadAttachment(0), row.inside);
  }
}

// Past 32 MB a message is not read whole but in chunks as it lies on disk:
// the same parts, the same bytes, the same edits.
TEST_F(MessageTest, ALargeMessageReadsAndChangesAsASmallOne) {
  // Thirty MiB of bytes mixed from the index. 30 << 20 is a multiple of 3, so picture[i + 2] is
  // always in range and the base64 needs no padding. About 40 MiB of text results, taking the file
  // past 32 MiB.
  std::string picture(std::size_t{30} << 20, '\0');
  for (std::size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>((i * 2654435761u) >> 13);
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string encoded;
  for (std::size_t i = 0; i < picture.size(); i += 3) {
    const auto a = static_cast<unsigned char>(picture[i]), b = static_cast<unsigned char>(picture[i + 1]),
               c = static_cast<unsigned char>(picture[i + 2]);
    encoded += {kAlphabet[a >> 2], kAlphabet[((a & 3) << 4) | (b >> 4)], kAlphabet[((b & 15) << 2) | (c >> 6)],
                kAlphabet[c & 63]};
    // Each line holds 76 characters: after 19 groups the size is 76, then 76 + 1 + 76 = 153, and
    // both leave 76 modulo 77.
    if (encoded.size() % 77 == 76) encoded += '\n';
  }
  const std::string attached = "Subject: Inner\nnot a header\n\nInner body";
  auto m = LoadBytes("large.eml",
                     "Subject: Large\nMIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=L\n\n--L\n"
                     "Content-Type: text/plain\n\nThree parts.\n--L\nContent-Type: image/jpeg; name=big.jpg\n"
                     "Content-Transfer-Encoding: base64\n\n" +
                         encoded + "\n--L\nContent-Type: message/rfc822\n\n" + attached +
                         "\n--L\nContent-Type: image/png; name=small.png\n\npng\n--L--\n");
  ASSERT_GT(original_.size(), std::size_t{32} << 20);
  EXPECT_EQ(FileNames(m), (std::vector<std::string>{"big.jpg", "Inner.eml", "small.png"}));
  EXPECT_EQ(m->ReadAttachment(0), picture);
  EXPECT_EQ(m->ReadAttachment(1), attached);
  m->RemoveAttachment(2);
  m->AddAttachment(WriteReport());
  m->Save();

  auto again = Reopen();
  EXPECT_EQ(FileNames(again), (std::vector<std::string>{"big.jpg", "Inner.eml",
                                                        "Attachment Export Report (May 4, "
                                                        "2026).txt"}));
  // The text, the big image and the attached message must be byte for byte as before; the report
  // is the fourth part.
  const std::vector<std::string> before = PartsOf(original_, "L");
  const std::vector<std::string> after = PartsOf(ReadBytes(file_), "L");
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.begin() + 3),
            std::vector<std::string>(before.begin(), before.begin() + 3));
  EXPECT_EQ(again->ReadAttachment(0), picture);
  // small.png is gone, so the appended report is now at index 2.
  EXPECT_EQ(again->ReadAttachment(2), kReport);
}

// Calls take 0-based indices, while the error text counts from 1, so index 0 is "Attachment 1".
TEST_F(MessageTest, AMessageWithoutAttachments) {
  auto m = Load("single.eml", false);
  EXPECT_EQ(m->Subject(), "Plain note");
  EXPECT_TRUE(m->Attachments().empty());
  const Outcome noSuchAttachment{runtime::err::kSubscriptOutOfRange,
                                 "Attachment 1 does not exist; the message has 0 attachments"};
  EXPECT_EQ(Raised([&] { m->ReadAttachment(0); }), noSuchAttachment);
  EXPECT_EQ(Raised([&] { m->RemoveAttachment(0); }), noSuchAttachment);
  m->Save();  // nothing to write
  EXPECT_EQ(ReadBytes(file_), original_);
}

TEST_F(MessageTest, SaveRemovesAPartAndKeepsEveryOtherByteForByte) {
  for (const char* fixture : {"basic.eml", "crlf.eml"}) {
    SCOPED_TRACE(fixture);
    NewRun();
    auto m = Load(fixture);
    // Removing booking.pdf sets Dirty until Save. The entry ID must survive both the save and the
    // reopen.
    const std::string id = m->EntryID();
    m->RemoveAttachment(1);
    EXPECT_TRUE(m->Dirty());
    EXPECT_EQ(FileNames(m), (std::vector<std::string>{"beach.jpg", "Your reservation.eml"}));
    m->Save();
    EXPECT_FALSE(m->Dirty());

    const std::string saved = ReadBytes(file_);
    std::vector<std::string> want = PartsOf(original_, "outer-boundary");
    ASSERT_EQ(want.size(), 4u);
    want.erase(want.begin() + 2);  // the PDF; part 0 is the text body
    EXPECT_EQ(PartsOf(saved, "outer-boundary"), want);
    // Everything before the first delimiter and the last 20 bytes, including the closing
    // delimiter, must be unchanged.
    const std::size_t headers_end = original_.find("--outer-boundary");
    EXPECT_EQ(saved.substr(0, headers_end), original_.substr(0, headers_end));
    EXPECT_EQ(saved.substr(saved.size() - 20), original_.substr(original_.size() - 20));
    // A successful save must leave no temporary in tmp/.
    EXPECT_TRUE(TmpIsEmpty());

    auto again = Reopen();
    EXPECT_EQ(again->EntryID(), id);
    EXPECT_EQ(FileNames(again), (std::vector<std::string>{"beach.jpg", "Your reservation.eml"}));
    EXPECT_EQ(again->ReadAttachment(0), ReadBytes(Fixture("photo.bin")));
  }
}

TEST_F(MessageTest, SaveAddsAFileAsANewPartOfTheMixedBody) {
  for (const char* fixture : {"basic.eml", "crlf.eml"}) {
    SCOPED_TRACE(fixture);
    NewRun();
    auto m = Load(fixture);
    const fs::path report = WriteReport();
    m->AddAttachment(report);
    WriteBytes(report, "changed after it was attached");  // the message took the bytes already
    ASSERT_EQ(m->Attachments().size(), 4u);
    // added is true only before the save; the reopened message reports the same part with added
    // false.
    EXPECT_TRUE(m->Attachments()[3].added);
    EXPECT_EQ(m->ReadAttachment(3), kReport);
    m->Save();

    const std::string saved = ReadBytes(file_);
    std::vector<std::string> parts = PartsOf(saved, "outer-boundary");
    ASSERT_EQ(parts.size(), 5u);
    parts.pop_back();
    EXPECT_EQ(parts, PartsOf(original_, "outer-boundary"));
    // In the CRLF fixture every LF in the saved file must follow a CR, so the new part takes the
    // file's line breaks.
    if (std::string(fixture) == "crlf.eml") {
      for (std::size_t at = saved.find('\n'); at != std::string::npos; at = saved.find('\n', at + 1))
        ASSERT_EQ(saved[at - 1], '\r') << "a bare line feed at " << at;
    }

    auto again = Reopen();
    const auto& a = again->Attachments();
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[3].file_name, "Attachment Export Report (May 4, 2026).txt");
    EXPECT_EQ(a[3].content_type, "text/plain");
    EXPECT_FALSE(a[3].added);
    EXPECT_EQ(again->ReadAttachment(3), kReport);
  }
}

TEST_F(MessageTest, AddingToASinglePartMessageWrapsItsBody) {
  const std::string declared =
      "From: Bob <bob@example.net>\nSubject: Plain note\nMIME-Version: 1.0\n"
      "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\nCaf=C3=A9.\n";
  struct Row {
    const char* name;
    std::string message;
    std::string newline;
  } rows[] = {
      {"without MIME-Version", ReadBytes(Fixture("single.eml")), "\n"},
      {"with MIME-Version", declared, "\n"},
      {"with MIME-Version, CRLF", Crlf(declared), "\r\n"},
  };
  // Each single-part body is wrapped in multipart/mixed. Its bytes must appear verbatim, after its
  // own Content-Type and transfer encoding now heading the first part, and MIME-Version must
  // appear exactly once.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NewRun();
    auto m = LoadBytes("single.eml", row.message, false);
    m->AddAttachment(WriteReport());
    m->Save();

    const std::string& nl = row.newline;
    const std::string saved = ReadBytes(file_);
    // The body is everything after the first blank line: nl + nl is found and 2 * nl.size()
    // skipped, which is 4 bytes for CRLF.
    const std::string body = original_.substr(original_.find(nl + nl) + 2 * nl.size());
    const std::size_t at = saved.find(body);
    ASSERT_NE(at, std::string::npos);
    // rfind from the body's position finds the content headers only where they start before the
    // body.
    EXPECT_NE(saved.rfind("Content-Type: text/plain; charset=utf-8" + nl +
                              "Content-Transfer-Encoding: quoted-printable" + nl + nl,
                          at),
              std::string::npos);
    EXPECT_NE(saved.find("Content-Type: multipart/mixed"), std::string::npos);
    std::size_t versions = 0;
    for (std::size_t p = saved.find("MIME-Version"); p != std::string::npos; p = saved.find("MIME-Version", p + 1))
      ++versions;
    EXPECT_EQ(versions, 1u);

    auto again = Reopen();
    EXPECT_EQ(again->Subject(), "Plain note");
    ASSERT_EQ(again->Attachments().size(), 1u);
    EXPECT_EQ(again->ReadAttachment(0), kReport);
  }
  // A missing file is refused at once by AddAttachment, with a file-not-found error naming the
  // path.
  auto m = Reopen();
  EXPECT_EQ(Raised([&] { m->AddAttachment(scratch_.root() / "missing.txt"); }),
            (Outcome{runtime::err::kFileNotFound,
                     "Cannot attach '" + (scratch_.root() / "missing.txt").string() + "': no such file"}));
}

TEST_F(MessageTest, NestedMultipartsKeepTheirBytesWhenASiblingGoes) {
  auto m = Load("inline.eml");
  m->RemoveAttachment(1);  // the chart, beside the whole HTML body
  m->Save();
  std::string saved = ReadBytes(file_);
  // After the chart goes, the outer "mix" multipart keeps only its first part, and the "rel"
  // multipart inside it must be byte for byte unchanged.
  EXPECT_EQ(PartsOf(saved, "mix"), std::vector<std::string>{PartsOf(original_, "mix").at(0)});
  EXPECT_EQ(PartsOf(saved, "rel"), PartsOf(original_, "rel"));

  m->RemoveAttachment(0);  // the inline logo, inside the HTML body
  m->Save();
  saved = ReadBytes(file_);
  // After the logo goes, "rel" holds one part, and the "alt" multipart inside it is untouched.
  EXPECT_EQ(PartsOf(saved, "rel").size(), 1u);
  EXPECT_EQ(PartsOf(saved, "alt"), PartsOf(original_, "alt"));
  EXPECT_TRUE(Reopen()->Attachments().empty());
}

TEST_F(MessageTest, RemovingEveryAttachmentLeavesTheBody) {
  struct Row {
    const char* name;
    std::string message;
    std::string gone;  // a delimiter that must be gone with its multipart
  } rows[] = {
      {"basic.eml", ReadBytes(Fixture("basic.eml")), ""},
      {"every part of a nested multipart",
       "Subject: Holiday photos \xE2\x80\x93 beach\nMIME-Version: 1.0\n"
       "Content-Type: multipart/mixed; boundary=\"outer-boundary\"\n\n--outer-boundary\nContent-Type: text/plain\n\n"
       "Hi\n--outer-boundary\nContent-Type: multipart/mixed; boundary=inner\n\n--inner\n"
       "Content-Type: image/png; name=a.png\n\na\n--inner\nContent-Type: image/png; name=b.png\n\nb\n--inner--\n"
       "--outer-boundary--\n",
       "--inner"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    NewRun();
    auto m = LoadBytes("m.eml", row.message);
    for (std::size_t i = m->Attachments().size(); i-- > 0;)
      m->RemoveAttachment(i);  // from the last, as "delete all" does
    m->Save();
    const std::string saved = ReadBytes(file_);
    // Only the text body is left in the outer multipart. In the nested row the inner multipart,
    // having lost every part, goes along with its delimiters.
    EXPECT_EQ(PartsOf(saved, "outer-boundary"), std::vector<std::string>{PartsOf(original_, "outer-boundary").at(0)});
    if (!row.gone.empty()) {
      EXPECT_EQ(saved.find(row.gone), std::string::npos) << saved;
    }
    auto again = Reopen();
    EXPECT_TRUE(again->Attachments().empty());
    EXPECT_EQ(again->Subject(), "Holiday photos \xE2\x80\x93 beach");
  }
}

TEST_F(MessageTest, RemovingTheOnlyPartOfAnImageMessageLeavesAnEmptyText) {
  auto m = Load("image-only.eml");
  ASSERT_EQ(FileNames(m), (std::vector<std::string>{"scan.jpg"}));
  m->RemoveAttachment(0);
  m->Save();
  auto again = Reopen();
  EXPECT_EQ(again->Subject(), "Scan");
  EXPECT_TRUE(again->Attachments().empty());
  // The image's headers go along with it; only an empty text remains, with the subject kept.
  EXPECT_EQ(ReadBytes(file_).find("image/jpeg"), std::string::npos);
}

TEST_F(MessageTest, AFailedSaveLeavesTheFileAndKeepsTheEdits) {
  // Each of the four write steps fails in turn, in both layouts, with error 61. The save must
  // report it, leave the original bytes and no temporary anywhere, and keep the edit pending; once
  // faults are cleared the same save succeeds.
  const WriteStep steps[] = {WriteStep::CreateTemp, WriteStep::Write, WriteStep::Sync, WriteStep::Rename};
  for (bool maildir : {true, false}) {
    for (WriteStep step : steps) {
      SCOPED_TRACE(std::string(maildir ? "maildir" : "eml") + " step " + std::to_string(static_cast<int>(step)));
      NewRun();
      auto m = Load("basic.eml", maildir);
      store_->Faults().FailAt(step, 61, "Disk full");
      m->RemoveAttachment(0);
      const Outcome raised = Raised([&] { m->Save(); });
      EXPECT_EQ(raised.number, 61);
      EXPECT_EQ(raised.description, "The message '" + file_.filename().string() +
                                        "' was not saved: Disk full. The file on disk is unchanged.");
      EXPECT_EQ(ReadBytes(file_), original_);
      EXPECT_TRUE(TmpIsEmpty());
      // One entry means only the message file is in its folder.
      EXPECT_EQ(std::distance(fs::directory_iterator(file_.parent_path()), {}), 1);  // no temporary left beside it
      EXPECT_TRUE(m->Dirty());

      store_->Faults().Clear();
      m->Save();
      EXPECT_EQ(FileNames(Reopen()), (std::vector<std::string>{"booking.pdf", "Your reservation.eml"}));
    }
  }
}

// An attachment saved out just before (an export that deletes what it
// saved) must be on the disk before the message loses it.
TEST_F(MessageTest, ACopyThatCannotBeSyncedKeepsTheAttachmentInTheMessage) {
  auto m = Load("basic.eml");
  const fs::path copies = base_ / "copies";
  WriteBytes(copies, "a file where the folder of the copy should be");
  // The recorded copy's folder is blocked by a plain file, so the copy cannot be synced and Save
  // must fail before it touches the message.
  platform::NoteUnsyncedCopy(copies / "photo.jpg");
  m->RemoveAttachment(0);
  const Outcome raised = Raised([&] { m->Save(); });
  EXPECT_EQ(raised.number, 76);  // path not found
  EXPECT_NE(raised.description.find("The file on disk is unchanged."), std::string::npos) << raised.description;
  EXPECT_EQ(ReadBytes(file_), original_);

  // Once the copy is there, the same save goes through.
  fs::remove(copies);
  fs::create_directories(copies);
  WriteBytes(copies / "photo.jpg", "copy");
  m->Save();
  EXPECT_EQ(FileNames(Reopen()), (std::vector<std::string>{"booking.pdf", "Your reservation.eml"}));
}

TEST_F(MessageTest, ASaveThatTheFileSystemRefusesReportsWhy) {
  auto m = Load("basic.eml");
  const fs::path tmp = base_ / "store" / "Inbox" / "tmp";
  // tmp/ is replaced by a plain file, so the temporary cannot be created there.
  fs::remove(tmp);
  WriteBytes(tmp, "a file where tmp/ should be");
  m->Subject();
  m->RemoveAttachment(0);
  const Outcome raised = Raised([&] { m->Save(); });
  EXPECT_EQ(raised.number, runtime::err::kPathNotFound);
  // The description names the message by its subject here, which has been read just before, where
  // other save errors use the file name.
  EXPECT_EQ(raised.description.rfind("The message 'Holiday photos \xE2\x80\x93 beach' was not saved: Could not create "
                                     "a temporary file in '",
                                     0),
            0u)
      << raised.description;
  EXPECT_EQ(ReadBytes(file_), original_);
}

TEST_F(MessageTest, AMessageChangedByAnotherProgramIsNotOverwritten) {
  auto m = Load("basic.eml");
  ASSERT_EQ(m->Attachments().size(), 3u);
  // Another program rewrites the file after the edit and before the save. The save refuses, the
  // file keeps the other program's bytes, the edit is dropped, and the attachments are read again,
  // still three, since the appended text lies after the closing delimiter.
  const std::string changed = original_ + "\nappended by someone else\n";
  m->RemoveAttachment(0);
  WriteBytes(file_, changed);
  const Outcome raised = Raised([&] { m->Save(); });
  EXPECT_EQ(raised.number, runtime::err::kPathFileAccessError);
  EXPECT_NE(
      raised.description.find("was changed by another program since it was read; the changes made to it here "
                              "were dropped. Its attachments have been read again. The file on disk is unchanged."),
      std::string::npos)
      << raised.description;
  EXPECT_EQ(ReadBytes(file_), changed);
  EXPECT_FALSE(m->Dirty());
  EXPECT_EQ(m->Attachments().size(), 3u);
}

TEST_F(MessageTest, SavingAnAttachmentFailsCleanly) {
  auto m = Load("basic.eml");
  const fs::path target = scratch_.root() / "out" / "beach.jpg";
  WriteBytes(target, "older content");
  // Only the export's rename fails. The target keeps its old contents, and its folder holds no
  // leftover temporary.
  store_->Faults().FailAt(WriteStep::Rename, 70, "Permission denied");
  EXPECT_EQ(Raised([&] { m->SaveAttachmentAs(0, target); }), (Outcome{70, "Permission denied"}));
  EXPECT_EQ(ReadBytes(target), "older content");
  EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), {}), 1);

  fs::remove(file_);
  store_->Faults().Clear();
  // With the message file gone, the export reports it missing and leaves the target as it was.
  EXPECT_EQ(Raised([&] { m->SaveAttachmentAs(0, target); }),
            (Outcome{runtime::err::kFileNotFound, "The message file '" + file_.string() + "' is missing"}));
  EXPECT_EQ(ReadBytes(target), "older content");
}

TEST_F(MessageTest, RevertDropsUnsavedEdits) {
  auto m = Load("basic.eml");
  m->RemoveAttachment(2);
  m->AddAttachment(WriteReport());
  // Revert clears Dirty and restores the original list in its original order, undoing both the
  // removal and the addition.
  m->Revert();
  EXPECT_FALSE(m->Dirty());
  EXPECT_EQ(FileNames(m), (std::vector<std::string>{"beach.jpg", "booking.pdf", "Your reservation.eml"}));
}

}  // namespace

TEST_F(MessageTest, RemovingTheRootOfARelatedPartIsRefusedRatherThanUnlinkingItsInlineParts) {
  // Without its root the logo would become the root and read as a plain
  // attachment: the save must refuse rather than change what the rest is.
  const std::string text =
      "Subject: related\n"
      "MIME-Version: 1.0\n"
      "Content-Type: multipart/related; boundary=\"rel\"\n"
      "\n"
      "--rel\n"
      "Content-Type: application/x-page; name=\"page.bin\"\n"
      "\n"
      "page\n"
      "--rel\n"
      "Content-Type: image/png\n"
      "Content-ID: <logo@example.org>\n"
      "\n"
      "logo\n"
      "--rel--\n";
  for (bool maildir : {true, false}) {
    SCOPED_TRACE(maildir ? "maildir" : "eml");
    NewRun();
    auto m = LoadBytes("related.eml", text, maildir);
    ASSERT_EQ(m->Attachments().size(), 2u);
    ASSERT_EQ(m->Attachments()[1].content_id, "logo@example.org");
    // Index 0 is page.bin, the root of the related part; its removal must be refused with error
    // 75.
    m->RemoveAttachment(0);
    EXPECT_EQ(Raised([&] { m->Save(); }),
              (Outcome{75, "The message '" + file_.filename().string() +
                               "' was not saved: the message cannot be changed without losing part of it. The file "
                               "on disk is unchanged."}));
    EXPECT_EQ(ReadBytes(file_), original_);
    EXPECT_TRUE(TmpIsEmpty());
    // After the refusal, a fresh read still finds the logo inline.
    EXPECT_EQ(Reopen()->Attachments().at(1).content_id, "logo@example.org");

    // A newly loaded message carries no trace of the refused edit.
    m = Reopen();
    m->RemoveAttachment(1);  // an inline part may go: the root stays the root
    m->Save();
    EXPECT_EQ(FileNames(Reopen()), (std::vector<std::string>{"page.bin"}));
  }
}
