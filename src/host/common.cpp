// What every object of the stand-in mail client shares: error numbers and
// texts, the fault seam, guarded events and the running host's context.
#include "host/common.h"

#include <algorithm>
#include <cctype>

namespace host {

// A count of zero arms nothing. A negative count stays armed until Clear, and `after` is how many
// matching calls go through before the first failure.
void Faults::FailNext(std::string member, long number, std::string description, int times, int after) {
  if (times == 0) return;
  armed_.push_back(Armed{std::move(member), number, std::move(description), times, after});
}

void Faults::ReturnNothing(std::string member, bool nothing) {
  // Erasing first keeps each member listed at most once, so a later call with false undoes every
  // earlier one.
  std::erase(nothing_, member);
  if (nothing) nothing_.push_back(std::move(member));
}

void Faults::Clear() {
  armed_.clear();
  nothing_.clear();
}

void Faults::Check(std::string_view member) {
  // Only the first armed entry for the member is consulted: it either uses up one of its `after`
  // calls or raises, and either way the walk ends there. The number and text are copied before the
  // erase, because the entry is gone by the time Raise runs.
  for (auto it = armed_.begin(); it != armed_.end(); ++it) {
    if (it->member != member) continue;
    if (it->after > 0) {
      --it->after;
      return;
    }
    const long number = it->number;
    std::string description = it->description;
    if (it->times > 0 && --it->times == 0) armed_.erase(it);
    runtime::Raise(number, std::move(description));
  }
}

bool Faults::IsNothing(std::string_view member) const {
  return std::find(nothing_.begin(), nothing_.end(), member) != nothing_.end();
}

long Context::Major() const {
  // Digits are read up to the first non-digit: "11.0.0.8217" gives 11 and ".5" gives 0. Stopping
  // once past 100000 keeps a long run of digits from overflowing.
  long n = 0;
  for (char c : version_) {
    if (!std::isdigit(static_cast<unsigned char>(c))) break;
    n = n * 10 + (c - '0');
    if (n > 100000) break;
  }
  return n;
}

void Context::Require(long since) const {
  if (Major() < since) runtime::Raise(runtime::err::kMemberNotSupported);
}

void Context::RecordEscaped(std::string event, const runtime::Error& e) {
  escaped_.push_back(EscapedError{std::move(event), e.Number(), e.Description()});
}

void RaiseDeleted() { runtime::Raise(err::kObjectDeleted, std::string(text::kObjectDeleted)); }

}  // namespace host
