// Starts every worker thread; a start that fails becomes a line on standard
// error instead of ending the program.
#include "platform/thread_start.h"

#include <cstring>
#include <iostream>
#include <mutex>
#include <system_error>

namespace platform {

namespace {

std::mutex hookMutex;
ThreadStartHook& Hook() {
  static ThreadStartHook hook;
  return hook;
}

}  // namespace

void SetThreadStartHook(ThreadStartHook hook) {
  std::lock_guard lock(hookMutex);
  Hook() = std::move(hook);
}

std::optional<std::thread> StartThread(std::string_view what, std::function<void()> body) {
  std::string reason;
  try {
    int refused = 0;
    {
      std::lock_guard lock(hookMutex);
      if (Hook()) refused = Hook()(what);
    }
    if (refused != 0) throw std::system_error(refused, std::generic_category());
    return std::thread(std::move(body));
  } catch (const std::system_error& e) {
    reason = e.code().value() != 0 ? std::strerror(e.code().value()) : e.what();
  } catch (const std::exception& e) {
    reason = e.what();  // std::bad_alloc for the thread's own state
  }
  std::cerr << "lumivane-host: cannot start " << what << ": " << reason << "; going on without it\n";
  return std::nullopt;
}

}  // namespace platform
