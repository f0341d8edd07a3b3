// Parsing of the program's command-line options (options.h).
#include "app/options.h"

#include <string_view>

namespace app {

// Arguments are read from left to right. The first error returns at once with the options set so
// far. A repeated option overwrites its earlier value, so the last one wins.
ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions out;
  Options& o = out.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // "--name=value" and "--name value" both work.
    std::string name = a;
    std::optional<std::string> value;
    // Only arguments starting with "--" are split, and only at the first '=': "--store=a=b" gives
    // the value "a=b", while "-h=x" stays whole and is an unknown option.
    if (a.rfind("--", 0) == 0) {
      if (const auto eq = a.find('='); eq != std::string::npos) {
        name = a.substr(0, eq);
        value = a.substr(eq + 1);
      }
    }
    // take uses the value after '=' if there is one, else it takes the next argument and moves i
    // past it, whatever that argument is: "--store --terminal" makes "--terminal" the folder.
    const auto take = [&]() -> std::optional<std::string> {
      if (value) return value;
      if (i + 1 < args.size()) return args[++i];
      out.error = "option " + name + " needs a value";
      return std::nullopt;
    };
    // An empty name would stand for no file at all, and the folder the
    // program was started in is not what anyone means by it.
    const auto takePath = [&](std::string_view what) -> std::optional<std::string> {
      // "--store=" and an empty next argument are both refused here, e.g. "option --store needs a
      // folder, not an empty name".
      std::optional<std::string> v = take();
      if (v && v->empty()) {
        out.error = "option " + name + " needs " + std::string(what) + ", not an empty name";
        return std::nullopt;
      }
      return v;
    };
    // Only a value after '=' is refused. In "--terminal x", x is read as the next argument and
    // gives "unknown option x".
    const auto noValue = [&] {
      if (value) out.error = "option " + name + " takes no value";
    };
    if (name == "--help" || name == "-h") {
      noValue();
      o.help = true;
    } else if (name == "--store") {
      if (auto v = takePath("a folder")) o.store = *v;
    } else if (name == "--profile") {
      if (auto v = takePath("a folder")) o.profile = *v;
    } else if (name == "--host-version") {
      if (auto v = take()) o.hostVersion = *v;
    } else if (name == "--terminal") {
      noValue();
      o.terminal = true;
    } else if (name == "--script") {
      if (auto v = takePath("a file (\"-\" for standard input)")) o.script = *v;
    } else {
      // Plain arguments that are not options land here too, named in full with any "=value".
      out.error = "unknown option " + a;
    }
    if (!out.error.empty()) return out;
  }
  // The check runs after the loop, so "--host-version=" reaches it as an empty version.
  if (o.hostVersion.empty()) out.error = "the host version must not be empty";
  return out;
}

std::string Usage() {
  return R"(Usage: lumivane-host [OPTIONS]

Plays the mail client with the Lumivane add-in over a real mail store.

Options:
  --store DIR          the mail store: a Maildir, or a folder of Maildir
                       folders and folders of .eml files (default: the bundled
                       sample mail, copied into the profile on first use)
  --profile DIR        where the registry hives, the special folders
                       (Documents, Pictures, Desktop, AppData/Local with the
                       temporary picture folder) and the copy of the sample
                       mail live (default: the user's XDG folders)
  --host-version TEXT  the version the host reports (default 11.0.0.8217;
                       9.0.0.2711 tries the old object library)
  --terminal           type commands at the terminal instead of opening
                       windows
  --script FILE        run the commands of FILE ("-": standard input)
  -h, --help           this text

Three ways to run:
  windows    (the default when a display is there: DISPLAY or WAYLAND_DISPLAY)
             the mail client's main window with the add-in's toolbar; message
             boxes and dialogs are real windows that you answer
  terminal   (--terminal, or when no display is there) commands typed at the
             prompt; boxes and dialogs ask at the terminal
  script     (--script FILE, or commands piped into standard input) the
             commands of the file; time is simulated (wait MS fires the timers
             at once) and programs are not started (their starts are printed);
             windows are drawn offscreen, so "snapshot" writes pictures of them
In windows and at the terminal time and program starts are real.
Everything the add-in does is printed on standard output in all three.

Exit status: 0 when every command ran, 1 when a command failed or the script
stopped, 2 for wrong options, 3 when the store or the profile cannot be used.
Type "help" at the prompt for the commands.
)";
}

}  // namespace app
