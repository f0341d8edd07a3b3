#pragma once
// The terminal: lines typed by a person. While the program waits for the
// next command, the timers of the event loop keep firing on real time.

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "app/transcript.h"

namespace app {

// The longest line a script or a person may give. A longer one is refused,
// never held whole: input without line breaks (a device, an endless pipe)
// would otherwise fill memory.
inline constexpr std::size_t kMaxLine = 64 * 1024;
// What a refused line is told: "line 3 is longer than 64 KB ...".
std::string LineTooLong(std::string_view which);

enum class LineRead { Line, TooLong, Failed, End };
// The next line of `in` into `line`, without its line break; End when
// nothing is left. TooLong after kMaxLine bytes without a line break: the
// rest of that line is left unread. Failed when reading failed (a folder,
// a device that refuses): the stream's library error goes no further.
LineRead ReadLine(std::istream& in, std::string& line);

class TerminalConsole : public Console {
 public:
  // An answer inside a command (a message box, a form, a folder pick):
  // time stands still meanwhile, so nothing else happens on the way.
  std::optional<std::string> Ask(std::string_view prompt) override;
  // The next command; due timers fire while the person types.
  std::optional<std::string> ReadCommand(std::string_view prompt);

 private:
  std::optional<std::string> ReadLine(std::string_view prompt, bool fireTimers);
  std::string buffer_;
  bool ended_ = false;
  bool dropping_ = false;  // the rest of a line too long to take
};

}  // namespace app
