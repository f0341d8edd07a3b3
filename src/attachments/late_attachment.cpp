// LateBound: the mail client's attachment seen through the late-bound
// LateAttachment members the save procedures use.
#include "attachments/attachments.h"
#include "host/store.h"

#include "platform/system_guard.h"

namespace lumivane {

namespace {

// Wraps a shared host attachment as a LateAttachment, passing each call straight to the host
// object.
class HostAttachment final : public LateAttachment {
 public:
  explicit HostAttachment(std::shared_ptr<host::Attachment> a) : a_(std::move(a)) {}
  long Type() override { return Object().Type(); }
  std::string FileName() override { return Object().FileName(); }
  void SaveAsFile(const std::string& path) override { Object().SaveAsFile(path); }
  // Returns the held pointer as it is, null included, without the check that Object makes.
  std::shared_ptr<host::Attachment> HostObject() override { return a_; }

 private:
  // A null attachment raises object-variable-not-set, so Type, FileName and SaveAsFile fail as a
  // runtime error and never dereference null.
  host::Attachment& Object() {
    if (!a_) runtime::Raise(runtime::err::kObjectVariableNotSet);
    return *a_;
  }
  std::shared_ptr<host::Attachment> a_;
};

}  // namespace

// A null attachment is still wrapped; it fails only on first use.
std::shared_ptr<LateAttachment> LateBound(std::shared_ptr<host::Attachment> attachment) {
  return std::make_shared<HostAttachment>(std::move(attachment));
}

}  // namespace lumivane
