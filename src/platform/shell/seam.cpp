// The test seam of the shell stand-ins: the log of calls and faults armed by
// member name.
#include "platform/shell/seam.h"

#include "runtime/error.h"

namespace platform::shell {

// Arming replaces any earlier fault for the member. An empty description takes the default text
// for the number.
void Faults::Arm(std::string member, long number, std::string description, int times) {
  if (description.empty()) description = runtime::DefaultDescription(number);
  armed_[std::move(member)] = Fault{number, std::move(description), times};
}

void Faults::Clear(std::string_view member) {
  auto it = armed_.find(member);
  if (it != armed_.end()) armed_.erase(it);
}

// A positive count fires that many times and then disarms: times 2 throws twice. Zero or a
// negative count keeps firing. The fault is copied before the entry may be erased.
void Faults::Check(std::string_view member) {
  auto it = armed_.find(member);
  if (it == armed_.end()) return;
  const Fault fault = it->second;
  if (fault.remaining > 0 && --it->second.remaining == 0) armed_.erase(it);
  throw runtime::Error(fault.number, fault.description);
}

std::vector<std::string> CallLog::CallsOf(std::string_view member) const {
  std::vector<std::string> out;
  for (const auto& call : calls_.Entries()) {
    // The name must be followed directly by '(', so "SetCursor" does not match
    // "SetCursorPos(...)".
    if (call.size() > member.size() && call.compare(0, member.size(), member) == 0 && call[member.size()] == '(') {
      out.push_back(call);
    }
  }
  return out;
}

}  // namespace platform::shell
