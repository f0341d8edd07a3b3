// Two programs on one profile: the second is turned away before it touches
// anything; programs on different profiles run side by side. Hives of one's
// own ($LUMIVANE_HOME) are no profile of one's own: the data folder, which
// holds the temporary picture folder, is shared and locked too.
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <optional>

#include "host/mail/mail_support.h"

extern char** environ;

namespace {

using namespace mail_test;

struct Ran {
  int status = -1;  // the exit status; -1 when the program did not end by itself
  std::string out;  // standard output and error
};

// Runs the program with `args` and an empty script unless they name one,
// its output into `log`.
Ran RunHost(std::vector<std::string> args, const fs::path& log) {
  if (std::find(args.begin(), args.end(), "--script") == args.end()) {
    const fs::path script = log.parent_path() / "empty.script";
    WriteBytes(script, "");
    args.insert(args.end(), {"--script", script.string()});
  }
  args.insert(args.begin(), LUMIVANE_HOST_PROGRAM);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  Ran ran;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) ran.status = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  ran.out = ReadBytes(log);
  return ran;
}

// Holds the lock in `folder` as a running program does: its lock and its
// process id. Answers the descriptor (closing it ends the hold).
int Hold(const fs::path& folder) {
  fs::create_directories(folder);
  const int fd = ::open((folder / "lumivane-host.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(::write(fd, "4242\n", 5), 5);
  return fd;
}

// Sets the variables for the programs started while it lives.
class Environment {
 public:
  Environment(std::initializer_list<std::pair<const char*, std::string>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      ::setenv(name, value.c_str(), 1);
    }
  }
  ~Environment() {
    for (const auto& [name, value] : saved_) value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(folder)) names.push_back(e.path().lexically_relative(folder));
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ProfileLock, ASecondProgramOnOneProfileIsTurnedAwayTouchingNothing) {
  Scratch scratch;
  const fs::path held = scratch.root() / "held";
  const fs::path store = scratch.root() / "store";
  MakeMaildir(store / "Inbox");
  fs::create_directories(held);
  const int fd = Hold(held);

  // Without --store the sample mail would be copied into the profile.
  const Ran turned = RunHost({"--profile", held.string()}, scratch.root() / "turned.log");
  EXPECT_EQ(turned.status, 3) << turned.out;
  EXPECT_NE(turned.out.find("lumivane-host: The profile '" + held.string() + "' is in use by process 4242"),
            std::string::npos)
      << turned.out;
  EXPECT_EQ(Entries(held), std::vector<std::string>{"lumivane-host.lock"});  // no registry, no folders, no mail
  EXPECT_EQ(ReadBytes(held / "lumivane-host.lock"), "4242\n");

  const fs::path other = scratch.root() / "other";
  const Ran beside = RunHost({"--profile", other.string(), "--store", store.string()}, scratch.root() / "beside.log");
  EXPECT_EQ(beside.status, 0) << beside.out;
  EXPECT_TRUE(fs::is_directory(other / "registry"));

  ::close(fd);  // the holder ends: the profile is free
  const Ran after = RunHost({"--profile", held.string(), "--store", store.string()}, scratch.root() / "after.log");
  EXPECT_EQ(after.status, 0) << after.out;
  EXPECT_TRUE(fs::is_directory(held / "registry"));
}

TEST(ProfileLock, ProgramsWithHivesOfTheirOwnDoNotShareTheTemporaryPictureFolder) {
  Scratch scratch;
  const fs::path store = scratch.root() / "store";
  MakeMaildir(store / "Inbox");
  const fs::path data = scratch.root() / "data";
  const Environment common{{"HOME", (scratch.root() / "home").string()},
                           {"XDG_CONFIG_HOME", (scratch.root() / "config").string()},
                           {"XDG_DATA_HOME", data.string()},
                           {"LUMIVANE_HOME", (scratch.root() / "first").string()}};
  // The first program, on hives of its own, holds the data folder.
  const int fd = Hold(data / "lumivane");

  {
    const Environment second{{"LUMIVANE_HOME", (scratch.root() / "second").string()}};
    const Ran turned = RunHost({"--store", store.string()}, scratch.root() / "turned.log");
    EXPECT_EQ(turned.status, 3) << turned.out;
    EXPECT_NE(turned.out.find("lumivane-host: The data folder '" + (data / "lumivane").string() +
                              "' is in use by process 4242"),
              std::string::npos)
        << turned.out;
    EXPECT_FALSE(fs::exists(data / "Quenstor"));  // no temporary picture folder, nothing emptied
  }
  {
    // With a data folder of its own, it runs beside the first.
    const Environment second{{"LUMIVANE_HOME", (scratch.root() / "second").string()},
                             {"XDG_DATA_HOME", (scratch.root() / "other-data").string()}};
    const Ran beside = RunHost({"--store", store.string()}, scratch.root() / "beside.log");
    EXPECT_EQ(beside.status, 0) << beside.out;
  }
  ::close(fd);
}

// What the program cannot use ends it with a clear line and its status,
// never an abort.
TEST(Program, RefusesWhatItCannotUseWithItsStatus) {
  Scratch scratch;
  const std::string profile = (scratch.root() / "profile").string();
  struct Row {
    std::vector<std::string> args;
    int status;
    std::string said;
  };
  const Row rows[] = {
      {{"--profile", ""}, 2, "lumivane-host: option --profile needs a folder, not an empty name"},
      {{"--profile", profile, "--store", ""}, 2, "lumivane-host: option --store needs a folder, not an empty name"},
      {{"--profile", profile, "--script", scratch.root().string()}, 2, "is a folder, not a file"},
      {{"--profile", profile, "--script", "/dev/zero"},
       1,
       "line 1 of the script is longer than 64 KB without a line break and was refused\nscript stopped at line 1"},
  };
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.said);
    const Ran ran = RunHost(row.args, scratch.root() / ("run" + std::to_string(++n) + ".log"));
    EXPECT_EQ(ran.status, row.status) << ran.out;
    EXPECT_NE(ran.out.find(row.said), std::string::npos) << ran.out;
  }
}

}  // namespace
