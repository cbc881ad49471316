// kestrano-vexa with WAYLAND_DISPLAY naming a compositor that is not there
// and an X display beside it: chosen by the variable alone it says so and
// shows on X11; asked for with --wayland it fails.
// GoogleTest first: Xlib's macros (None, Bool) clash with its names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
// clang-format on
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "tests/x11/XTestRig.h"

namespace kvtest {
namespace {

using std::chrono::milliseconds;

// The program's own window, once it is there (None until then).
Window OwnWindow(Display* display) {
  Window found = None, root = None, parent = None, *children = nullptr;
  unsigned count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  for (unsigned i = 0; i < count && found == None; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (std::string(name) == "Kestrano Vexa") found = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  return found;
}

TEST(WaylandFallback, ToX11OnlyWhenWaylandWasNotAskedFor) {
  XServer server(800, 500);
  // A runtime folder of its own, without a compositor's socket in it.
  char runtime[] = "/tmp/kv-no-compositor-XXXXXX";
  ASSERT_NE(mkdtemp(runtime), nullptr);
  const struct Removed {
    const char* folder;
    ~Removed() { rmdir(folder); }
  } removed{runtime};
  const std::map<std::string, std::string> env = {{"DISPLAY", server.Name()},
                                                  {"XDG_RUNTIME_DIR", runtime},
                                                  {"WAYLAND_DISPLAY", "wayland-kv-none"},
                                                  {"XSCREENSAVER_WINDOW", ""}};
  const std::string unreachable = "kestrano-vexa: cannot reach the Wayland compositor 'wayland-kv-none'";
  {
    SCOPED_TRACE("chosen by WAYLAND_DISPLAY");
    Child hack({HackPath(), "--pause-darkness", "0", "--speed-train-move", "6"}, env);
    Window own = None;
    ASSERT_TRUE(WaitUntil(milliseconds(5000), [&] { return (own = OwnWindow(server.Connection())) != None; }))
        << hack.Output();
    int row = -1;
    EXPECT_TRUE(WaitUntil(milliseconds(10000), [&] { return (row = TrackRow(ReadWindow(server.Connection(), own))) >= 0; }))
        << "no track in the X11 window; output: " << hack.Output();
    const std::string output = hack.Output();
    EXPECT_EQ(output.find(unreachable), 0u) << output;
    EXPECT_NE(output.find("; showing on the X display '" + server.Name() + "' instead\n"), std::string::npos) << output;
    // The X11 program's own ending: a stop signal ends it with 0.
    kill(hack.Pid(), SIGTERM);
    ASSERT_TRUE(hack.Wait(milliseconds(2000)));
    EXPECT_EQ(hack.ExitCode(), 0) << hack.Output();
  }
  {
    SCOPED_TRACE("--wayland");
    Child hack({HackPath(), "--wayland"}, env);
    ASSERT_TRUE(hack.Wait(milliseconds(5000))) << "still running without a compositor";
    EXPECT_EQ(hack.ExitCode(), 1);
    EXPECT_EQ(hack.Output().find(unreachable), 0u) << hack.Output();
    EXPECT_EQ(hack.Output().find("showing on the X display"), std::string::npos) << hack.Output();
    EXPECT_EQ(OwnWindow(server.Connection()), static_cast<Window>(None));
  }
}

}  // namespace
}  // namespace kvtest
