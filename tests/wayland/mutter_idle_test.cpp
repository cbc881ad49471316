// On GNOME's compositor (mutter, headless): no layer-shell, so the show is
// a fullscreen window on each output, and kestrano-vexa-idle starts it when
// GNOME's idle monitor fires its watch. Also the idle program's options and
// the autostart entry it writes.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "linux/idle/IdleOptions.h"
#include "tests/wayland/WaylandRig.h"

namespace {

using namespace kvtest;
using std::chrono::seconds;

TEST(MutterIdle, TheWatchStartsAFullscreenShow) {
  if (std::system("command -v mutter >/dev/null 2>&1 && command -v dbus-daemon >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "mutter or dbus-daemon is not installed (scripts/install-deps.sh)";
  Account account;
  Mutter mutter(account, "1280x720");
  const std::string show = account.Install(KV_HACK_PATH), idle = account.Install(KV_IDLE_PATH);
  constexpr long kIdleMillis = 5000;
  const long idleBefore = mutter.IdleMillis();
  ASSERT_GE(idleBefore, 0);
  const auto start = Clock::now();
  Process waiting(account, {idle, "--seconds", std::to_string(kIdleMillis / 1000), "--program", show, "--", "--fps"},
                  mutter.ClientEnv());
  const bool fullscreen = WaitUntil(
      [&] { return waiting.Output().find("fullscreen, 1280x720") != std::string::npos || !waiting.Running(); },
      seconds(30));
  const long waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
  const std::string output = waiting.Output();
  EXPECT_TRUE(fullscreen) << output;
  // Not before the session had been idle about that long (no input reaches
  // a headless mutter; its watches fired up to 0.6 s early in our runs, and
  // the idle time grew a little between asking and starting).
  EXPECT_GE(idleBefore + waited, kIdleMillis * 3 / 4) << "idle " << idleBefore << " ms before, show after " << waited << " ms";
  EXPECT_NE(output.find("no layer-shell: a fullscreen window on each output"), std::string::npos) << output;
  EXPECT_NE(output.find("window on Meta-0: fullscreen, 1280x720"), std::string::npos) << output;
  EXPECT_TRUE(waiting.Running()) << output;
}

TEST(IdleOptions, TakesTimesInRangeAndRefusesTheRest) {
  struct Case {
    std::vector<const char*> args;
    bool valid;
    uint64_t millis;
  };
  const std::vector<Case> cases = {
      {{}, true, 600000},
      {{"--minutes", "1"}, true, 60000},
      {{"--minutes", "600"}, true, 36000000},
      {{"--seconds", "2"}, true, 2000},
      {{"--minutes", "0"}, false, 0},
      {{"--minutes", "601"}, false, 0},
      {{"--minutes", "-5"}, false, 0},
      {{"--minutes", "5x"}, false, 0},
      {{"--seconds", "36001"}, false, 0},
      {{"--minutes"}, false, 0},
      {{"--program", ""}, false, 0},
      {{"--install-autostart", "--remove-autostart"}, false, 0},
      {{"--fast"}, false, 0},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv{"kestrano-vexa-idle"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    std::string name;
    for (const char* a : c.args) name += std::string(a) + " ";
    if (!c.valid) {
      EXPECT_THROW(kv::ParseIdleOptions(static_cast<int>(argv.size()), argv.data()), kv::IdleOptionError) << name;
      continue;
    }
    EXPECT_EQ(kv::ParseIdleOptions(static_cast<int>(argv.size()), argv.data()).idleMillis, c.millis) << name;
  }
}

TEST(IdleOptions, AutostartEntryRunsTheSameChoiceAndQuotesNothingItCannot) {
  const char* argv[] = {"kestrano-vexa-idle", "--minutes", "7", "--", "--speed-train-move", "6"};
  const kv::IdleOptions options = kv::ParseIdleOptions(6, argv);
  const std::string entry = kv::AutostartEntry("/usr/bin/kestrano-vexa-idle", options);
  EXPECT_NE(entry.find("\nExec=/usr/bin/kestrano-vexa-idle --minutes 7 -- --speed-train-move 6\n"), std::string::npos)
      << entry;
  EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
  EXPECT_NE(entry.find("\nOnlyShowIn=GNOME;\n"), std::string::npos) << entry;
  // A path or word that would need quoting (or could run a command) is refused, never written.
  for (const char* bad : {"/home/a b/kestrano-vexa-idle", "/tmp/x;rm", "/tmp/$HOME", "/tmp/%f", "/tmp/\"q\""})
    EXPECT_THROW(kv::AutostartEntry(bad, options), kv::IdleOptionError) << bad;
  const char* secondsArgv[] = {"kestrano-vexa-idle", "--seconds", "90"};
  EXPECT_NE(kv::AutostartEntry("/usr/bin/kestrano-vexa-idle", kv::ParseIdleOptions(3, secondsArgv))
                .find("Exec=/usr/bin/kestrano-vexa-idle --seconds 90\n"),
            std::string::npos);
}

}  // namespace

namespace {

// --install-autostart writes the entry into the user's autostart folder
// (making the folders it needs), --remove-autostart takes it away again.
TEST(IdleAutostart, InstallsAndRemovesTheUsersEntry) {
  kvtest::Account account;  // a folder of its own for HOME
  const std::string idle = account.Install(KV_IDLE_PATH);
  const kvtest::Env env{{"PATH", "/usr/bin:/bin"}, {"HOME", account.Folder()}};
  const std::string entry = account.Folder() + "/.config/autostart/kestrano-vexa-idle.desktop";
  {
    kvtest::Process install(account, {idle, "--minutes", "7", "--install-autostart", "--", "--show-logo", "1"}, env);
    ASSERT_TRUE(install.Wait(std::chrono::seconds(10)));
    ASSERT_EQ(install.ExitCode(), 0) << install.Output();
  }
  std::ifstream in(entry);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\nExec=" + idle + " --minutes 7 -- --show-logo 1\n"), std::string::npos) << text.str();
  {
    kvtest::Process remove(account, {idle, "--remove-autostart"}, env);
    ASSERT_TRUE(remove.Wait(std::chrono::seconds(10)));
    EXPECT_EQ(remove.ExitCode(), 0) << remove.Output();
  }
  EXPECT_FALSE(std::ifstream(entry).good()) << "the entry is still there";
}

}  // namespace
