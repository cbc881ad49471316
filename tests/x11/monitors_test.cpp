// kestrano-vexa on two monitors side by side (1024x768 and 1280x1024 to its
// right), on Xorg's dummy driver with Xinerama: Xvfb cannot place screens
// side by side. Xorg needs root here; the test is skipped otherwise.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "tests/x11/XTestRig.h"

namespace kvtest {
namespace {

using std::chrono::milliseconds;
namespace fs = std::filesystem;

TEST(Monitors, EachModeCoversEveryMonitorWithAShowOrBlack) {
  if (geteuid() != 0) GTEST_SKIP() << "Xorg needs root here";
  if (access("/usr/lib/xorg/modules/drivers/dummy_drv.so", R_OK) != 0) GTEST_SKIP() << "no dummy video driver";
  char logDir[] = "/tmp/kv-xorg-XXXXXX";
  ASSERT_TRUE(mkdtemp(logDir));
  struct RemoveDir {
    std::string path;
    ~RemoveDir() { fs::remove_all(path); }
  } removeLog{logDir};
  XServer server({"Xorg", "-config", KV_TEST_DIR "/two-monitors.xorg.conf", "-noreset", "-nolisten", "tcp",
                  "-logfile", std::string(logDir) + "/Xorg.log"});
  Display* x = server.Connection();
  const Window root = DefaultRootWindow(x);
  constexpr uint32_t kDesktop = 0x2a5caa;  // what shows where nothing covers the desktop
  const auto left = [](const Picture& p) { return Crop(p, 0, 0, 1024, 768); };
  const auto right = [](const Picture& p) { return Crop(p, 1024, 0, 1280, 1024); };
  const auto allBlack = [](const Picture& p) {
    return std::all_of(p.pixels.begin(), p.pixels.end(), [](uint32_t c) { return c == 0; });
  };

  struct Case {
    const char* mode;
    std::function<bool(const Picture&)> shows;  // what the screen must come to show
  } const cases[] = {
      {"0", [&](const Picture& p) { return TrackRow(left(p)) >= 0 && TrackRow(right(p)) >= 0; }},
      {"1",
       [&](const Picture& p) {
         const int row = TrackRow(left(p));
         return row >= 0 && row == TrackRow(right(p));
       }},
      {"2", [&](const Picture& p) { return TrackRow(left(p)) >= 0 && allBlack(right(p)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("monitor mode ") + c.mode);
    XSetWindowBackground(x, root, kDesktop);
    XClearWindow(x, root);
    XSync(x, False);
    Child hack({HackPath(), "--root", "--pause-darkness", "0", "--speed-train-move", "6", "--monitors", c.mode},
               {{"DISPLAY", server.Name()}, {"XSCREENSAVER_WINDOW", ""}});
    Picture screen;
    EXPECT_TRUE(WaitUntil(milliseconds(15000), [&] { return c.shows(screen = ReadWindow(x, root)); }))
        << hack.Output();
    for (const Picture& monitor : {left(screen), right(screen)})
      EXPECT_EQ(std::count(monitor.pixels.begin(), monitor.pixels.end(), kDesktop), 0) << "desktop still visible";
    kill(hack.Pid(), SIGTERM);
    EXPECT_TRUE(hack.Wait(milliseconds(2000)));
    EXPECT_EQ(hack.ExitCode(), 0) << hack.Output();
  }
}

}  // namespace
}  // namespace kvtest
