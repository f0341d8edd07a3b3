// lumivane-bench-window [--messages N] [--runs R] [--work DIR] [--no-cold]
// lumivane-bench-window --case run --profile DIR [--store DIR] [--scroll] [--snapshot FILE.png]
// lumivane-bench-window --case floor --store DIR
//
// Times the start of the program's windows, offscreen: from the start of
// main to the first paint of the mail client's main window, with the add-in
// loaded from its registration and its toolbar drawn, over
//  (a) the sample mail,
//  (b) one folder of 30 messages of 8 MB beside one of 30 of 1 KB: a first
//      paint that does not depend on the size of the messages, and
//  (c) one folder of 10,000 and one of 100,000 synthetic messages of 1 KB
//      (or N only, with --messages), with the share of the folder in the
//      first paint (less that of the 30 messages of 1 KB);
// then, over (b) and (c), how long one page of the message list takes to
// read and paint while scrolling through the whole folder. Beside each
// figure stands the floor, in the same run: a loop of our own that lists the
// folder and reads each message's header block up to its blank line (what
// sorting the list by date needs at least), and the peak resident memory of
// both. The synthetic folders are made once and kept in the work folder.
// Each start is a fresh process (this program started again with --case);
// the figures are the median of R runs after one run that warms the profile
// and the file cache. Cold: the file cache dropped before one run of each,
// where this machine lets the program drop it (it says so otherwise).
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QMainWindow>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/profile.h"
#include "app/registration.h"
#include "bench/synthetic.h"
#include "host/addin.h"
#include "host/mail_link.h"
#include "host/qt/client_windows.h"
#include "host/qt/explorer_window.h"
#include "host/rdo.h"
#include "platform/com/com.h"
#include "platform/forms/event_loop.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"
#include "platform/forms/ui.h"
#include "platform/qt/control_views.h"
#include "platform/qt/screen_ui.h"
#include "platform/registry/registry.h"
#include "platform/shell/shell.h"

extern char** environ;

namespace fs = std::filesystem;
namespace forms = platform::forms;
using Clock = std::chrono::steady_clock;

namespace {

const Clock::time_point kStart = Clock::now();  // as close to the start of main as a static gets

double Ms(Clock::time_point t) { return std::chrono::duration<double, std::milli>(t - kStart).count(); }

void PrintPeakMemory() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  std::printf("peakkb %ld\n", usage.ru_maxrss);
}

// Catches the first paint of any widget of `window`, then notes the moment
// the whole frame is done (the paint pass ends before queued calls run).
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget != nullptr && widget->window() == window_) {
        seen_ = true;
        QMetaObject::invokeMethod(
            this, [this] { done = Clock::now(); }, Qt::QueuedConnection);
      }
    }
    return false;
  }
  std::optional<Clock::time_point> done;

 private:
  QWidget* window_;
  bool seen_ = false;
};

// The offscreen platform says on every window that it cannot do what only a
// window manager does; that is expected here.
void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (!message.startsWith("This plugin does not support")) qt_message_output(type, context, message);
}

// Hive files written since the last call, and of how many roots: the
// floor, as a root that changed needs one write.
struct HiveWrites {
  long seen[3] = {0, 0, 0};
  void Print(const char* when) {
    const auto registry = platform::registry::Current();
    const platform::registry::HKEY roots[3] = {platform::registry::HKEY_CLASSES_ROOT,
                                               platform::registry::HKEY_CURRENT_USER,
                                               platform::registry::HKEY_LOCAL_MACHINE};
    long files = 0, hives = 0;
    for (int i = 0; i < 3; ++i) {
      const long now = registry->HiveWrites(roots[i]);
      files += now - seen[i];
      hives += now > seen[i] ? 1 : 0;
      seen[i] = now;
    }
    std::printf("hivewrites-%s %ld\nhives-%s %ld\n", when, files, when, hives);
  }
};

// One start of the windows; prints "key value" lines for the parent, and
// the main window as a picture when `snapshot` names a file.
int RunCase(const fs::path& store, const fs::path& profile, bool scroll, const std::string& snapshot) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  qInstallMessageHandler(QuietOffscreen);
  int argc = 1;
  char name[] = "lumivane-bench-window";
  char* argv[] = {name, nullptr};
  QApplication qapp(argc, argv);
  const auto tApp = Clock::now();

  app::Options options;
  options.profile = profile;
  if (!store.empty()) options.store = store;
  const auto environment = platform::shell::Environment::FromEntries(environ);
  platform::shell::SetEnvironment(environment);
  const app::Profile p = app::SetUpProfile(options, environment, LUMIVANE_SAMPLE_MAIL, "/usr/local");
  forms::SetEventLoop(std::make_shared<forms::EventLoop>(std::make_shared<forms::RealClock>()));
  platform::qt::RegisterControlViews();
  platform::qt::FormViews views;
  auto boxes = std::make_shared<forms::ScriptedMessageBoxes>();
  forms::SetMessageBoxResponder(boxes);
  forms::SetUserInterface(
      std::make_shared<platform::qt::DrawnUserInterface>(std::make_shared<forms::ScriptedUserInterface>(), views));
  auto classes = std::make_shared<platform::com::ClassRegistry>();
  platform::com::SetClassRegistry(classes);
  host::RegisterRDOSession(*classes);
  std::string why;
  if (!app::RegisterAddIn(why)) {
    std::cerr << "the add-in is not registered: " << why << "\n";
    return 1;
  }
  int status = 0;
  {
    host::Host client;
    auto link = host::MailLink::Attach(*client.Store(), host::mail::Store::Open(p.store));
    host::qt::ClientWindows windows(client, link);
    windows.UseFormViews(views);
    host::StartOptions start;
    start.explorerOptions.folder = link->FolderAt("Inbox");
    client.Start(start);
    const auto tHost = Clock::now();
    if (client.AddIns().empty()) {
      std::cerr << "the add-in did not load\n";
      return 1;
    }
    auto* window = windows.ExplorerWindowOf(client.App()->ActiveExplorer());
    if (window == nullptr) {
      std::cerr << "no main window\n";
      return 1;
    }
    FirstPaint paint(window);
    while (!paint.done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    const auto tPaint = *paint.done;
    QTableView* list = window->messageList();
    std::printf("rows %d\n", list->model()->rowCount());
    std::printf("qapplication %.1f\nhost %.1f\npaint %.1f\n", Ms(tApp), Ms(tHost), Ms(tPaint));
    HiveWrites hiveWrites;
    hiveWrites.Print("start");

    if (!snapshot.empty()) {
      const std::string failure = platform::qt::SaveSnapshot(*window, snapshot);
      if (!failure.empty()) std::cerr << "no snapshot: " << failure << "\n";
    }
    if (scroll) {
      // Page by page through the whole folder, each page read and painted.
      QScrollBar* bar = list->verticalScrollBar();
      const int pages = 200;
      const int step = std::max(1, bar->maximum() / pages);
      double worst = 0;
      const auto t0 = Clock::now();
      int painted = 0;
      for (int value = step; value <= bar->maximum(); value += step) {
        const auto t = Clock::now();
        bar->setValue(value);
        list->viewport()->repaint();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - t).count());
        ++painted;
      }
      const double total = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      if (painted > 0) std::printf("page %.2f\nworstpage %.2f\n", total / painted, worst);
    }
    if (!boxes->Log().empty()) {
      std::cerr << "a message box came up during start-up: " << boxes->Log().front().prompt << "\n";
      status = 1;
    }
    client.Exit();
    hiveWrites.Print("stop");
  }
  forms::DiscardAllForms();
  forms::SetUserInterface(nullptr);
  forms::SetMessageBoxResponder(nullptr);
  forms::SetEventLoop(nullptr);
  platform::com::SetClassRegistry(nullptr);
  if (auto r = platform::registry::Current()) r->Flush();
  platform::registry::SetCurrent(nullptr);
  platform::shell::Reset();
  PrintPeakMemory();
  return status;
}

// The floor: the folder listed, and each message's header block read up to
// its blank line, relative to the folder opened once; nothing parsed.
int RunFloor(const fs::path& store) {
  const bool maildir = fs::is_directory(store / "cur");
  std::size_t files = 0, bytes = 0;
  for (const char* sub : maildir ? std::vector<const char*>{"cur", "new"} : std::vector<const char*>{"."}) {
    DIR* dir = ::opendir((store / sub).c_str());
    if (dir == nullptr) continue;
    const int dfd = ::dirfd(dir);
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
      if (entry->d_name[0] != '.' && (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN))
        names.emplace_back(entry->d_name);
    std::string block;
    char buffer[16384];
    for (const std::string& name : names) {
      const int fd = ::openat(dfd, name.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) continue;
      block.clear();
      for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        const std::size_t from = block.size() > 3 ? block.size() - 3 : 0;
        block.append(buffer, static_cast<std::size_t>(n));
        if (block.find("\n\n", from) != std::string::npos || block.find("\n\r\n", from) != std::string::npos) break;
      }
      ::close(fd);
      ++files;
      bytes += block.size();
    }
    ::closedir(dir);
  }
  std::printf("files %zu\nfloor %.1f\nbytes %zu\n", files, Ms(Clock::now()), bytes);
  PrintPeakMemory();
  return 0;
}

// Runs this program again with `args`; its "key value" lines.
std::map<std::string, double> Child(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"/proc/self/exe"};
  all.insert(all.end(), args.begin(), args.end());
  const std::optional<std::string> out = bench::RunSelf(all);
  std::map<std::string, double> values;
  if (!out) return values;
  std::istringstream lines(*out);
  std::string key;
  double value = 0;
  while (lines >> key >> value) values[key] = value;
  return values;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Empties the file cache, so the next run reads from the disk; "" when it
// did, else why it could not.
std::string DropCaches() {
  ::sync();
  const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return std::string("/proc/sys/vm/drop_caches cannot be opened: ") + std::strerror(errno);
  const bool done = ::write(fd, "3\n", 2) == 2;
  const int error = errno;
  ::close(fd);
  return done ? std::string() : std::string("the file cache cannot be dropped: ") + std::strerror(error);
}

// A Maildir of `messages` messages of one picture of `kilobytes`, made once.
fs::path SyntheticFolder(const fs::path& work, int messages, int kilobytes) {
  fs::path dir = work / ("maildir-" + std::to_string(messages) + "x1x" + std::to_string(kilobytes) + "k");
  if (!fs::exists(dir / "cur")) {
    std::cout << "making " << dir.string() << " ..." << std::endl;
    bench::Shape shape;
    shape.messages = messages;
    shape.pictures = 1;
    shape.kilobytes = kilobytes;
    bench::WriteMaildir(dir, shape);
  }
  return dir;
}

using Values = std::map<std::string, std::vector<double>>;

double Get(const Values& all, const std::string& key) {
  const auto it = all.find(key);
  return it == all.end() ? 0 : Median(it->second);
}

double Mb(double kb) { return kb / 1024; }

// How busy the machine is: the figures of a loaded machine say little.
std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {10000, 100000};
  int runs = 5;
  bool cold = true;
  fs::path work;
  std::string mode;
  fs::path store, profile;
  bool scroll = false;
  std::string snapshot;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    try {
      if (a == "--messages" && hasValue) {
        sizes = {std::stoi(argv[++i])};
      } else if (a == "--runs" && hasValue) {
        runs = std::max(1, std::stoi(argv[++i]));
      } else if (a == "--work" && hasValue) {
        work = argv[++i];
      } else if (a == "--no-cold") {
        cold = false;
      } else if (a == "--case" && hasValue) {
        mode = argv[++i];
      } else if (a == "--store" && hasValue) {
        store = argv[++i];
      } else if (a == "--profile" && hasValue) {
        profile = argv[++i];
      } else if (a == "--snapshot" && hasValue) {
        snapshot = argv[++i];
      } else if (a == "--scroll") {
        scroll = true;
      } else {
        std::cerr << "usage: lumivane-bench-window [--messages N] [--runs R] [--work DIR] [--no-cold]\n";
        return 2;
      }
    } catch (const std::exception&) {
      std::cerr << "lumivane-bench-window: " << a << " needs a number\n";
      return 2;
    }
  }
  if (mode == "floor") return RunFloor(store);
  if (!mode.empty()) {
    try {
      return RunCase(store, profile, scroll, snapshot);
    } catch (const std::exception& e) {
      std::cerr << "lumivane-bench-window: " << e.what() << "\n";
      return 1;
    }
  }

  work = bench::WorkFolder(work);
  if (::getenv("XDG_RUNTIME_DIR") == nullptr) {
    const fs::path runtime = work / "runtime";
    fs::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }

  struct Case {
    std::string title;
    fs::path store;  // empty: the sample mail
    bool cold = false;
  };
  // 30 messages of 1 KB first: the start of the windows over a folder too
  // small to count, against which the larger folders' share is told.
  const std::string small = "30 messages of 1 KB";
  std::vector<Case> cases = {{"sample mail", {}}, {small, SyntheticFolder(work, 30, 1)}};
  // Messages of 8 MB (a picture of 6,000 KB, base64).
  cases.push_back({"30 messages of 8 MB", SyntheticFolder(work, 30, 6000)});
  for (int n : sizes) cases.push_back({"synthetic folder of 1 KB messages", SyntheticFolder(work, n, 1), cold});

  std::printf("load average (1, 5, 15 minutes) at the start: %s; %u cores\n", LoadAverage().c_str(),
              std::thread::hardware_concurrency());
  int failures = 0;
  std::string noCold;
  std::map<std::string, double> paints;
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--case", "run", "--profile", (work / "profile").string()};
    std::vector<std::string> floorArgs;
    if (!c.store.empty()) {
      args.insert(args.end(), {"--store", c.store.string(), "--scroll"});
      floorArgs = {"--case", "floor", "--store", c.store.string()};
    }
    // Warms the profile (the first run copies the sample mail) and the file cache.
    Child(args);
    if (!floorArgs.empty()) Child(floorArgs);
    Values all, floor;
    const auto add = [&](Values& into, const std::map<std::string, double>& values) {
      if (values.empty()) ++failures;
      for (const auto& [k, v] : values) into[k].push_back(v);
    };
    // Each run of the window beside one of the floor, so a busy moment of
    // the machine slows both.
    for (int r = 0; r < runs; ++r) {
      add(all, Child(args));
      if (!floorArgs.empty()) add(floor, Child(floorArgs));
    }
    if (all.empty()) {
      std::printf("%s: the run failed\n", c.title.c_str());
      continue;
    }
    const double paint = Get(all, "paint");
    paints[c.title] = paint;
    std::printf(
        "%s, %.0f messages shown: first paint of the main window %.1f ms after main "
        "(QApplication %.1f ms, host started with the add-in %.1f ms); peak memory %.1f MB\n",
        c.title.c_str(), Get(all, "rows"), paint, Get(all, "qapplication"), Get(all, "host"), Mb(Get(all, "peakkb")));
    if (!floor.empty()) {
      const double least = std::max(0.001, Get(floor, "floor"));
      std::printf("  floor, each header block read: %.1f ms (%.2fx); its peak memory %.1f MB\n", least, paint / least,
                  Mb(Get(floor, "peakkb")));
      if (c.title != small && paints.count(small) != 0 && Get(all, "rows") > 1000)
        std::printf("  the folder's share, the first paint less that of %s: %.1f ms (%.2fx the floor)\n", small.c_str(),
                    paint - paints[small], (paint - paints[small]) / least);
    }
    // The hive files a start and a stop wrote: on a fresh profile, and in the runs above.
    fs::remove_all(work / "profile-fresh");
    std::vector<std::string> fresh = args;
    fresh[3] = (work / "profile-fresh").string();
    auto first = Child(fresh);
    std::printf(
        "  hive files written per start and stop: %.0f and %.0f on a fresh profile (floor: %.0f and %.0f, one per "
        "hive that changed), %.0f and %.0f later (floor %.0f and %.0f)\n",
        first["hivewrites-start"], first["hivewrites-stop"], first["hives-start"], first["hives-stop"],
        Get(all, "hivewrites-start"), Get(all, "hivewrites-stop"), Get(all, "hives-start"), Get(all, "hives-stop"));
    if (all.count("page"))
      std::printf("  scrolling: %.2f ms per page read and painted (worst %.2f ms)\n", Get(all, "page"),
                  Get(all, "worstpage"));
    if (c.cold && noCold.empty()) {
      noCold = DropCaches();
      const auto floorCold = noCold.empty() ? Child(floorArgs) : std::map<std::string, double>();
      if (noCold.empty()) noCold = DropCaches();
      const auto paintCold = noCold.empty() ? Child(args) : std::map<std::string, double>();
      if (noCold.empty() && !floorCold.empty() && !paintCold.empty()) {
        const double f = floorCold.at("floor"), p = paintCold.at("paint");
        std::printf("  cold (file cache dropped): first paint %.1f ms; floor %.1f ms (%.2fx)\n", p, f,
                    p / std::max(0.001, f));
      }
    }
  }
  if (paints[small] > 0)
    std::printf("first paint of 30 messages of 8 MB over that of %s: %.2fx\n", small.c_str(),
                paints["30 messages of 8 MB"] / paints[small]);
  if (cold && !noCold.empty()) std::printf("cold runs: none, %s\n", noCold.c_str());
  std::printf("median of %d runs; offscreen; load average at the end: %s\n", runs, LoadAverage().c_str());
  return failures == 0 ? 0 : 1;
}
