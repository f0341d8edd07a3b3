// lumivane-bench-memory [--opens N] [--work DIR] [--only tiff|reopen|delete|deep|script|hive]
//
// Memory and time of the preview window, drawn offscreen, and of the mail
// store and the script reader on large input, each case in a process of its
// own (this program started again with --case) so that its peak resident
// memory is its own:
//  (a) a hostile EXIF block: a TIFF of 60 MB whose ColorSpace tag holds 30
//      million values; its preview is opened and closed three times: the
//      time from the click to the window shown, each time, and the peak
//      resident memory of the process;
//  (b) the preview opened and closed N times (1,000 by default) on the
//      first message of the sample mail: resident memory after 10 and after
//      N, and what each open kept on average;
//  (c) the attachments of a message of 512 MB deleted through the add-in's
//      toolbar command: peak resident memory beside the message's size and
//      beside the same run that only selects the message; the time beside a
//      plain copy of the file in chunks;
//  (d) a message holding a message/rfc822 part nested 10,000 deep written
//      back (its picture deleted, a report added) through the mail store:
//      peak resident memory and time beside the listing of its attachments
//      alone;
//  (e) 256 MB of bytes without a line break piped into `lumivane-host
//      --script -`: its peak resident memory beside the same program fed an
//      empty script;
//  (f) a registry file at the size limit (one key of many small values, the
//      shape that takes the most memory per byte) and one of 100 MB: the
//      time to read each and the memory that took.
// The files are made by this program and kept in the work folder (made when
// it does not exist); a message is written under tmp/ and moved into cur/
// only when whole, so a run that was stopped never leaves half a message
// for the next one.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/screen.h"
#include "app/session.h"
#include "bench/synthetic.h"
#include "host/mail/store.h"
#include "platform/gdiplus/file_pictures.h"
#include "platform/qt/pictures.h"
#include "platform/registry/hive_file.h"
#include "platform/registry/registry.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double Ms(Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); }

// "VmRSS" or "VmHWM" of this process, in MB.
double StatusMb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024.0;
  return 0;
}

// ---- hostile files ----------------------------------------------------------

void Put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xff);
  out += static_cast<char>((v >> 8) & 0xff);
}
void Put32(std::string& out, std::uint32_t v) {
  Put16(out, v & 0xffff);
  Put16(out, v >> 16);
}

struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::uint32_t value;  // the value itself (left-aligned) or the offset of the values
};

void PutIfd(std::string& out, const std::vector<Entry>& entries) {
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  for (const Entry& e : entries) {
    Put16(out, e.tag);
    Put16(out, e.type);
    Put32(out, e.count);
    Put32(out, e.value);
  }
  Put32(out, 0);
}

// A little-endian TIFF of 16 x 16 grey pixels whose EXIF directory holds a
// ColorSpace (40961) of `values` SHORTs, every one 1 (sRGB), and an exposure
// time of 1/60.
std::string HostileTiff(std::uint32_t values) {
  constexpr std::uint32_t kIfd0 = 8;
  constexpr std::uint32_t kIfd0Entries = 13;
  constexpr std::uint32_t kExif = kIfd0 + 2 + kIfd0Entries * 12 + 4;
  constexpr std::uint32_t kExifEntries = 2;
  constexpr std::uint32_t kRational = kExif + 2 + kExifEntries * 12 + 4;  // x and y resolution, exposure time
  constexpr std::uint32_t kPixels = kRational + 3 * 8;
  const std::uint32_t colorSpace = kPixels + 256;
  std::string out = "II";
  Put16(out, 42);
  Put32(out, kIfd0);
  PutIfd(out, {{256, 3, 1, 16},
               {257, 3, 1, 16},
               {258, 3, 1, 8},
               {259, 3, 1, 1},
               {262, 3, 1, 1},
               {273, 4, 1, kPixels},
               {277, 3, 1, 1},
               {278, 3, 1, 16},
               {279, 4, 1, 256},
               {282, 5, 1, kRational},
               {283, 5, 1, kRational + 8},
               {296, 3, 1, 2},
               {34665, 4, 1, kExif}});
  PutIfd(out, {{33434, 5, 1, kRational + 16}, {40961, 3, values, colorSpace}});
  for (std::uint32_t v : {72u, 1u, 72u, 1u, 1u, 60u}) Put32(out, v);
  out.append(256, '\x80');
  out.reserve(out.size() + 2ull * values);
  for (std::uint32_t i = 0; i < values; ++i) Put16(out, 1);
  return out;
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ---- the cases, each in a process of its own --------------------------------

struct Run {
  app::Screen screen{false};
  std::ostringstream transcript;
  std::unique_ptr<app::Session> session;

  Run(const fs::path& store, const fs::path& profile) {
    app::SessionSetup setup;
    if (!store.empty()) setup.options.store = store;
    setup.options.profile = profile;
    setup.sampleMail = LUMIVANE_SAMPLE_MAIL;
    setup.publishDesktop = false;
    setup.screen = &screen;
    session = std::make_unique<app::Session>(transcript, std::move(setup));
    Must("start");
    Must("select 1");
  }
  ~Run() { session->Run("stop"); }

  void Must(const std::string& line) {
    if (!session->Run(line)) throw std::runtime_error("\"" + line + "\" failed:\n" + transcript.str());
  }
  // Opens the preview; the milliseconds until the click returned with the
  // window shown.
  double Open() {
    const auto t = Clock::now();
    Must("click \"&Lumivane...\"");
    const double ms = Ms(t);
    if (screen.Views().WindowNamed("frmMain") == nullptr) throw std::runtime_error("the preview did not open");
    platform::qt::PictureRequest::WaitForAll();
    return ms;
  }
  void Close() { Must("form frmMain close"); }
};

int HostileCase(const fs::path& store, const fs::path& profile, const fs::path& file) {
  {
    Run run(store, profile);
    for (int i = 0; i < 3; ++i) {
      std::printf("open%d %.0f\n", i + 1, run.Open());
      run.Close();
    }
    std::printf("peak %.0f\n", StatusMb("VmHWM"));
  }
  // For reference: the picture library's load and a decode for the screen alone.
  auto t = Clock::now();
  platform::gdiplus::FilePictures().Load(file.string());
  std::printf("load %.0f\n", Ms(t));
  t = Clock::now();
  platform::qt::DecodePicture(QString::fromStdString(file.string()), QSize(96, 96));
  std::printf("decode %.0f\n", Ms(t));
  return 0;
}

int ReopenCase(const fs::path& profile, int opens) {
  Run run({}, profile);
  double after10 = 0;
  for (int i = 1; i <= opens; ++i) {
    run.Open();
    run.Close();
    if (i == 10) after10 = StatusMb("VmRSS");
  }
  std::printf("after10 %.1f\nafterN %.1f\npeak %.1f\n", after10, StatusMb("VmRSS"), StatusMb("VmHWM"));
  return 0;
}

// Reads the hives of `folder`; a file refused is renamed aside, and put back
// by the parent for the next run.
int HiveCase(const fs::path& folder) {
  const double before = StatusMb("VmRSS");
  const auto t = Clock::now();
  platform::registry::Registry registry;
  registry.diagnostics = nullptr;
  registry.AttachDirectory(folder);
  std::printf("read %.0f\ngrown %.1f\nrefused %zu\n", Ms(t), StatusMb("VmHWM") - before, registry.Reports().size());
  return 0;
}

// The file `file`, written with `write` when it is not there yet: under a
// temporary name first, so that a run stopped half-way leaves nothing that
// the next run would take for the whole file.
fs::path WriteOnce(const fs::path& file, const std::function<void(std::ofstream&)>& write) {
  if (fs::exists(file)) return file;
  const fs::path temporary = file.string() + ".part";
  {
    std::ofstream out(temporary, std::ios::binary);
    write(out);
    if (!out) throw std::runtime_error("cannot write " + temporary.string());
  }
  fs::rename(temporary, file);
  return file;
}

// A hive of one key whose values ("Value123"=dword:00000001) fill `bytes`.
fs::path HiveOf(const fs::path& work, const std::string& name, std::size_t bytes) {
  fs::path folder = work / name;
  const fs::path file = folder / "HKEY_CURRENT_USER.reg";
  if (fs::exists(file.string() + ".broken-1")) fs::rename(file.string() + ".broken-1", file);
  fs::create_directories(folder);
  WriteOnce(file, [&](std::ofstream& out) {
    std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Many]\n";
    for (int i = 0;; ++i) {
      const std::string line = "\"Value" + std::to_string(i) + "\"=dword:00000001\n";
      if (text.size() + line.size() + 1 > bytes) break;
      text += line;
    }
    out << text << "\n";
  });
  return folder;
}

// ---- large and deep messages ------------------------------------------------

const char kMessageName[] = "1778000001.M1P1.bench:2,S";

// A Maildir at `store` holding a copy of `message` alone (the cases change it).
fs::path FreshMaildir(const fs::path& store, const fs::path& message) {
  fs::remove_all(store);
  for (const char* sub : {"cur", "new", "tmp"}) fs::create_directories(store / sub);
  fs::copy_file(message, store / "cur" / kMessageName);
  return store;
}

const char kHeaders[] =
    "From: Bench <bench@example.org>\nTo: You <you@example.org>\nDate: Fri, 01 May 2026 09:00:00 +0200\n"
    "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n\n"
    "--b\nContent-Type: text/plain; charset=us-ascii\n\nA picture attached.\n";

// A message of about `size` bytes: a text and one picture of noise.
fs::path LargeMessage(const fs::path& file, std::uint64_t size) {
  return WriteOnce(file, [&](std::ofstream& out) {
    out << "Subject: Large message\n" << kHeaders;
    out << "--b\nContent-Type: image/jpeg; name=\"large.jpg\"\nContent-Disposition: attachment; "
           "filename=\"large.jpg\"\nContent-Transfer-Encoding: base64\n\n";
    // 57 bytes make a line of 77 characters.
    const std::uint64_t decoded = size / 77 * 57;
    std::string chunk(std::size_t{57} * 16384, '\0');
    std::uint64_t x = 0x9E3779B97F4A7C15ull;
    for (std::uint64_t done = 0; done < decoded;) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), decoded - done));
      for (std::size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        chunk[i] = static_cast<char>(x >> 56);
      }
      out << bench::Base64Lines(chunk.substr(0, n));
      done += n;
    }
    out << "--b--\n";
  });
}

// A message of a text, a message/rfc822 part holding messages nested
// `depth` deep, and a small picture.
fs::path DeepMessage(const fs::path& file, int depth) {
  return WriteOnce(file, [&](std::ofstream& out) {
    out << "Subject: Deep message\n" << kHeaders;
    out << "--b\nContent-Type: message/rfc822\n\n";
    for (int i = 0; i < depth; ++i)
      out << "From: Level <level@example.org>\nSubject: Level " << i << "\nContent-Type: message/rfc822\n\n";
    out << "Subject: Bottom\n\nThe bottom.\n";
    out << "--b\nContent-Type: image/jpeg; name=\"small.jpg\"\nContent-Transfer-Encoding: base64\n\n"
        << bench::Base64Lines(std::string(3000, '\x7f')) << "--b--\n";
  });
}

// Copies `file` in chunks of 1 MB, as the least a rewrite of it must do.
int CopyCase(const fs::path& file) {
  const auto t = Clock::now();
  const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  const fs::path target = file.parent_path().parent_path() / "copy.bin";
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (in < 0 || out < 0) throw std::runtime_error("cannot copy " + file.string());
  std::string buffer(std::size_t{1} << 20, '\0');
  for (ssize_t n; (n = ::read(in, buffer.data(), buffer.size())) > 0;)
    if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) throw std::runtime_error("cannot copy");
  ::fsync(out);
  ::close(in);
  ::close(out);
  std::printf("ms %.0f\npeak %.1f\n", Ms(t), StatusMb("VmHWM"));
  fs::remove(target);
  return 0;
}

// Through the add-in, as a person deletes them; or (`select_only`) the same
// run up to the selection, for the memory it needs anyway.
int DeleteCase(const fs::path& store, const fs::path& profile, bool select_only) {
  const fs::path file = store / "cur" / kMessageName;
  const auto before = fs::file_size(file);
  {
    Run run(store, profile);
    if (!select_only) {
      run.Must("answer yes");
      const auto t = Clock::now();
      run.Must("click \"&Delete Attachments in Selected Messages\"");
      std::printf("ms %.0f\n", Ms(t));
    }
    std::printf("peak %.1f\n", StatusMb("VmHWM"));
  }
  std::printf("before %.0f\nafter %.0f\n", static_cast<double>(before), static_cast<double>(fs::file_size(file)));
  return 0;
}

// Through the mail store: the picture deleted and a report added in one
// save; or (`list_only`) the attachments listed alone.
int DeepCase(const fs::path& store, bool list_only) {
  auto message = host::mail::Store::Open(store)->FindFolder("Inbox")->Messages().at(0);
  const auto t = Clock::now();
  const std::size_t count = message->Attachments().size();
  if (!list_only) {
    message->RemoveAttachment(count - 1);
    message->AddAttachment("Attachment Export Report.txt", "\"small.jpg\" was deleted.\n");
    message->Save();
  }
  std::printf("ms %.0f\npeak %.1f\nattachments %zu\n", Ms(t), StatusMb("VmHWM"), count);
  return 0;
}

// Runs `lumivane-host --script -` fed `bytes` bytes without a line break;
// its peak resident memory in MB, or a negative number when it did not run.
double ScriptPeak(const fs::path& profile, std::uint64_t bytes) {
  const fs::path host = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "lumivane-host";
  std::vector<std::string> args = {host.string(), "--profile", profile.string(), "--script", "-"};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, host.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    return -1;
  }
  std::signal(SIGPIPE, SIG_IGN);  // the host may stop reading: a refused line ends the script
  const std::string chunk(std::size_t{1} << 20, 'x');
  for (std::uint64_t done = 0; done < bytes;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), bytes - done));
    const ssize_t written = ::write(fds[1], chunk.data(), n);
    if (written <= 0) break;
    done += static_cast<std::uint64_t>(written);
  }
  ::close(fds[1]);
  int status = 0;
  struct rusage usage {};
  if (::wait4(pid, &status, 0, &usage) != pid) return -1;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Runs this program again with `args`; its "key value" lines, or nothing
// when it failed (its errors go to standard error).
std::vector<std::pair<std::string, double>> Child(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"lumivane-bench-memory"};
  all.insert(all.end(), args.begin(), args.end());
  const std::optional<std::string> out = bench::RunSelf(all);
  std::vector<std::pair<std::string, double>> values;
  if (!out) return values;
  std::istringstream lines(*out);
  std::string key;
  double value = 0;
  while (lines >> key >> value) values.emplace_back(key, value);
  return values;
}

double Value(const std::vector<std::pair<std::string, double>>& values, const std::string& key) {
  for (const auto& [k, v] : values)
    if (k == key) return v;
  return 0;
}

// A Maildir of one message with `picture` attached under `name`, made
// beside its place and moved there when whole.
fs::path MailWith(const fs::path& work, const std::string& name, const std::string& bytes) {
  fs::path store = work / ("maildir-" + name);
  if (fs::exists(store / "cur")) {
    // One made by an older run from a picture it failed to write is made again.
    std::uintmax_t held = 0;
    for (const auto& entry : fs::directory_iterator(store / "cur")) held += entry.file_size();
    if (held > bytes.size()) return store;
    fs::remove_all(store);
  }
  const fs::path temporary = store.string() + ".part";
  fs::remove_all(temporary);
  bench::Shape shape;
  shape.messages = 1;
  shape.pictures = 1;
  shape.picture = [&](int, int) { return bytes; };
  shape.name = [&](int, int) { return name; };
  bench::WriteMaildir(temporary, shape);
  fs::rename(temporary, store);
  return store;
}

// ---- the cases, as the parent runs them ----------------------------------------

int TiffCases(const fs::path& work) {
  struct Hostile {
    const char* title;
    std::string name;
    std::uint32_t values;
  };
  const Hostile cases[] = {{"TIFF, ColorSpace of 30 million values", "colorspace.tif", 30'000'000}};
  int failures = 0;
  for (const Hostile& c : cases) {
    const fs::path file = WriteOnce(work / c.name, [&](std::ofstream& out) { out << HostileTiff(c.values); });
    const fs::path mail = MailWith(work, c.name, ReadFile(file));
    fs::remove_all(work / "profile-hostile");
    const auto values = Child({"--case", "hostile", "--store", mail.string(), "--profile",
                               (work / "profile-hostile").string(), "--picture", file.string()});
    if (values.empty()) {
      std::printf("(a) %s: the run failed\n", c.title);
      ++failures;
      continue;
    }
    std::printf("(a) %s (%.2f MB): window shown in %.0f, %.0f, %.0f ms; peak resident memory %.0f MB\n", c.title,
                static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0), Value(values, "open1"),
                Value(values, "open2"), Value(values, "open3"), Value(values, "peak"));
    std::printf("    for reference: the picture library loads it in %.0f ms, a thumbnail decodes in %.0f ms\n",
                Value(values, "load"), Value(values, "decode"));
  }
  return failures;
}

int ReopenCases(const fs::path& work, int opens) {
  fs::remove_all(work / "profile-sample");
  const auto values =
      Child({"--case", "reopen", "--opens", std::to_string(opens), "--profile", (work / "profile-sample").string()});
  if (values.empty()) {
    std::printf("(b) the run failed\n");
    return 1;
  }
  const double after10 = Value(values, "after10");
  const double afterN = Value(values, "afterN");
  std::printf(
      "(b) preview opened and closed %d times on the sample mail: resident memory %.1f MB after 10, %.1f MB "
      "after %d (%+.1f MB, %.1f KB per open)\n",
      opens, after10, afterN, opens, afterN - after10, (afterN - after10) * 1024.0 / (opens - 10));
  return 0;
}

constexpr double kMb = 1024.0 * 1024.0;

int DeleteCases(const fs::path& work) {
  const fs::path message = LargeMessage(work / "large.eml", std::uint64_t{512} << 20);
  const fs::path store = work / "maildir-large";
  const fs::path profile = work / "profile-large";
  const auto run = [&](const char* mode) {
    FreshMaildir(store, message);
    fs::remove_all(profile);
    return Child({"--case", mode, "--store", store.string(), "--profile", profile.string()});
  };
  const auto selected = run("select");
  const auto deleted = run("delete");
  FreshMaildir(store, message);
  const auto copied = Child({"--case", "copy", "--picture", (store / "cur" / kMessageName).string()});
  fs::remove_all(store);
  if (selected.empty() || deleted.empty() || copied.empty()) {
    std::printf("(c) deleting the attachments of a 512 MB message: the run failed\n");
    return 1;
  }
  std::printf(
      "(c) attachments of a %.0f MB message deleted through the toolbar in %.0f ms (the file now %.0f bytes): peak "
      "resident memory %.1f MB\n",
      Value(deleted, "before") / kMb, Value(deleted, "ms"), Value(deleted, "after"), Value(deleted, "peak"));
  std::printf("    floor: the same run up to the selection %.1f MB; a plain copy of the file in 1 MB chunks %.0f ms\n",
              Value(selected, "peak"), Value(copied, "ms"));
  return Value(deleted, "after") < Value(deleted, "before") ? 0 : 1;
}

int DeepCases(const fs::path& work) {
  constexpr int kDepth = 10'000;
  const fs::path message = DeepMessage(work / "deep.eml", kDepth);
  const fs::path store = work / "maildir-deep";
  FreshMaildir(store, message);
  const auto listed = Child({"--case", "list", "--store", store.string()});
  const auto written = Child({"--case", "deep", "--store", store.string()});
  fs::remove_all(store);
  if (listed.empty() || written.empty()) {
    std::printf("(d) writing back a message nested %d deep: the run failed\n", kDepth);
    return 1;
  }
  std::printf(
      "(d) a message of %.2f MB holding messages nested %d deep written back (a picture deleted, a report added) in "
      "%.0f ms: peak resident memory %.1f MB\n",
      static_cast<double>(fs::file_size(message)) / kMb, kDepth, Value(written, "ms"), Value(written, "peak"));
  std::printf("    floor: its %.0f attachments listed alone in %.0f ms, peak %.1f MB\n", Value(listed, "attachments"),
              Value(listed, "ms"), Value(listed, "peak"));
  return 0;
}

int ScriptCases(const fs::path& work) {
  constexpr std::uint64_t kBytes = std::uint64_t{256} << 20;
  fs::remove_all(work / "profile-script");
  const double empty = ScriptPeak(work / "profile-script", 0);
  const double line = ScriptPeak(work / "profile-script", kBytes);
  if (empty < 0 || line < 0) {
    std::printf("(e) a script line without a line break: the run failed\n");
    return 1;
  }
  std::printf(
      "(e) %.0f MB without a line break piped into lumivane-host --script -: peak resident memory %.1f MB\n"
      "    floor: the same program fed an empty script %.1f MB\n",
      static_cast<double>(kBytes) / kMb, line, empty);
  return 0;
}

}  // namespace

// (f): the registry files at the size limit and over it.
int HiveCases(const fs::path& work) {
  int failures = 0;
  for (const std::size_t bytes : {platform::registry::kMaxHiveFileBytes, std::size_t{100} << 20}) {
    const std::string name = "hive-" + std::to_string(bytes >> 20) + "mb";
    const fs::path folder = HiveOf(work, name, bytes);
    const double mb = static_cast<double>(fs::file_size(folder / "HKEY_CURRENT_USER.reg")) / (1 << 20);
    const auto read = Child({"--case", "hive", "--profile", folder.string()});
    HiveOf(work, name, bytes);  // a refused file back in place
    if (read.empty()) {
      std::printf("(f) registry file of %.1f MB: the run failed\n", mb);
      ++failures;
      continue;
    }
    if (Value(read, "refused") > 0) {
      std::printf("(f) registry file of %.1f MB: refused unread in %.0f ms, memory grew by %.1f MB\n", mb,
                  Value(read, "read"), Value(read, "grown"));
    } else {
      std::printf(
          "(f) registry file of %.1f MB (one key of small values): read in %.0f ms, memory grew by %.1f MB (%.1fx "
          "the file; floor: the file read once, 1x)\n",
          mb, Value(read, "read"), Value(read, "grown"), Value(read, "grown") / mb);
    }
  }
  return failures;
}

int main(int argc, char** argv) {
  int opens = 1000;
  fs::path work, store, profile, picture;
  std::string mode, only;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--opens" && hasValue) {
      opens = std::max(10, std::atoi(argv[++i]));
    } else if (a == "--work" && hasValue) {
      work = argv[++i];
    } else if (a == "--case" && hasValue) {
      mode = argv[++i];
    } else if (a == "--store" && hasValue) {
      store = argv[++i];
    } else if (a == "--profile" && hasValue) {
      profile = argv[++i];
    } else if (a == "--picture" && hasValue) {
      picture = argv[++i];
    } else if (a == "--only" && hasValue) {
      only = argv[++i];
    } else {
      std::cerr
          << "usage: lumivane-bench-memory [--opens N] [--work DIR] [--only tiff|reopen|delete|deep|script|hive]\n";
      return 2;
    }
  }
  try {
    if (mode == "hostile") return HostileCase(store, profile, picture);
    if (mode == "reopen") return ReopenCase(profile, opens);
    if (mode == "hive") return HiveCase(profile);
    if (mode == "copy") return CopyCase(picture);
    if (mode == "delete" || mode == "select") return DeleteCase(store, profile, mode == "select");
    if (mode == "deep" || mode == "list") return DeepCase(store, mode == "list");
    if (!mode.empty()) throw std::runtime_error("no case " + mode);

    work = bench::WorkFolder(work);
    const auto runs = [&](const char* name) { return only.empty() || only == name; };
    int failures = 0;
    if (runs("tiff")) failures += TiffCases(work);
    if (runs("reopen")) failures += ReopenCases(work, opens);
    if (runs("delete")) failures += DeleteCases(work);
    if (runs("deep")) failures += DeepCases(work);
    if (runs("script")) failures += ScriptCases(work);
    if (runs("hive")) failures += HiveCases(work);
    return failures == 0 ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "lumivane-bench-memory: " << e.what() << "\n";
    return 1;
  }
}
