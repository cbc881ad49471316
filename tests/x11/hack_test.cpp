// kestrano-vexa on a private Xvfb: where it draws, how it follows its
// window, and how it ends.
// GoogleTest first: Xlib's macros (None, Bool) clash with its names.
#include <gtest/gtest.h>
// clang-format off
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
// clang-format on
#include <signal.h>

#include <algorithm>

#include "tests/x11/XTestRig.h"

namespace kvtest {
namespace {

using std::chrono::milliseconds;

// Short pauses and the fastest steps: tracks within a second, a train soon after.
const std::vector<std::string> kFastShow = {"--pause-darkness", "0", "--speed-train-move", "6"};

std::vector<std::string> HackArgs(std::vector<std::string> extra) {
  std::vector<std::string> argv = {HackPath()};
  argv.insert(argv.end(), kFastShow.begin(), kFastShow.end());
  argv.insert(argv.end(), extra.begin(), extra.end());
  return argv;
}

std::string Hex(Window w) {
  char text[32];
  std::snprintf(text, sizeof(text), "0x%lx", w);
  return text;
}

class HackTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 640, kHeight = 400;

  HackTest(int screenWidth = kWidth + 160, int screenHeight = kHeight + 100) : server_(screenWidth, screenHeight) {}

  Display* X() { return server_.Connection(); }

  // A mapped black window of the given size at the top left.
  Window MakeWindow(int width = kWidth, int height = kHeight) {
    const int screen = DefaultScreen(X());
    Window w = XCreateSimpleWindow(X(), RootWindow(X(), screen), 0, 0, width, height, 0, BlackPixel(X(), screen),
                                   BlackPixel(X(), screen));
    XMapWindow(X(), w);
    XSync(X(), False);
    return w;
  }

  std::map<std::string, std::string> Env(std::map<std::string, std::string> more = {}) {
    more["DISPLAY"] = server_.Name();
    if (!more.count("XSCREENSAVER_WINDOW")) more["XSCREENSAVER_WINDOW"] = "";  // not inherited
    return more;
  }

  // The row of the track line once one shows in `w`, -1 after `timeout`.
  int AwaitTrack(Window w, milliseconds timeout = milliseconds(10000)) {
    int row = -1;
    WaitUntil(timeout, [&] { return (row = TrackRow(ReadWindow(X(), w))) >= 0; });
    return row;
  }

  bool AwaitTrain(Window w, int row, milliseconds timeout = milliseconds(10000)) {
    return WaitUntil(timeout, [&] { return TrainAbove(ReadWindow(X(), w), row); });
  }

  XServer server_;
};

struct WindowCase {
  const char* what;
  std::vector<std::string> args;  // "%W" becomes the window id
  std::map<std::string, std::string> env;
};

TEST_F(HackTest, DrawsTracksAndThenATrainWhereItIsTold) {
  const WindowCase cases[] = {
      {"--window-id decimal", {"--window-id", "%D"}, {}},
      {"-window-id hex", {"-window-id", "%W"}, {}},
      {"XSCREENSAVER_WINDOW", {}, {{"XSCREENSAVER_WINDOW", "%W"}}},
      {"XSCREENSAVER_WINDOW with -root", {"-root"}, {{"XSCREENSAVER_WINDOW", "%W"}}},
      {"without shared memory", {"--window-id", "%W"}, {{"KV_NO_SHM", "1"}}},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.what);
    const Window w = MakeWindow();
    const auto fill = [&](std::string s) {
      if (s == "%W") return Hex(w);
      if (s == "%D") return std::to_string(w);
      return s;
    };
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(fill(a));
    std::map<std::string, std::string> env;
    for (const auto& [k, v] : c.env) env[k] = fill(v);
    Child hack(HackArgs(args), Env(env));
    const int row = AwaitTrack(w);
    ASSERT_GE(row, 0) << "no track line; output: " << hack.Output();
    EXPECT_TRUE(AwaitTrain(w, row)) << "no train above row " << row << "; output: " << hack.Output();
    EXPECT_TRUE(hack.Running()) << hack.Output();
    XDestroyWindow(X(), w);
    XSync(X(), False);
  }
}

TEST_F(HackTest, DrawsOnTheRootWindow) {
  const Window root = DefaultRootWindow(X());
  Child hack(HackArgs({"--root"}), Env());
  const int row = AwaitTrack(root);
  ASSERT_GE(row, 0) << hack.Output();
  EXPECT_TRUE(AwaitTrain(root, row)) << hack.Output();
}

// A stop signal, or the end of its window, ends it at once with 0 and without
// an X error (it would print one).
TEST_F(HackTest, EndsCleanlyOnSignalsAndWhenItsWindowGoes) {
  struct Case {
    const char* what;
    int signal;  // 0: destroy the window instead
  } const cases[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"window destroyed", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Window w = MakeWindow();
    Child hack(HackArgs({"--window-id", Hex(w)}), Env());
    ASSERT_GE(AwaitTrack(w), 0) << hack.Output();
    if (c.signal) {
      kill(hack.Pid(), c.signal);
    } else {
      XDestroyWindow(X(), w);
      XSync(X(), False);
    }
    ASSERT_TRUE(hack.Wait(milliseconds(1000))) << "still running a second later";
    EXPECT_TRUE(hack.ExitedNormally());
    EXPECT_EQ(hack.ExitCode(), 0);
    EXPECT_EQ(hack.Output(), "");
    if (c.signal) XDestroyWindow(X(), w);
  }
}

TEST_F(HackTest, RefusesAWindowThatIsNotThere) {
  // A window that is not there is a failure (1); no window id at all is
  // bad usage (2).
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    const char* message;
    int exitCode;
  } const cases[] = {
      {{"--window-id", "0x7ffff0"}, {}, "no window 0x7ffff0", 1},
      {{"--window-id", "12345"}, {}, "no window 0x3039", 1},
      {{"--window-id", "train"}, {}, "'train' is no window id", 2},
      {{"--window-id", "-5"}, {}, "'-5' is no window id", 2},
      {{}, {{"XSCREENSAVER_WINDOW", "0x7ffff0"}}, "no window 0x7ffff0", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Child hack(HackArgs(c.args), Env(c.env));
    ASSERT_TRUE(hack.Wait(milliseconds(5000)));
    EXPECT_TRUE(hack.ExitedNormally()) << "crashed: " << hack.ExitCode();
    EXPECT_EQ(hack.ExitCode(), c.exitCode);
    EXPECT_NE(hack.Output().find(c.message), std::string::npos) << hack.Output();
  }
}

// A resized window gets a show of its new size: the next track line runs
// across all of it. A window moved into another parent (as a window manager
// does) keeps its show going.
TEST_F(HackTest, FollowsAResizedOrReparentedWindow) {
  {
    SCOPED_TRACE("resized");
    const Window w = MakeWindow(400, 300);
    Child hack(HackArgs({"--window-id", Hex(w)}), Env());
    ASSERT_GE(AwaitTrack(w), 0) << hack.Output();
    XResizeWindow(X(), w, kWidth + 100, kHeight + 50);
    XSync(X(), False);
    EXPECT_GE(AwaitTrack(w), 0) << "no track across the larger window; " << hack.Output();
    EXPECT_TRUE(hack.Running()) << hack.Output();
    XDestroyWindow(X(), w);
  }
  {
    SCOPED_TRACE("reparented");
    const Window w = MakeWindow();
    const Window frame = MakeWindow(kWidth + 100, kHeight + 50);
    XRaiseWindow(X(), w);
    Child hack(HackArgs({"--window-id", Hex(w)}), Env());
    ASSERT_GE(AwaitTrack(w), 0) << hack.Output();
    XReparentWindow(X(), w, frame, 40, 30);
    XSync(X(), False);
    const Picture after = ReadWindow(X(), w);
    EXPECT_TRUE(WaitUntil(milliseconds(10000), [&] { return ReadWindow(X(), w).pixels != after.pixels; }))
        << "nothing drawn after the reparenting";
    int row = -1;
    EXPECT_TRUE(WaitUntil(milliseconds(15000), [&] {
      const Picture p = ReadWindow(X(), w);
      return (row = TrackRow(p)) >= 0 && TrainAbove(p, row);
    })) << hack.Output();
    EXPECT_TRUE(hack.Running()) << hack.Output();
    EXPECT_EQ(hack.Output(), "");
    XDestroyWindow(X(), frame);
  }
}

// Pixels away from the train band (the corner pictures, drawn once per run).
int PixelsOutsideBand(const Picture& p, int trackRow) {
  int count = 0;
  for (int y = 0; y < p.height; ++y) {
    if (y >= trackRow - 130 && y <= trackRow) continue;
    for (int x = 0; x < p.width; ++x) count += p.At(x, y) != 0;
  }
  return count;
}

// What another window covered comes back when it goes, also where nothing
// new is drawn: the corner pictures are drawn once at the start of a run.
TEST_F(HackTest, RepaintsWhatWasCovered) {
  const Window w = MakeWindow();
  Child hack({HackPath(), "--window-id", Hex(w), "--pause-darkness", "0", "--speed-train-move", "1"}, Env());
  const int row = AwaitTrack(w);
  ASSERT_GE(row, 0) << hack.Output();
  ASSERT_TRUE(AwaitTrain(w, row)) << hack.Output();
  const int corners = PixelsOutsideBand(ReadWindow(X(), w), row);
  ASSERT_GT(corners, 1000) << "no corner pictures";
  const Window cover = MakeWindow();  // black, on top
  XUnmapWindow(X(), cover);
  XSync(X(), False);
  EXPECT_TRUE(WaitUntil(milliseconds(1000), [&] { return PixelsOutsideBand(ReadWindow(X(), w), row) >= corners; }))
      << "the corner pictures did not come back";
  XDestroyWindow(X(), cover);
  XDestroyWindow(X(), w);
}

// --clear-screen 0 runs the show over what the window showed; 1 (the
// default) starts on black. A window that cannot be read back (partly off
// the screen) starts on black instead of failing.
TEST_F(HackTest, ClearScreenDecidesWhatTheShowStartsOn) {
  constexpr uint32_t kDesktop = 0x2a5caa;
  const auto desktopShare = [&](Window w) {
    const Picture p = ReadWindow(X(), w);
    return p.pixels.empty() ? -1.0
                            : static_cast<double>(std::count(p.pixels.begin(), p.pixels.end(), kDesktop)) / p.pixels.size();
  };
  struct Case {
    const char* clear;
    double low, high;  // share of desktop pixels once tracks lie (the train and its corner pictures may be there too)
  } const cases[] = {{"0", 0.5, 1.0}, {"1", 0.0, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("--clear-screen ") + c.clear);
    const Window w = MakeWindow();
    XSetWindowBackground(X(), w, kDesktop);
    XClearWindow(X(), w);
    XSync(X(), False);
    Child hack(HackArgs({"--window-id", Hex(w), "--clear-screen", c.clear}), Env());
    ASSERT_GE(AwaitTrack(w), 0) << hack.Output();
    const double share = desktopShare(w);
    EXPECT_GE(share, c.low);
    EXPECT_LE(share, c.high);
    XDestroyWindow(X(), w);
  }
  {
    SCOPED_TRACE("partly off the screen");
    const int screen = DefaultScreen(X());
    const Window w = XCreateSimpleWindow(X(), RootWindow(X(), screen), -100, 0, kWidth, kHeight, 0, 0, kDesktop);
    XMapWindow(X(), w);
    XSync(X(), False);
    Child hack(HackArgs({"--window-id", Hex(w), "--clear-screen", "0"}), Env());
    // The window cannot be read itself; its part on the screen can, from the root.
    Picture visible;
    int row = -1;
    WaitUntil(milliseconds(10000), [&] {
      visible = Crop(ReadWindow(X(), DefaultRootWindow(X())), 0, 0, kWidth - 100, kHeight);
      return (row = TrackRow(visible)) >= 0;
    });
    ASSERT_GE(row, 0) << "no track line; output: " << hack.Output();
    EXPECT_EQ(std::count(visible.pixels.begin(), visible.pixels.end(), kDesktop), 0);
    EXPECT_TRUE(hack.Running()) << hack.Output();
    EXPECT_EQ(hack.Output(), "");
    XDestroyWindow(X(), w);
  }
}

// Started without a window it opens its own; a key or the close button ends it.
TEST_F(HackTest, OwnWindowEndsByKeyOrClose) {
  struct Case {
    const char* what;
    KeySym key;  // NoSymbol: ask the window to close as a window manager does
  } const cases[] = {{"Escape", XK_Escape}, {"q", XK_q}, {"close", NoSymbol}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Child hack(HackArgs({}), Env());
    Window own = None;
    ASSERT_TRUE(WaitUntil(milliseconds(5000), [&] {
      Window rootReturn, parent, *children = nullptr;
      unsigned count = 0;
      XQueryTree(X(), DefaultRootWindow(X()), &rootReturn, &parent, &children, &count);
      for (unsigned i = 0; i < count; ++i) {
        char* name = nullptr;
        if (XFetchName(X(), children[i], &name) && name) {
          if (std::string(name) == "Kestrano Vexa") own = children[i];
          XFree(name);
        }
      }
      if (children) XFree(children);
      return own != None;
    })) << hack.Output();
    ASSERT_GE(AwaitTrack(own), 0) << hack.Output();

    XEvent event{};
    if (c.key != NoSymbol) {
      event.xkey.type = KeyPress;
      event.xkey.display = X();
      event.xkey.window = own;
      event.xkey.root = DefaultRootWindow(X());
      event.xkey.keycode = XKeysymToKeycode(X(), c.key);
      event.xkey.same_screen = True;
      XSendEvent(X(), own, True, KeyPressMask, &event);
    } else {
      event.xclient.type = ClientMessage;
      event.xclient.window = own;
      event.xclient.message_type = XInternAtom(X(), "WM_PROTOCOLS", False);
      event.xclient.format = 32;
      event.xclient.data.l[0] = static_cast<long>(XInternAtom(X(), "WM_DELETE_WINDOW", False));
      XSendEvent(X(), own, False, NoEventMask, &event);
    }
    XSync(X(), False);
    ASSERT_TRUE(hack.Wait(milliseconds(2000)));
    EXPECT_EQ(hack.ExitCode(), 0);
    EXPECT_EQ(hack.Output(), "");
  }
}

// With --full-screen its own window covers the screen (asked of a window
// manager through the EWMH state; here there is none, so by its size) and
// any key, any click, or a move of the pointer by 10 pixels within a second
// ends it (XScreenSaver's hysteresis, the Wayland client's rule too); a
// smaller move does not.
TEST_F(HackTest, FullScreenCoversTheScreenAndEndsOnInput) {
  struct Case {
    const char* what;
    int kind;  // 0 a key, 1 a click, 2 moves
  } const cases[] = {{"the a key", 0}, {"a click", 1}, {"a move of 10 pixels after a nudge of 6", 2}};
  const Window root = DefaultRootWindow(X());
  const Atom state = XInternAtom(X(), "_NET_WM_STATE", False);
  const Atom fullScreen = XInternAtom(X(), "_NET_WM_STATE_FULLSCREEN", False);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XWarpPointer(X(), None, root, 0, 0, 0, 0, 300, 200);
    XSync(X(), False);
    Child hack(HackArgs({"--full-screen"}), Env());
    Window own = None;
    ASSERT_TRUE(WaitUntil(milliseconds(5000), [&] {
      Window rootReturn, parent, *children = nullptr;
      unsigned count = 0;
      XQueryTree(X(), root, &rootReturn, &parent, &children, &count);
      for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(X(), children[i], &a) && a.map_state == IsViewable) own = children[i];
      }
      if (children) XFree(children);
      return own != None;
    })) << hack.Output();
    XWindowAttributes attributes{};
    XGetWindowAttributes(X(), own, &attributes);
    EXPECT_EQ(attributes.width, WidthOfScreen(DefaultScreenOfDisplay(X())));
    EXPECT_EQ(attributes.height, HeightOfScreen(DefaultScreenOfDisplay(X())));
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(X(), own, state, 0, 8, False, XA_ATOM, &type, &format, &items, &after, &data);
    EXPECT_TRUE(items == 1 && data && reinterpret_cast<Atom*>(data)[0] == fullScreen);
    if (data) XFree(data);
    ASSERT_GE(AwaitTrack(own), 0) << hack.Output();

    XEvent event{};
    if (c.kind == 0) {
      event.xkey.type = KeyPress;
      event.xkey.display = X();
      event.xkey.window = own;
      event.xkey.root = root;
      event.xkey.keycode = XKeysymToKeycode(X(), XK_a);
      event.xkey.same_screen = True;
      XSendEvent(X(), own, True, KeyPressMask, &event);
    } else if (c.kind == 1) {
      event.xbutton.type = ButtonPress;
      event.xbutton.display = X();
      event.xbutton.window = own;
      event.xbutton.root = root;
      event.xbutton.button = Button1;
      event.xbutton.same_screen = True;
      XSendEvent(X(), own, True, ButtonPressMask, &event);
    } else {
      // A nudge of 6 pixels, and frames shown after it: still running. (The
      // screen is read: the window goes when the program ends.)
      XWarpPointer(X(), None, root, 0, 0, 0, 0, 306, 200);
      XSync(X(), False);
      for (int frame = 0; frame < 3; ++frame) {
        const Picture before = ReadWindow(X(), root);
        ASSERT_TRUE(WaitUntil(milliseconds(5000), [&] { return ReadWindow(X(), root).pixels != before.pixels; }));
      }
      ASSERT_TRUE(hack.Running()) << "a move of 6 pixels ended it";
      // 10 pixels from the nudge, however long the frames took.
      XWarpPointer(X(), None, root, 0, 0, 0, 0, 316, 200);
    }
    XSync(X(), False);
    ASSERT_TRUE(hack.Wait(milliseconds(2000)));
    EXPECT_EQ(hack.ExitCode(), 0);
    EXPECT_EQ(hack.Output(), "");
  }
}

}  // namespace
}  // namespace kvtest

namespace kvtest {
namespace {

// Rows from `row` upwards that repeat the track line exactly.
int LineThickness(const Picture& p, int row) {
  int rows = 1;
  while (row - rows >= 0) {
    bool same = true;
    for (int x = 0; x < p.width && same; ++x) same = p.At(x, row - rows) == p.At(x, row);
    if (!same) break;
    ++rows;
  }
  return rows;
}

// A screen large enough for a show at pixel size 2.
class HackPixelSizeTest : public HackTest {
 protected:
  static constexpr int kLargeWidth = 1280, kLargeHeight = 960;
  HackPixelSizeTest() : HackTest(kLargeWidth, kLargeHeight) {}
};

// With a pixel size every show pixel is a block: the one-row track line
// becomes as thick as the factor. A size that would leave the show fewer
// than 640 x 480 pixels is lowered: 4 gives 2 on a 1280 x 960 window.
TEST_F(HackPixelSizeTest, PixelSizeEnlargesEveryShowPixel) {
  const std::pair<int, int> cases[] = {{1, 1}, {2, 2}, {4, 2}};
  for (auto [size, factor] : cases) {
    SCOPED_TRACE("pixel size " + std::to_string(size));
    const Window w = MakeWindow(kLargeWidth, kLargeHeight);
    Child hack(HackArgs({"--window-id", Hex(w), "--pixel-size", std::to_string(size)}), Env());
    // Row and thickness from one read: the fast show removes its tracks soon.
    Picture p;
    int row = -1;
    ASSERT_TRUE(WaitUntil(milliseconds(10000), [&] { return (row = TrackRow(p = ReadWindow(X(), w))) >= 0; }))
        << hack.Output();
    EXPECT_EQ(LineThickness(p, row), factor);
    XDestroyWindow(X(), w);
    XSync(X(), False);
  }
}

}  // namespace
}  // namespace kvtest
