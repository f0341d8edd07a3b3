// lumivane-host: the stand-in mail client with the add-in, over real mail.
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/console.h"
#include "app/options.h"
#include "app/screen.h"
#include "app/session.h"
#include "app/transcript.h"
#include "platform/qt/screen_ui.h"
#include "runtime/error.h"

// The process environment, given to Environment::FromEntries below.
extern char** environ;

// Exit status: 2 for wrong options or an unreadable script, 3 when the session cannot be set up, 1
// when a command or the script fails, else 0.
int main(int argc, char** argv) {
  const app::ParsedOptions parsed = app::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::cerr << "lumivane-host: " << parsed.error << "\n\n" << app::Usage();
    return 2;
  }
  const app::Options& options = parsed.options;
  if (options.help) {
    std::cout << app::Usage();
    return 0;
  }

  std::ifstream scriptFile;
  std::istream* script = nullptr;
  // A script named "-" means standard input, and there is nothing to open for it.
  if (options.script && options.script->string() != "-") {
    std::error_code ec;
    // A folder is caught before the open, so it gets its own message instead of a read failure.
    if (std::filesystem::is_directory(*options.script, ec)) {
      std::cerr << "lumivane-host: the script " << options.script->string() << " is a folder, not a file\n";
      return 2;
    }
    scriptFile.open(*options.script);
    if (!scriptFile) {
      std::cerr << "lumivane-host: cannot read the script " << options.script->string() << "\n";
      return 2;
    }
    script = &scriptFile;
  } else if (options.script) {
    script = &std::cin;
  }
  // Windows when a display is there; else the terminal, or a script piped in.
  const bool displayNamed = app::DisplayNamed(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
  bool windows = script == nullptr && !options.terminal && displayNamed;
  // When standard input is not a terminal, it is read as a script, so commands can be piped in
  // without --script.
  if (script == nullptr && !windows && !::isatty(0)) script = &std::cin;
  const bool interactive = script == nullptr;

  app::Screen screen(windows);
  // Screen may fall back to offscreen when the display cannot be reached; the program then runs at
  // the terminal.
  if (windows && !screen.OnScreen()) {
    std::cout << "The display could not be reached, so the program runs at the terminal (--terminal does this "
                 "directly).\n";
    windows = false;
  } else if (!windows && interactive && !options.terminal) {
    std::cout << "No display is set (DISPLAY, WAYLAND_DISPLAY), so the program runs at the terminal.\n";
  }
  if (const std::string fonts = screen.FontProblem(); !fonts.empty()) std::cout << "Warning: " << fonts << "\n";

  app::TerminalConsole console;
  app::SessionSetup setup;
  setup.options = options;
  setup.sampleMail = LUMIVANE_SAMPLE_MAIL;
  setup.installPrefix = LUMIVANE_INSTALL_PREFIX;
  setup.environment = platform::shell::Environment::FromEntries(environ);
  setup.scripted = !interactive;
  // The session only gets the console when typing at the terminal. In windows, dialogs are real
  // windows, and a script gets none.
  setup.console = interactive && !windows ? &console : nullptr;
  setup.screen = &screen;
  setup.person = windows;

  std::unique_ptr<app::Session> session;
  try {
    // Any exception while building the session ends the program with status 3. A runtime::Error
    // gives its own description, anything else the "cannot be used" text.
    session = std::make_unique<app::Session>(std::cout, std::move(setup));
  } catch (const runtime::Error& e) {
    std::cerr << "lumivane-host: " << app::OneLine(e.Description()) << "\n";
    return 3;
  } catch (const std::exception& e) {
    std::cerr << "lumivane-host: the store or the profile cannot be used: " << app::OneLine(e.what()) << "\n";
    return 3;
  }

  if (windows) {
    screen.ShareWorkArea();
    // The person works in the windows; the program ends when the mail
    // client's last window closes.
    platform::qt::TimerPump pump(platform::forms::CurrentLoop());
    // The client is started before the event loop runs; if it fails, the program exits with 1.
    if (!session->Run("start")) return 1;
    // Closing the last window does not quit Qt. The 250 ms watch runs the session's Idle and quits
    // only once the client has stopped running.
    QApplication::setQuitOnLastWindowClosed(false);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      session->Idle();
      if (!session->Client().Running()) QApplication::quit();
    });
    watch.start(250);
    QApplication::exec();
    // Without this, the session would be destroyed after watch and pump, since it was declared
    // before them.
    session.reset();
    return 0;
  }
  if (interactive) {
    std::cout << "Type start to start the mail client, help for the commands, quit to end.\n";
    // ReadCommand returns nothing at the end of input, which ends the loop with status 0 even if
    // some commands failed.
    while (auto line = console.ReadCommand("lumivane-host> ")) {
      session->Run(*line);
      if (session->Quit()) break;
    }
    return 0;
  }
  std::string line;
  long number = 0;
  // number counts every line read from 1, including refused ones, so the messages name the line in
  // the file.
  for (app::LineRead read; (read = app::ReadLine(*script, line)) != app::LineRead::End;) {
    ++number;
    // A line that is too long or unreadable stops the script at once, with no attempt to skip past
    // it.
    if (read == app::LineRead::TooLong || read == app::LineRead::Failed) {
      std::cout << (read == app::LineRead::TooLong
                        ? app::LineTooLong("line " + std::to_string(number) + " of the script")
                        : "line " + std::to_string(number) + " of the script could not be read")
                << "\n";
      std::cout << "script stopped at line " << number << "\n";
      session.reset();
      return 1;
    }
    if (!session->Run(line)) {
      std::cout << "script stopped at line " << number << "\n";
      session.reset();
      return 1;
    }
    // A quit command leaves the loop, but Finish still runs below.
    if (session->Quit()) break;
  }
  if (!session->Finish()) {
    std::cout << "script stopped at its end\n";
    return 1;
  }
  return 0;
}
