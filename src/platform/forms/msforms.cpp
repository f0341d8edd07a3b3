// The forms library's option button, grouped by GroupName rather than by
// container.
#include "platform/forms/msforms.h"

#include "platform/forms/form.h"

namespace platform::forms::msforms {

// ---- OptionButton ----

bool OptionButton::SameGroup(const Option& other) const {
  const std::string& theirs = static_cast<const OptionButton&>(other).GroupName();
  const std::string& ours = GroupName();
  if (ours.empty() || theirs.empty()) return ours.empty() && theirs.empty() && Container() == other.Container();
  return ours == theirs;
}

std::string OptionButton::Describe() const {
  std::string out = Option::Describe();
  if (!GroupName().empty()) out += " group " + GroupName();
  return out;
}

}  // namespace platform::forms::msforms
