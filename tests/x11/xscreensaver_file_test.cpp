// kestrano-vexa-xscreensaver on a user's own ~/.xscreensaver: the entry goes
// in and out again, and nothing else of the user's is lost on the way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/x11/XTestRig.h"

namespace kvtest {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

std::string ReadText(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

int RunScript(const fs::path& home, const std::string& action, std::string* output = nullptr) {
  Child c({KV_XSS_SCRIPT, action}, {{"HOME", home.string()}});
  if (!c.Wait(milliseconds(20000)) || !c.ExitedNormally()) return -1;
  if (output) *output = c.Output();
  return c.ExitCode();
}

// A file as a user may have it: their own list with a name in quotes, a
// disabled entry and no "\n" after the last one, other settings around it,
// and the selection on their second hack.
const char kUserFile[] =
    "timeout:\t0:05:00\n"
    "mode:\t\tone\n"
    "selected:\t1\n"
    "textLiteral:\t\"quoted \\\\ text\"\n"
    "programs:  \"My Maze\" maze -root  \\n\\\n"
    "   - GL:  gears -root  \\n\\\n"
    "  xeyes -root\n"
    "\n"
    "lock:\tTrue\n";

TEST(XScreenSaverFile, AddAndRemoveKeepEverythingElse) {
  const fs::path home = fs::path(testing::TempDir()) / "kv_xss_home";
  fs::remove_all(home);
  fs::create_directories(home);
  const fs::path file = home / ".xscreensaver";
  std::ofstream(file) << kUserFile;
  chmod(file.c_str(), 0640);

  ASSERT_EQ(RunScript(home, "add"), 0);
  const std::string added = ReadText(file);
  EXPECT_EQ(ReadText(home / ".xscreensaver.before-kestrano-vexa"), kUserFile);
  for (const char* kept : {"timeout:\t0:05:00\n", "textLiteral:\t\"quoted \\\\ text\"\n", "\"My Maze\" maze -root",
                           "- GL:  gears -root", "xeyes -root", "\nlock:\tTrue\n"})
    EXPECT_NE(added.find(kept), std::string::npos) << kept << " is lost:\n" << added;
  EXPECT_NE(added.find("\nmode:\t\tone\n"), std::string::npos) << added;
  EXPECT_NE(added.find("\nselected:\t0\n"), std::string::npos) << added;
  EXPECT_NE(added.find("programs:\t\t\t\t\t\t\t\t      \\\n\t\t\t\tkestrano-vexa --root\t\t\t\t    \\n\\\n"), std::string::npos)
      << added;
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0640));

  // Twice is once.
  ASSERT_EQ(RunScript(home, "add"), 0);
  EXPECT_EQ(ReadText(file), added);

  ASSERT_EQ(RunScript(home, "remove"), 0);
  const std::string removed = ReadText(file);
  EXPECT_EQ(removed.find("kestrano-vexa"), std::string::npos) << removed;
  // The selection the user had, on the same hack.
  EXPECT_NE(removed.find("\nmode:\t\tone\n"), std::string::npos) << removed;
  EXPECT_NE(removed.find("\nselected:\t1\n"), std::string::npos) << removed;
  for (const char* kept : {"timeout:\t0:05:00\n", "\"My Maze\" maze -root", "- GL:  gears -root", "xeyes -root",
                           "\nlock:\tTrue\n"})
    EXPECT_NE(removed.find(kept), std::string::npos) << kept << " is lost:\n" << removed;

  // Removing what is not there changes nothing.
  std::string said;
  ASSERT_EQ(RunScript(home, "remove", &said), 0);
  EXPECT_EQ(ReadText(file), removed);
  EXPECT_EQ(RunScript(home, "sideways"), 2);
  fs::remove_all(home);
}

}  // namespace
}  // namespace kvtest
