#pragma once
// The seam of the file writer (file_writer.h): a test makes one step of
// every following write fail with a number and a description, to prove that
// a failed write leaves the old file as it was, and reads what the writes
// did to the disk, in order, to prove that the data reached the disk before
// its new name did and the folder after it.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/seam_record.h"

namespace platform {

// The steps of a write, in order.
enum class WriteStep { CreateTemp, Write, Sync, Rename };

class WriteFaults {
 public:
  void FailAt(WriteStep step, long number, std::string description) {
    step_ = step;
    number_ = number;
    description_ = std::move(description);
  }
  void Clear() { step_.reset(); }
  // Raises the planned error (runtime::Error) when `step` is the one planned to fail.
  void Check(WriteStep step) const;

  // Writes as on a file system without nameless files (O_TMPFILE): every
  // new content gets a temporary name.
  void WithoutNamelessFiles(bool on = true) { named_only_ = on; }
  bool NamedOnly() const { return named_only_; }

  // What reached the disk, in order: "sync data", "link" (a new name),
  // "replace" (a rename over a name), "sync folder".
  const std::vector<std::string>& Done() const { return done_.Entries(); }
  void ClearDone() const { done_.Clear(); }
  void Note(std::string what) const { done_.Add(std::move(what)); }

 private:
  std::optional<WriteStep> step_;
  long number_ = 0;
  std::string description_;
  bool named_only_ = false;
  mutable SeamRecord<std::string> done_;
};

}  // namespace platform
