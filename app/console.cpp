// The terminal front end: reads the command lines a person types, while the
// event loop's timers keep firing between them.
#include "app/console.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <utility>

#include "platform/forms/event_loop.h"

namespace app {

std::string LineTooLong(std::string_view which) {
  return std::string(which) + " is longer than " + std::to_string(kMaxLine / 1024) +
         " KB without a line break and was refused";
}

// Bytes are taken one by one from the stream buffer itself, so an exception the buffer throws
// turns into Failed with badbit set instead of leaving the stream. `any` tells a last line without
// a break (Line) from nothing left (End), so an empty line "\n" still counts as a Line.
LineRead ReadLine(std::istream& in, std::string& line) {
  line.clear();
  std::streambuf* buffer = in.rdbuf();
  if (buffer == nullptr) return LineRead::End;
  bool any = false;
  for (;;) {
    int c = 0;
    try {
      c = buffer->sbumpc();
    } catch (const std::exception&) {
      in.setstate(std::ios::badbit);
      return LineRead::Failed;
    }
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      return any ? LineRead::Line : LineRead::End;
    }
    if (c == '\n') return LineRead::Line;
    // The size test comes after the break test, so exactly kMaxLine bytes followed by a break are
    // accepted; the byte that would be one too many has already been taken from the buffer and is
    // not kept.
    if (line.size() == kMaxLine) return LineRead::TooLong;
    line.push_back(static_cast<char>(c));
    any = true;
  }
}

// Passing false means no timer fires while the person answers.
std::optional<std::string> TerminalConsole::Ask(std::string_view prompt) { return ReadLine(prompt, false); }

std::optional<std::string> TerminalConsole::ReadCommand(std::string_view prompt) { return ReadLine(prompt, true); }

// Reads the raw bytes of descriptor 0 into buffer_. Whatever follows a line break stays in buffer_
// for the next call, and ended_ and dropping_ also carry over between calls.
std::optional<std::string> TerminalConsole::ReadLine(std::string_view prompt, bool fireTimers) {
  std::cout << prompt << std::flush;
  // The refusal prints the prompt again, because reading goes on for the same prompt.
  const auto refuse = [&] { std::cout << LineTooLong("The line") << "; type it again.\n" << prompt << std::flush; };
  for (;;) {
    if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
      // nl > kMaxLine lets a line of exactly kMaxLine bytes through. A longer one is erased
      // together with its break.
      if (nl > kMaxLine) {
        buffer_.erase(0, nl + 1);
        refuse();
        continue;
      }
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      // Input with CRLF line ends gives the same line as LF.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (buffer_.size() > kMaxLine) {
      // Dropped up to its line break, which may be far off or never come.
      buffer_.clear();
      dropping_ = true;
    }
    // After the end of input, any text without a break is handed back once through exchange, and
    // the next call returns nullopt.
    if (ended_) {
      if (dropping_) {
        dropping_ = false;
        refuse();
      }
      if (buffer_.empty()) return std::nullopt;
      return std::exchange(buffer_, {});
    }
    // The wait is the time until the next due timer, kept between 0 and 60000 ms: a timer due in
    // 250 ms gives 250, an overdue one gives 0. With no timer, or when timers are off, the wait is
    // -1 and poll waits until input comes.
    int timeout = -1;
    if (fireTimers) {
      auto& loop = platform::forms::Loop();
      if (const auto due = loop.NextDue()) {
        const auto wait = *due - loop.Milliseconds();
        timeout = static_cast<int>(std::clamp<std::int64_t>(wait, 0, 60000));
      }
    }
    pollfd in{0, POLLIN, 0};
    const int ready = ::poll(&in, 1, timeout);
    if (ready < 0 && errno == EINTR) continue;
    // A zero result means only that the wait ran out, so the due timers fire and the wait is
    // worked out again.
    if (ready == 0) {
      platform::forms::Loop().DoEvents();
      continue;
    }
    char chunk[4096];
    const ssize_t n = ::read(0, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes means the end of input. The newline moves the cursor past the prompt, and the
    // loop then hands back what is left.
    if (n <= 0) {
      ended_ = true;
      std::cout << '\n';
      continue;
    }
    std::string_view got(chunk, static_cast<std::size_t>(n));
    // While dropping, the chunk is thrown away up to and including the next break, and the refusal
    // is printed once. The rest of the chunk starts the next line.
    if (dropping_) {
      const auto nl = got.find('\n');
      if (nl == std::string_view::npos) continue;
      got.remove_prefix(nl + 1);
      dropping_ = false;
      refuse();
    }
    buffer_.append(got);
  }
}

}  // namespace app
