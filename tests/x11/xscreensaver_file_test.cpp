// kestrano-vexa-xscreensaver on the ~/.xscreensaver files users have: the
// entry goes in first under its name and out again, the rest of the file
// keeps its bytes, the copy describes the file before the first add, and
// odd files (links, folders, read-only files and homes, line ends of
// another system, a stale copy, an interruption) get a clear word and no
// damage. The helper runs under dash, as an ordinary user (as root the
// test drops to "nobody": permissions must be able to say no).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/x11/XTestRig.h"

// Cases name only the fields they need; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace kvtest {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr uid_t kNobody = 65534;
constexpr char kFile[] = ".xscreensaver";
constexpr char kCopy[] = ".xscreensaver.before-kestrano-vexa";
constexpr char kEntry[] = "\"Kestrano Vexa\" kestrano-vexa --root";

std::string ReadText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// How XScreenSaver reads the file: a resource's value with its
// continuation lines joined; the list split at each "\n", blank parts left
// out. A continuation needs the backslash right before LF.
std::string Value(const std::string& text, const std::string& key) {
  std::string value;
  bool found = false;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(key + ":", 0) != 0) continue;
    std::string joined = line.substr(key.size() + 1);
    while (!joined.empty() && joined.back() == '\\' && std::getline(in, line)) joined = joined.substr(0, joined.size() - 1) + line;
    value = joined;
    found = true;
  }
  const size_t first = value.find_first_not_of(" \t\r");
  return !found ? "(none)" : first == std::string::npos ? "" : value.substr(first, value.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> Entries(const std::string& text) {
  const std::string list = Value(text, "programs");
  std::vector<std::string> entries;
  for (size_t at = 0; at <= list.size();) {
    size_t end = list.find("\\n", at);
    if (end == std::string::npos) end = list.size();
    std::string entry = list.substr(at, end - at);
    const size_t first = entry.find_first_not_of(" \t");
    if (first != std::string::npos) entries.push_back(entry.substr(first, entry.find_last_not_of(" \t") - first + 1));
    at = end + 2;
  }
  return entries;
}

// A home of its own for each case, owned by the user the helper runs as.
class Home {
 public:
  explicit Home(const std::string& name) : path_(fs::path(testing::TempDir()) / ("kv-xss-file-" + name)) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Home() {
    chmod(path_.c_str(), 0755);
    fs::remove_all(path_);
  }
  const fs::path& Path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

  // Hands everything in the home to the helper's user.
  void GiveAway() const {
    if (geteuid() != 0) return;
    lchown(path_.c_str(), kNobody, kNobody);
    for (const auto& entry : fs::recursive_directory_iterator(path_)) lchown(entry.path().c_str(), kNobody, kNobody);
  }

  struct Result {
    int code = -1;
    std::string output;
  };
  Result Run(const std::string& action) const {
    GiveAway();
    Child c(Command(action, false), {{"HOME", path_.string()}});
    Result r;
    if (c.Wait(milliseconds(60000)) && c.ExitedNormally()) r.code = c.ExitCode();
    r.output = c.Output();
    return r;
  }
  // The helper as an ordinary user, under dash; `ownGroup`: in a process
  // group of its own (signals for the group reach it and its children).
  static std::vector<std::string> Command(const std::string& action, bool ownGroup) {
    std::vector<std::string> argv;
    if (geteuid() == 0) argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
    if (ownGroup) argv.push_back("setsid");
    for (const char* word : {"dash", KV_XSS_SCRIPT}) argv.push_back(word);
    argv.push_back(action);
    return argv;
  }

  // Every file in the home: name, mode and bytes (a link: its target).
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(path_)) {
      struct stat info {};
      lstat(entry.path().c_str(), &info);
      std::string what = std::to_string(info.st_mode & 07777) + " ";
      if (entry.is_symlink())
        what += "-> " + fs::read_symlink(entry.path()).string();
      else if (entry.is_regular_file())
        what += ReadText(entry.path());
      else
        what += "(other)";
      files[entry.path().filename().string()] = what;
    }
    return files;
  }

 private:
  fs::path path_;
};

std::string ModeOf(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  char text[8];
  std::snprintf(text, sizeof text, "%o", info.st_mode & 07777);
  return text;
}

// A list as XScreenSaver writes it, `count` entries long.
std::string LongList(int count) {
  std::string text = "mode:\t\trandom\nselected:\t7\nprograms:\t\t\t\t\t\t\t\t      \\\n";
  for (int i = 1; i < count; ++i) text += "\t\t\t\thack" + std::to_string(i) + " --root\t\t\t\t    \\n\\\n";
  return text + "\t\t\t\tlast --root\t\t\t\t    \\n\n";
}

// --- add, add again, remove: on files as users have them ------------------

struct RoundTrip {
  const char* name;
  std::string before;
  // The entries after add, from the second on (the first is ours).
  std::vector<std::string> othersAfterAdd;
  std::string oursAfterAdd = kEntry;
  // After remove; empty: the file as before.
  std::string afterRemove;
  // Whether add keeps a copy: not of a file that had the entry already.
  bool copied = true;
};

const std::string kXssLayout =
    "# XScreenSaver Preferences File\n"
    "timeout:\t0:10:00\n"
    "mode:\t\trandom\n"
    "selected:\t2\n"
    "programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t\t\txeyes --root\t\t\t\t    \\n\n"
    "\n"
    "pointerHysteresis:\t10\n";

// A file written by hand: a name in quotes, a disabled GL entry, the first
// entry on the key line, no "\n" after the last one, the selection on the
// user's second hack.
const std::string kHandWritten =
    "timeout:\t0:05:00\n"
    "mode:\t\tone\n"
    "selected:\t1\n"
    "textLiteral:\t\"quoted \\\\ text\"\n"
    "programs:  \"My Maze\" maze -root  \\n\\\n"
    "   - GL:  gears -root  \\n\\\n"
    "  xeyes -root\n"
    "\n"
    "lock:\tTrue\n";

const std::string kCrLf =
    "# written on another system\r\n"
    "mode:\t\tone\r\n"
    "selected:\t1\r\n"
    "programs:\t\\\r\n"
    "\t\tmaze --root\t\\n\\\r\n"
    "\t\txeyes --root\t\\n\r\n"
    "lock:\tTrue\r\n";

const std::vector<RoundTrip>& RoundTrips() {
  static const std::vector<RoundTrip> cases = {
      {"XScreenSaver's own layout", kXssLayout, {"maze --root", "- GL: \t\t\t\tsuperquadrics --root", "xeyes --root"}},
      {"written by hand", kHandWritten, {"\"My Maze\" maze -root", "- GL:  gears -root", "xeyes -root"}},
      {"comments that name it",
       "# kestrano-vexa --root \\n\\\n"
       "! kestrano-vexa was tried once\n"
       "mode:\t\tone\n"
       "programs:\t\\\n"
       "\t\tmaze --root\t\\n\\\n"
       "\t\txeyes --root\t\\n\n"
       "# \"Kestrano Vexa\" kestrano-vexa --root\n",
       {"maze --root", "xeyes --root"}},
      // XScreenSaver reads no list whose lines end in CR LF: the list gets
      // plain line ends, every other line keeps its own.
      {"CR LF line ends", kCrLf, {"maze --root", "xeyes --root"}, kEntry,
       "# written on another system\r\n"
       "mode:\t\tone\r\n"
       "selected:\t1\r\n"
       "programs:\t\\\n"
       "\t\tmaze --root\t\\n\\\n"
       "\t\txeyes --root\t\\n\n"
       "lock:\tTrue\r\n"},
      {"no mode and no selection", "programs:\t\\\n\t\tmaze --root\t\\n\n", {"maze --root"}},
      {"an empty list", "mode:\t\tblank\nprograms:\n", {}},
      // An entry of ours already there, off and with the user's options,
      // keeps them; an entry named like it but running something else
      // is the user's. A file that had the entry already gets no copy:
      // remove gives XScreenSaver's default mode, and the selection add
      // wrote stays on the first entry.
      {"its entry with options, and a look-alike",
       "mode:\t\trandom\n"
       "programs:\t\\\n"
       "  \"kestrano-vexa lookalike\" xeyes --root \\n\\\n"
       "- \"Kestrano Vexa\" /usr/libexec/xscreensaver/kestrano-vexa --root --speed-train-move 6 \\n\\\n"
       "  maze --root \\n\n",
       {"\"kestrano-vexa lookalike\" xeyes --root", "maze --root"},
       "\"Kestrano Vexa\" /usr/libexec/xscreensaver/kestrano-vexa --root --speed-train-move 6",
       "mode:\t\trandom\n"
       "programs:\t\\\n"
       "  \"kestrano-vexa lookalike\" xeyes --root \\n\\\n"
       "  maze --root \\n\n"
       "selected:\t0\n",
       false},
      // The earlier helper's entry, without a name: it gets one. There is
      // no copy of the file before it, so remove gives XScreenSaver's
      // default mode.
      {"the earlier entry without a name",
       "mode:\t\tone\nselected:\t0\nprograms:\t\\\n\t\t\t\tkestrano-vexa --root\t\t\t\t    \\n\\\n\t\t\t\tmaze --root\t\\n\n",
       {"maze --root"}, kEntry, "mode:\t\trandom\nselected:\t0\nprograms:\t\\\n\t\t\t\tmaze --root\t\\n\n", false},
      {"a long list", LongList(4000), {}},
  };
  return cases;
}

TEST(XScreenSaverFile, AddAddRemoveOnTheFilesUsersHave) {
  for (const RoundTrip& c : RoundTrips()) {
    SCOPED_TRACE(c.name);
    Home home("round-trip");
    WriteText(home / kFile, c.before);
    chmod((home / kFile).c_str(), 0640);

    const Home::Result add = home.Run("add");
    ASSERT_EQ(add.code, 0) << add.output;
    const std::string added = ReadText(home / kFile);
    std::vector<std::string> entries = Entries(added);
    ASSERT_FALSE(entries.empty()) << added;
    EXPECT_EQ(entries.front(), c.oursAfterAdd) << added;
    if (c.before.find("last --root") == std::string::npos) {
      EXPECT_EQ(std::vector<std::string>(entries.begin() + 1, entries.end()), c.othersAfterAdd) << added;
    } else {
      EXPECT_EQ(entries.size(), 4001u);
      EXPECT_EQ(entries.back(), "last --root");
    }
    EXPECT_EQ(Value(added, "mode"), "one") << added;
    EXPECT_EQ(Value(added, "selected"), "0") << added;
    EXPECT_EQ(ModeOf(home / kFile), "640");
    if (c.copied) {
      EXPECT_EQ(ReadText(home / kCopy), c.before) << "the copy is the file as it was";
      EXPECT_EQ(ModeOf(home / kCopy), "640");
    } else {
      EXPECT_FALSE(fs::exists(home / kCopy)) << "a copy of a file that had the entry already";
    }

    const Home::Result again = home.Run("add");
    EXPECT_EQ(again.code, 0) << again.output;
    EXPECT_EQ(ReadText(home / kFile), added) << "twice is once";
    if (c.copied) {
      EXPECT_EQ(ReadText(home / kCopy), c.before) << "the copy still describes the file before the first add";
    }

    const Home::Result remove = home.Run("remove");
    ASSERT_EQ(remove.code, 0) << remove.output;
    EXPECT_EQ(ReadText(home / kFile), c.afterRemove.empty() ? c.before : c.afterRemove);
    EXPECT_EQ(ModeOf(home / kFile), "640");
    const auto files = home.Snapshot();
    EXPECT_EQ(files.size(), c.copied ? 2u : 1u) << "a file left behind in the home";
  }
}

// A file without a list: XScreenSaver shows its defaults, so the list
// written is the defaults with the entry first; remove takes it out and
// gives the mode and selection back.
TEST(XScreenSaverFile, AFileWithoutAListGetsTheDefaults) {
  if (access("/etc/X11/app-defaults/XScreenSaver", R_OK) != 0) GTEST_SKIP() << "XScreenSaver is not installed";
  Home home("no-list");
  WriteText(home / kFile, "mode:\t\tone\nselected:\t2\n");
  ASSERT_EQ(home.Run("add").code, 0);
  const std::vector<std::string> entries = Entries(ReadText(home / kFile));
  ASSERT_GT(entries.size(), 100u);
  EXPECT_EQ(entries[0], kEntry);
  EXPECT_EQ(entries[1], "maze --root");
  ASSERT_EQ(home.Run("remove").code, 0);
  const std::string removed = ReadText(home / kFile);
  EXPECT_EQ(Value(removed, "mode"), "one");
  EXPECT_EQ(Value(removed, "selected"), "2");
  EXPECT_EQ(Entries(removed).size(), entries.size() - 1);
  EXPECT_EQ(Entries(removed)[0], "maze --root");
}

// --- odd files and homes ----------------------------------------------------

struct Step {
  const char* action;
  int code;
  const char* says;
  std::function<void(const Home&)> first = nullptr;  // what the user does before it
};

struct OddCase {
  const char* name;
  std::function<void(const Home&)> setUp;
  std::vector<Step> steps;
  // After the steps; nullptr: nothing in the home changed.
  std::function<void(const Home&)> check;
};

const std::string kWithEntry =
    "mode:\t\tone\nselected:\t0\nprograms:\t\\\n\t\t\t\t\"Kestrano Vexa\" kestrano-vexa --root\t\\n\\\n\t\tmaze --root\t\\n\n";

TEST(XScreenSaverFile, OddFilesGetAClearWordAndNoDamage) {
  if (access("/etc/X11/app-defaults/XScreenSaver", R_OK) != 0) GTEST_SKIP() << "XScreenSaver is not installed";
  const std::vector<OddCase> cases = {
      {"a link into a folder that does not exist",
       [](const Home& h) { fs::create_symlink("/nonexistent/dotfiles/xscreensaver", h / kFile); },
       {{"add", 1, "in a folder that does not exist; nothing changed"},
        {"remove", 0, "there is no entry to take out"}}},
      {"a folder in its place", [](const Home& h) { fs::create_directory(h / kFile); },
       {{"add", 1, "is a folder"}, {"remove", 1, "is a folder"}}},
      {"a home that takes no file", [](const Home& h) { chmod(h.Path().c_str(), 0555); },
       {{"remove", 0, "nothing to do"}, {"add", 1, "cannot write in"}}},
      {"a home that takes no file, with the entry in it",
       [](const Home& h) {
         WriteText(h / kFile, kWithEntry);
         chmod(h.Path().c_str(), 0555);
       },
       {{"remove", 1, "cannot write in"}}},
      {"a file it may not read",
       [](const Home& h) {
         WriteText(h / kFile, kXssLayout);
         chmod((h / kFile).c_str(), 0200);
       },
       {{"add", 1, "cannot read"}, {"remove", 1, "cannot read"}}},
      // The user's read-only file stays read-only, and so does its copy;
      // neither locks the helper out next time.
      {"a read-only file",
       [](const Home& h) {
         WriteText(h / kFile, kXssLayout);
         chmod((h / kFile).c_str(), 0444);
       },
       {{"add", 0, "the file as it was is in"}, {"add", 0, "before the first add"}, {"remove", 0, "(mode: random)"},
        {"add", 0, "the file as it was is in"}},
       [](const Home& h) {
         EXPECT_EQ(ModeOf(h / kFile), "444");
         EXPECT_EQ(ModeOf(h / kCopy), "444");
         EXPECT_EQ(ReadText(h / kCopy), kXssLayout);
         EXPECT_EQ(Entries(ReadText(h / kFile)).front(), kEntry);
       }},
      // A dotfile manager's link: the link stays, its file is edited.
      {"a link to the file elsewhere",
       [](const Home& h) {
         fs::create_directory(h / "dotfiles");
         WriteText(h / "dotfiles" / "xscreensaver", kXssLayout);
         fs::create_symlink("dotfiles/xscreensaver", h / kFile);
       },
       {{"add", 0, "is now the one screen saver"}, {"remove", 0, "is out of"}},
       [](const Home& h) {
         EXPECT_TRUE(fs::is_symlink(h / kFile));
         EXPECT_EQ(ReadText(h / "dotfiles" / "xscreensaver"), kXssLayout);
         EXPECT_EQ(ReadText(h / kCopy), kXssLayout);
       }},
      // Without a file, a second add must not take the edited file for
      // the user's: remove gives XScreenSaver's default mode, and the
      // copy that only said "there was none" goes with the entry.
      {"add twice without a file", nullptr,
       {{"add", 0, "there was no"}, {"add", 0, "there was no"}, {"remove", 0, "(mode: random)"}},
       [](const Home& h) {
         const std::string text = ReadText(h / kFile);
         EXPECT_EQ(Value(text, "mode"), "random");
         EXPECT_EQ(Value(text, "selected"), "(none)");
         EXPECT_FALSE(fs::exists(h / kCopy));
       }},
      // The user deleted the file after an earlier add and remove: the old
      // copy no longer describes it.
      {"a stale copy",
       [](const Home& h) { WriteText(h / kCopy, "mode:\t\tone\nselected:\t5\nprograms:\t\\\n\t\tmaze --root\t\\n\n"); },
       {{"add", 0, "there was no"}, {"remove", 0, "(mode: random)"}},
       [](const Home& h) {
         EXPECT_EQ(Value(ReadText(h / kFile), "mode"), "random");
         EXPECT_FALSE(fs::exists(h / kCopy));
       }},
      // The user chose another hack after add: remove keeps that choice,
      // on the same hack now that the list is one shorter.
      {"another hack chosen since",
       [](const Home& h) { WriteText(h / kFile, kXssLayout); },
       {{"add", 0, ""},
        {"remove", 0, "(mode: one)",
         [](const Home& h) {
           std::string text = ReadText(h / kFile);
           text.replace(text.find("selected:\t0"), 11, "selected:\t3");
           WriteText(h / kFile, text);
         }}},
       [](const Home& h) {
         const std::string text = ReadText(h / kFile);
         EXPECT_EQ(Value(text, "selected"), "2");
         EXPECT_EQ(Value(text, "mode"), "one");
         EXPECT_EQ(Entries(text)[2], "xeyes --root");
       }},
  };
  for (const OddCase& c : cases) {
    SCOPED_TRACE(c.name);
    Home home("odd");
    if (c.setUp) c.setUp(home);
    const auto before = home.Snapshot();
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.action);
      if (step.first) step.first(home);
      const Home::Result r = home.Run(step.action);
      EXPECT_EQ(r.code, step.code) << r.output;
      EXPECT_NE(r.output.find(step.says), std::string::npos) << r.output;
      EXPECT_EQ(r.output.find("kestrano-vexa-xscreensaver: "), 0u) << "every word is the helper's own:\n" << r.output;
    }
    if (c.check)
      c.check(home);
    else
      EXPECT_EQ(home.Snapshot(), before);
    for (const auto& [name, what] : home.Snapshot())
      EXPECT_TRUE(name == kFile || name == kCopy || name == "dotfiles") << name << " is left behind";
  }
}

// Ended by a signal while it writes (HUP: the terminal closed; INT: ^C;
// TERM: kill), under dash, which runs no EXIT trap then: the file as it
// was, and nothing of the helper's left in the home.
TEST(XScreenSaverFile, ASignalLeavesTheFileAsItWasAndNothingBehind) {
  const std::string before = LongList(100000);
  for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    Home home("signal");
    WriteText(home / kFile, before);
    home.GiveAway();
    Child helper(Home::Command("add", /*ownGroup=*/true), {{"HOME", home.Path().string()}});
    // The new file is started once the copy is done; the list takes
    // seconds to write.
    ASSERT_TRUE(WaitUntil(milliseconds(30000), [&] {
      for (const auto& entry : fs::directory_iterator(home.Path()))
        if (entry.path().filename().string().rfind(".xscreensaver.kestrano-vexa.", 0) == 0) return true;
      return false;
    })) << helper.Output();
    kill(-helper.Pid(), signal);
    ASSERT_TRUE(helper.Wait(milliseconds(30000)));
    EXPECT_FALSE(helper.ExitedNormally()) << "it finished before the signal:\n" << helper.Output();
    EXPECT_EQ(helper.ExitCode(), -signal);
    const auto files = home.Snapshot();
    EXPECT_EQ(files.size(), 1u) << "left behind: " << (files.size() > 1 ? std::next(files.begin())->first : "");
    EXPECT_EQ(ReadText(home / kFile), before);
  }
}

TEST(XScreenSaverFile, Usage) {
  Home home("usage");
  for (const char* action : {"sideways", "--remove"}) {
    const Home::Result r = home.Run(action);
    EXPECT_EQ(r.code, 2) << action;
    EXPECT_NE(r.output.find("usage: kestrano-vexa-xscreensaver add|remove"), std::string::npos) << r.output;
  }
  EXPECT_EQ(home.Run("--help").code, 0);
  EXPECT_TRUE(fs::is_empty(home.Path()));
}

}  // namespace
}  // namespace kvtest
