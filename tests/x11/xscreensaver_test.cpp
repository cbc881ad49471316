// kestrano-vexa under the real XScreenSaver daemon, set up as a new user
// does: no ~/.xscreensaver, the daemon running, then the one documented step
// (kestrano-vexa-xscreensaver add), and at the end its undo; then a file
// the daemon reads only as the helper writes it back (CR LF line ends).
// The daemon launches no hack as root, so the test runs it as a throw-away
// user on an Xvfb that lets that user in (-ac); it needs root for that and
// is skipped otherwise.
// KV_HELPER_PROGRAM names an installed helper to run where it is (the
// package test); otherwise the source tree's is copied for the user.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on
#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/x11/XTestRig.h"

namespace kvtest {
namespace {

using std::chrono::milliseconds;
namespace fs = std::filesystem;

constexpr char kUser[] = "kvxsstest";
constexpr char kInstalledHack[] = "/usr/libexec/xscreensaver/kestrano-vexa";

// Every process of a user id, by reading /proc.
std::vector<pid_t> ProcessesOf(uid_t uid) {
  std::vector<pid_t> pids;
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    struct stat info {};
    if (pid > 0 && stat(("/proc/" + std::string(entry->d_name)).c_str(), &info) == 0 && info.st_uid == uid)
      pids.push_back(pid);
  }
  closedir(proc);
  return pids;
}

// Whether a process runs the program at `path`.
bool ProgramRuns(const std::string& path) {
  DIR* proc = opendir("/proc");
  if (!proc) return false;
  bool found = false;
  while (dirent* entry = readdir(proc)) {
    if (std::atoi(entry->d_name) <= 0) continue;
    std::error_code error;
    const fs::path exe = fs::read_symlink(fs::path("/proc") / entry->d_name / "exe", error);
    if (!error && exe == path) found = true;
  }
  closedir(proc);
  return found;
}

int RunToEnd(const std::vector<std::string>& argv) {
  Child c(argv);
  return c.Wait(milliseconds(30000)) && c.ExitedNormally() ? c.ExitCode() : -1;
}

// The throw-away user, its home and a copy of the hack it may run; all gone
// afterwards, with every process the user still has.
class ThrowAwayUser {
 public:
  ThrowAwayUser() {
    if (!getpwnam(kUser)) created_ = RunToEnd({"useradd", "-m", "-s", "/bin/sh", kUser}) == 0;
    const passwd* pw = getpwnam(kUser);
    if (!pw) return;
    uid_ = pw->pw_uid;
    gid_ = pw->pw_gid;
    home_ = pw->pw_dir;
    char dir[] = "/tmp/kv-xss-XXXXXX";
    if (!mkdtemp(dir)) return;
    dir_ = dir;
    chmod(dir, 0755);
  }
  ~ThrowAwayUser() {
    if (uid_ != 0) EndProcesses();
    if (!dir_.empty()) fs::remove_all(dir_);
    if (created_) RunToEnd({"userdel", "-r", kUser});
  }
  bool Ok() const { return uid_ != 0 && !dir_.empty(); }
  const std::string& Dir() const { return dir_; }
  void WriteConfig(const std::string& text) const {
    const std::string file = home_ + "/.xscreensaver";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    chown(file.c_str(), uid_, gid_);
  }
  std::string SuCommand(const std::string& display, const std::string& command) const {
    return "DISPLAY=" + display + " exec " + command;
  }
  std::string Config() const {
    std::ifstream file(home_ + "/.xscreensaver");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  void EndProcesses() const {
    for (int signal : {SIGTERM, SIGKILL}) {
      for (pid_t pid : ProcessesOf(uid_)) kill(pid, signal);
      WaitUntil(milliseconds(2000), [&] { return ProcessesOf(uid_).empty(); });
    }
  }

 private:
  bool created_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  std::string home_, dir_;
};

std::vector<std::string> AsUser(const std::string& command) { return {"su", kUser, "-s", "/bin/sh", "-c", command}; }

// The hacks the daemon has started so far, by its --verbose log
// ('0: forked "maze --root" in pid 123 on window 0x...').
std::vector<std::string> ForkedHacks(const std::string& log) {
  std::vector<std::string> hacks;
  const std::string forked = ": forked \"";
  for (size_t at = log.find(forked); at != std::string::npos; at = log.find(forked, at + 1)) {
    const size_t start = at + forked.size(), end = log.find('"', start);
    if (end == std::string::npos) break;
    const std::string hack = log.substr(start, end - start);
    if (hack.find("xscreensaver-gl-visual") == std::string::npos) hacks.push_back(hack);
  }
  return hacks;
}

// A line of the file as the daemon reads it: the value after "key:",
// blanks around it left out ("(none)" when there is no such line).
std::string ValueOf(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  std::string value = "(none)";
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key + ":", 0) != 0) continue;
    value = line.substr(key.size() + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    value.erase(value.find_last_not_of(" \t") + 1);
  }
  return value;
}

// The list's first line after "programs:", blanks at its start left out.
std::string FirstEntryLine(const std::string& text) {
  const size_t key = text.find("\nprograms:");
  if (key == std::string::npos) return "";
  const size_t start = text.find('\n', key + 1);
  if (start == std::string::npos) return "";
  std::string line = text.substr(start + 1, text.find('\n', start + 1) - start - 1);
  line.erase(0, line.find_first_not_of(" \t"));
  return line;
}

TEST(XScreenSaver, ANewUserAddsItInOneStepSeesTheTrainAndTakesItOutAgain) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root for a throw-away user";
  if (access("/usr/bin/xscreensaver", X_OK) != 0) GTEST_SKIP() << "xscreensaver is not installed";

  ThrowAwayUser user;
  ASSERT_TRUE(user.Ok()) << "cannot make the user " << kUser;
  ASSERT_EQ(user.Config(), "") << "a new user has no ~/.xscreensaver";
  // The hack found by its name: installed, in the daemon's own hack folder;
  // from the build, copied to a folder on the daemon's path.
  std::string hack = kInstalledHack;
  if (HackPath() != kInstalledHack) {
    hack = user.Dir() + "/kestrano-vexa";
    fs::copy_file(HackPath(), hack);
    chmod(hack.c_str(), 0755);
  }
  const char* installedHelper = std::getenv("KV_HELPER_PROGRAM");
  std::string script = installedHelper && *installedHelper ? installedHelper : "";
  if (script.empty()) {
    script = user.Dir() + "/kestrano-vexa-xscreensaver";
    fs::copy_file(KV_XSS_SCRIPT, script);
    chmod(script.c_str(), 0755);
  }
  const std::string path = "PATH=" + user.Dir() + ":/usr/bin:/bin ";

  XServer server(800, 600, /*allowEveryone=*/true);
  Child daemon(AsUser(path + user.SuCommand(server.Name(), "xscreensaver --no-splash --verbose")));
  // The daemon takes a moment before it answers commands.
  ASSERT_TRUE(WaitUntil(milliseconds(15000), [&] {
    return RunToEnd(AsUser(user.SuCommand(server.Name(), "xscreensaver-command -time"))) == 0;
  })) << daemon.Output();

  // The one step, while the daemon runs; the helper is run, not read.
  ASSERT_EQ(RunToEnd(AsUser(path + script + " add")), 0);
  const std::string added = user.Config();
  EXPECT_EQ(ValueOf(added, "mode"), "one") << added;
  EXPECT_EQ(ValueOf(added, "selected"), "0") << added;
  // First in the list, under the name the settings program shows.
  EXPECT_EQ(FirstEntryLine(added).rfind("\"Kestrano Vexa\" kestrano-vexa --root\t", 0), 0u) << added;
  // Complete: the other hacks of the defaults and the other preferences too.
  EXPECT_NE(added.find("maze --root"), std::string::npos);
  EXPECT_NE(added.find("\ntimeout:"), std::string::npos);

  ASSERT_EQ(RunToEnd(AsUser(user.SuCommand(server.Name(), "xscreensaver-command -activate"))), 0);
  const Window root = DefaultRootWindow(server.Connection());
  EXPECT_TRUE(WaitUntil(milliseconds(20000), [&] {
    const Picture screen = ReadWindow(server.Connection(), root);
    const int row = TrackRow(screen);
    return row >= 0 && TrainAbove(screen, row);
  })) << "no train on the screen; daemon: " << daemon.Output();
  EXPECT_TRUE(ProgramRuns(hack));

  ASSERT_EQ(RunToEnd(AsUser(user.SuCommand(server.Name(), "xscreensaver-command -deactivate"))), 0);
  EXPECT_TRUE(WaitUntil(milliseconds(5000), [&] { return !ProgramRuns(hack); }))
      << "the hack still runs after -deactivate";

  // The undo step: the entry goes, the mode is the default's again, and
  // the daemon shows another hack.
  ASSERT_EQ(RunToEnd(AsUser(path + script + " remove")), 0);
  const std::string removed = user.Config();
  EXPECT_EQ(removed.find("kestrano-vexa --root"), std::string::npos) << removed;
  EXPECT_EQ(ValueOf(removed, "mode"), "random") << removed;
  EXPECT_NE(removed.find("maze --root"), std::string::npos);
  const size_t hacksSoFar = ForkedHacks(daemon.Output()).size();
  ASSERT_EQ(RunToEnd(AsUser(user.SuCommand(server.Name(), "xscreensaver-command -activate"))), 0);
  EXPECT_TRUE(WaitUntil(milliseconds(20000), [&] { return ForkedHacks(daemon.Output()).size() > hacksSoFar; }))
      << daemon.Output();
  const std::vector<std::string> hacks = ForkedHacks(daemon.Output());
  if (hacks.size() > hacksSoFar) {
    EXPECT_EQ(hacks.back().find("kestrano-vexa"), std::string::npos) << hacks.back();
  }
  ASSERT_EQ(RunToEnd(AsUser(user.SuCommand(server.Name(), "xscreensaver-command -deactivate"))), 0);

  // A file the daemon reads only as the helper writes it back: in
  // XScreenSaver's layout, but with CR LF line ends (a continuation needs
  // the backslash right before LF).
  user.WriteConfig("mode:\t\trandom\r\nprograms:\t\t\t\t      \\\r\n\t\t\t\tmaze --root\t\t\t\t    \\n\\\r\n"
                   "\t\t\t\txeyes --root\t\t\t\t    \\n\r\n");
  ASSERT_EQ(RunToEnd(AsUser(path + script + " add")), 0);
  ASSERT_EQ(RunToEnd(AsUser(user.SuCommand(server.Name(), "xscreensaver-command -activate"))), 0);
  EXPECT_TRUE(WaitUntil(milliseconds(20000), [&] { return ProgramRuns(hack); }))
      << user.Config() << "\ndaemon: " << daemon.Output();
  ASSERT_EQ(RunToEnd(AsUser(user.SuCommand(server.Name(), "xscreensaver-command -deactivate"))), 0);
  ASSERT_EQ(RunToEnd(AsUser(path + script + " remove")), 0);
  EXPECT_EQ(user.Config().find("kestrano-vexa"), std::string::npos) << user.Config();
  user.EndProcesses();
}

}  // namespace
}  // namespace kvtest
