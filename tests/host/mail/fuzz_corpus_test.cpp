// Replays the mail fuzz targets' corpora (tests/data/fuzz/<target>/) through
// the same entry points, so that every input once found interesting stays
// sound: read, edited and saved, or refused with the file left as it was.

#include <gtest/gtest.h>

#include "fuzz/mail_entries.h"
#include "fuzz/replay.h"

namespace {

// Findings kept under names that say what they broke.
std::string Finding(const std::string& name) {
  const std::vector<std::uint8_t> bytes = fuzz::InputBytes(fuzz::CorpusFolder("mail_message") / name);
  if (bytes.empty()) return "no finding " + name;
  return fuzz::MailMessage(bytes);
}

TEST(MailFuzzFindings, AnAttachedMessageKeepsItsBytesWhenASaveChangesTheLayoutAroundIt) {
  // A line GMime reads as a delimiter and we do not: the saved file gave
  // the attached messages other bytes, and the check after the rewrite
  // compared only their subjects.
  for (const char* name : {"attached-message-shrinks", "attached-message-grows"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Finding(name), "");
  }
}

TEST(MailFuzzFindings, RemovingTheRootOfARelatedPartKeepsItsInlinePartsInline) {
  EXPECT_EQ(Finding("related-root-removed"), "");
}

TEST(MailFuzzCorpus, MailMessage) { fuzz::Replay("mail_message", fuzz::MailMessage); }
TEST(MailFuzzCorpus, AttachmentName) { fuzz::Replay("attachment_name", fuzz::AttachmentName); }

}  // namespace
