#pragma once
// Every worker thread of the program starts here. A start can fail (no room
// for the thread's stack under a limit on memory, too many threads); the
// standard library then throws, and a thread already started but still in
// a half-built list would end the program. Here a start that fails is a
// line on standard error, and the caller goes on without that worker (its
// work is done on the thread that wants it).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace platform {

// Starts `body` on a thread of its own; nothing when it cannot start, after
// "lumivane-host: cannot start <what>: <reason>; ..." on standard error.
std::optional<std::thread> StartThread(std::string_view what, std::function<void()> body);

// Test seam: asked before each start with what is started; an errno other
// than 0 makes that start fail as the system would. Null: every start is
// tried.
using ThreadStartHook = std::function<int(std::string_view what)>;
void SetThreadStartHook(ThreadStartHook hook);

}  // namespace platform
