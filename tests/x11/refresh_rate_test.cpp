// Frames at the monitor's refresh rate: from the timing of the current mode
// as XRandR tells it, 60 Hz where it tells none (Xvfb). A 30 Hz monitor needs
// Xorg's dummy driver, which needs root here; that case is skipped otherwise.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
// clang-format on
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>

#include "linux/RefreshRate.h"
#include "tests/x11/XTestRig.h"

namespace kvtest {
namespace {

using std::chrono::milliseconds;

TEST(RefreshRate, FromAModesTiming) {
  struct Case {
    const char* what;
    unsigned long dotClock;
    unsigned int hTotal, vTotal;
    unsigned long flags;
    std::optional<kv::RefreshRate> rate;  // exact
  } const cases[] = {
      {"1920x1080 at 60 Hz", 148500000, 2200, 1125, 0, kv::RefreshRate{60, 1}},
      {"1024x768 at 75.03 Hz", 78750000, 1312, 800, 0, kv::RefreshRate{196875, 2624}},
      {"1080i: a field per refresh", 74250000, 2200, 1125, RR_Interlace, kv::RefreshRate{60, 1}},
      {"double scan: each line twice, 29.97 Hz", 25175000, 800, 525, RR_DoubleScan, kv::RefreshRate{5035, 168}},
      {"no timing (Xvfb)", 0, 0, 0, 0, std::nullopt},
      {"no totals", 148500000, 0, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XRRModeInfo mode{};
    mode.dotClock = c.dotClock;
    mode.hTotal = c.hTotal;
    mode.vTotal = c.vTotal;
    mode.modeFlags = c.flags;
    EXPECT_EQ(kv::ModeRefreshRate(mode), c.rate);
  }
}

// The frames per second of each --fps line.
std::vector<double> FpsFigures(const std::string& output) {
  std::vector<double> figures;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("FPS:", 0) == 0) figures.push_back(std::strtod(line.c_str() + 4, nullptr));
  return figures;
}

TEST(RefreshRate, FramesFollowTheMonitor) {
  // Xorg keeps a log and renames an older one aside: a folder of our own.
  char logDir[] = "/tmp/kv-xorg-XXXXXX";
  ASSERT_TRUE(mkdtemp(logDir));
  struct RemoveDir {
    std::string path;
    ~RemoveDir() { std::filesystem::remove_all(path); }
  } removeLog{logDir};
  struct Case {
    const char* what;
    std::function<std::unique_ptr<XServer>()> start;  // nullptr: cannot here
    const char* told;  // what --fps says of the rate
    double hz;
  } const cases[] = {
      {"Xvfb", [] { return std::make_unique<XServer>(640, 480); }, "frames at 60 Hz: the X server tells no refresh rate",
       60},
      {"a 30 Hz monitor",
       [&]() -> std::unique_ptr<XServer> {
         if (geteuid() != 0 || access("/usr/lib/xorg/modules/drivers/dummy_drv.so", R_OK) != 0) return nullptr;
         return std::make_unique<XServer>(std::vector<std::string>{
             "Xorg", "-config", KV_TEST_DIR "/thirty-hertz.xorg.conf", "-noreset", "-nolisten", "tcp", "-logfile",
             std::string(logDir) + "/Xorg.log"});
       },
       "frames at 30.00 Hz, the monitor's refresh rate", 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::unique_ptr<XServer> server = c.start();
    if (!server) {
      std::printf("skipped: %s (Xorg's dummy driver and root wanted)\n", c.what);
      continue;
    }
    // The fastest steps and no pause: something changes in every frame.
    Child hack({HackPath(), "--root", "--fps", "--pause-darkness", "0", "--speed-train-move", "6"},
               {{"DISPLAY", server->Name()}, {"XSCREENSAVER_WINDOW", ""}});
    EXPECT_TRUE(WaitUntil(milliseconds(8000), [&] { return FpsFigures(hack.Output()).size() >= 3; }))
        << hack.Output();
    kill(hack.Pid(), SIGTERM);
    EXPECT_TRUE(hack.Wait(milliseconds(2000)));
    const std::string output = hack.Output();
    EXPECT_NE(output.find(c.told), std::string::npos) << output;
    const std::vector<double> fps = FpsFigures(output);
    ASSERT_FALSE(fps.empty()) << output;
    // Never more frames than the monitor shows; and frames do flow (how
    // close to the rate they come is the benchmark's business).
    EXPECT_LE(*std::max_element(fps.begin(), fps.end()), c.hz * 1.05) << output;
    EXPECT_GE(*std::max_element(fps.begin(), fps.end()), c.hz / 3) << output;
  }
}

}  // namespace
}  // namespace kvtest
