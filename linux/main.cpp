// kestrano-vexa: the show as a native X11 program and XScreenSaver hack.
//
// Started by hand it opens a window of its own (with --full-screen one over
// the whole screen that ends on input); with --root or --window-id (or
// XScreenSaver's XSCREENSAVER_WINDOW) it draws into that window. The
// shows (one per monitor the window covers, by default) run on in-memory
// pictures through the stage, paced by the monotonic clock; once per frame
// what changed is copied into the window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "linux/FrameMeter.h"
#include "linux/HackOptions.h"
#include "linux/RefreshRate.h"
#include "linux/WindowPresenter.h"
#include "linux/wayland/WaylandShow.h"
#include "saver/run/OverlayPlace.h"
#include "saver/run/PointerMoves.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/ShowSession.h"

namespace {

using kv::FrameMeter;
using kv::Micros;
using kv::Rect;

constexpr char kProgram[] = "kestrano-vexa";
constexpr bool kHostIsLittleEndian = std::endian::native == std::endian::little;
// --- Signals: SIGTERM (XScreenSaver's way of ending a hack) and SIGINT. ---
volatile sig_atomic_t g_stopSignal = 0;
void OnStopSignal(int) { g_stopSignal = 1; }

// The stop signals are blocked except while waiting for the next frame; a
// loop that never has to wait still sees them here.
bool StopSignalPending() {
  sigset_t pending;
  sigpending(&pending);
  return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1;
}

// --- X errors arrive late and out of line; the handler only notes them. ---
struct XErrorState {
  Window target = None;      // the window we draw into
  bool targetGone = false;   // it was destroyed under us: a normal end
  bool fatal = false;
  std::string text;
};
XErrorState g_xErrors;

int OnXError(Display* display, XErrorEvent* error) {
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) && error->resourceid == g_xErrors.target) {
    g_xErrors.targetGone = true;
    return 0;
  }
  if (g_xErrors.fatal) return 0;  // keep the first
  char text[256] = {};
  XGetErrorText(display, error->error_code, text, sizeof(text));
  g_xErrors.fatal = true;
  g_xErrors.text = std::string(text) + " (request " + std::to_string(error->request_code) + "." +
                   std::to_string(error->minor_code) + ")";
  return 0;
}

// Where the --fps line goes in the first show: clear of its corner logo and
// description plate.
Rect FpsTextPlace(const kv::Stage& stage, int width, int height) {
  if (stage.Layout().shows.empty()) return Rect{};
  const kv::ShowPlacement& show = stage.Layout().shows.front();
  const auto onScreen = [&show](const Rect& r) {
    if (r.Empty()) return Rect{};
    return Rect{show.destination.left + r.left * show.factor, show.destination.top + r.top * show.factor,
                show.destination.left + r.right * show.factor, show.destination.top + r.bottom * show.factor};
  };
  const kv::CornerPlaces corners = stage.Show(0).Corners();
  return kv::PlaceOverlay(show.destination, width, height, {onScreen(corners.logo), onScreen(corners.plate)});
}

// The window the program draws into, and what it needs to know about it.
struct Target {
  Window window = None;
  bool own = false;         // created here: keys and the close button end the program
  bool fullScreen = false;  // own, over the whole screen: any key, click or move ends it
  int width = 0, height = 0;
  Visual* visual = nullptr;
  int depth = 0;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return 1;
}

std::string WindowIdText(unsigned long id) {
  char text[32];
  std::snprintf(text, sizeof(text), "0x%lx", id);
  return text;
}

Atom g_deleteWindow = None;

Target CreateOwnWindow(Display* display, bool fullScreen) {
  const int screen = DefaultScreen(display);
  Target t;
  t.own = true;
  t.fullScreen = fullScreen;
  // Without a window manager to make it full screen, it covers the screen
  // by its size.
  t.width = fullScreen ? DisplayWidth(display, screen) : std::min(1024, DisplayWidth(display, screen));
  t.height = fullScreen ? DisplayHeight(display, screen) : std::min(576, DisplayHeight(display, screen));
  t.visual = DefaultVisual(display, screen);
  t.depth = DefaultDepth(display, screen);
  t.window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, t.width, t.height, 0,
                                 BlackPixel(display, screen), BlackPixel(display, screen));
  XStoreName(display, t.window, "Kestrano Vexa");
  XClassHint hint{const_cast<char*>(kProgram), const_cast<char*>("KestranoVexa")};
  XSetClassHint(display, t.window, &hint);
  g_deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, t.window, &g_deleteWindow, 1);
  long events = KeyPressMask | StructureNotifyMask | ExposureMask;
  if (fullScreen) {
    // Asked for before mapping, as the EWMH says a client does it; a
    // window manager then shows it over its monitor without a frame.
    Atom fullScreenState = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    XChangeProperty(display, t.window, XInternAtom(display, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&fullScreenState), 1);
    // No pointer over the show.
    const char empty = 0;
    Pixmap blank = XCreateBitmapFromData(display, t.window, &empty, 1, 1);
    XColor black{};
    Cursor none = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
    XDefineCursor(display, t.window, none);
    XFreeCursor(display, none);
    XFreePixmap(display, blank);
    events |= ButtonPressMask | PointerMotionMask;
  }
  XSelectInput(display, t.window, events);
  XMapWindow(display, t.window);
  return t;
}

// A window someone else made (XScreenSaver's, a test's) or the root.
// Returns false when there is no such window.
bool UseWindow(Display* display, Window window, Target& t) {
  g_xErrors.target = window;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes) || g_xErrors.targetGone) return false;
  t.window = window;
  t.width = attributes.width;
  t.height = attributes.height;
  t.visual = attributes.visual;
  t.depth = attributes.depth;
  // Its size and its end; the owner keeps the input.
  XSelectInput(display, window, attributes.your_event_mask | StructureNotifyMask | ExposureMask);
  XSync(display, False);
  return !g_xErrors.targetGone;
}

// The refresh rate of the monitors the window is on (none: X tells none).
// Frames go out at that rate: X offers no portable vertical-blank wait, so
// a clock of that rate paces them.
std::optional<kv::RefreshRate> WindowRefreshRate(Display* display, const Target& t) {
  int x = 0, y = 0;
  Window child = None;
  const Window root = DefaultRootWindow(display);
  if (!XTranslateCoordinates(display, t.window, root, 0, 0, &x, &y, &child)) return std::nullopt;
  return kv::RefreshRateAt(display, root, Rect{x, y, x + t.width, y + t.height});
}

// The monitors the window covers, in window coordinates: each Xinerama
// screen cut to the window. The first of them counts as the main monitor,
// as Xinerama names no other. Without Xinerama, or when the window lies
// outside every screen, the window is one monitor.
std::vector<kv::MonitorArea> WindowMonitors(Display* display, const Target& t) {
  const Rect whole{0, 0, t.width, t.height};
  std::vector<kv::MonitorArea> monitors;
  int x = 0, y = 0;
  Window child = None;
  int count = 0;
  XineramaScreenInfo* screens = nullptr;
  int eventBase = 0, errorBase = 0;
  if (XineramaQueryExtension(display, &eventBase, &errorBase) && XineramaIsActive(display) &&
      XTranslateCoordinates(display, t.window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
    screens = XineramaQueryScreens(display, &count);
  for (int i = 0; i < count; ++i) {
    Rect r{screens[i].x_org - x, screens[i].y_org - y, screens[i].x_org - x + screens[i].width,
           screens[i].y_org - y + screens[i].height};
    r = Intersection(r, whole);
    if (r.Empty()) continue;
    monitors.push_back({r, monitors.empty()});
  }
  if (screens) XFree(screens);
  if (monitors.empty()) monitors.push_back({whole, true});
  return monitors;
}

// What the window shows now, for shows that do not clear it (one window
// pixel per show pixel). Nothing when the window cannot be read (not on the
// screen): the shows then start on black.
void ReadWindow(Display* display, const Target& t, const std::function<void(const kv::DesktopPixels&)>& seed) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, t.window, &attributes) || attributes.map_state != IsViewable) return;
  // A window partly off the screen cannot be read (BadMatch): that is no
  // fault of the show, which then starts on black.
  XSync(display, False);
  XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  XImage* image = XGetImage(display, t.window, 0, 0, t.width, t.height, AllPlanes, ZPixmap);
  XSync(display, False);
  XSetErrorHandler(previous);
  if (!image) return;
  // The common visual holds 0x00RRGGBB pixels as they are.
  const bool asIs = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                    image->blue_mask == 0xFF && image->byte_order == (kHostIsLittleEndian ? LSBFirst : MSBFirst) &&
                    image->bytes_per_line % 4 == 0;
  if (asIs) {
    seed(kv::DesktopPixels{reinterpret_cast<const uint32_t*>(image->data),
                           static_cast<size_t>(image->bytes_per_line / 4), Rect{0, 0, t.width, t.height}});
    XDestroyImage(image);
    return;
  }
  const auto channel = [](unsigned long pixel, unsigned long mask) -> uint8_t {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
  };
  std::vector<uint32_t> pixels(static_cast<size_t>(t.width) * t.height);
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      pixels[static_cast<size_t>(y) * t.width + x] =
          kv::Rgb(channel(p, t.visual->red_mask), channel(p, t.visual->green_mask), channel(p, t.visual->blue_mask));
    }
  XDestroyImage(image);
  seed(kv::DesktopPixels{pixels.data(), static_cast<size_t>(t.width), Rect{0, 0, t.width, t.height}});
}

// The shows' desktop: the window as it is when they start.
class WindowDesktop : public kv::DesktopSource {
 public:
  WindowDesktop(Display* display, const Target& target) : display_(display), target_(target) {}
  void ReadDesktop(const std::function<void(const kv::DesktopPixels&)>& seed) override {
    ReadWindow(display_, target_, seed);
  }

 private:
  Display* display_;
  const Target& target_;
};

// Puts each changed part into the window through the presenter; once per
// frame the --fps line goes over it and the requests go to the server. The
// parts are drawn into the image first and put after the last of them: a
// drawing then never waits for a put of its own frame.
class WindowFrames : public kv::FramePresenter {
 public:
  WindowFrames(kv::WindowPresenter& presenter, FrameMeter& meter) : presenter_(presenter), meter_(meter) {}
  void Present(const kv::Stage::Frame& frame) override {
    presenter_.Draw(*frame.picture, frame.changed, frame.destination.left, frame.destination.top, frame.factor);
    drawn_.push_back(frame.ScreenRect());
  }
  void FillBlack(const Rect& area) override {
    presenter_.Fill(area, kv::kBlack);
    drawn_.push_back(area);
  }
  void FrameDone() override {
    for (const Rect& r : drawn_) presenter_.Put(r);
    drawn_.clear();  // keeps its memory: no allocation per frame
    if (overlay) overlay();
    presenter_.Finish();
    meter_.CountFrame();
  }
  std::function<void()> overlay;  // the --fps line, when asked for

 private:
  kv::WindowPresenter& presenter_;
  FrameMeter& meter_;
  std::vector<Rect> drawn_;  // this frame's parts, drawn but not yet put
};

// The shows in the target window: its events, its layout and refresh rate,
// and the frames the driver presents into it.
class WindowShow {
 public:
  WindowShow(Display* display, Target& target, const kv::HackOptions& options)
      : display_(display), target_(target), options_(options),
        presenter_(display, target.window, target.visual, target.depth),
        textGc_(XCreateGC(display, target.window, 0, nullptr)),
        textFont_(XQueryFont(display, XGContextFromGC(textGc_))),
        meter_(kv::MonotonicMicros()), frames_(presenter_, meter_), desktop_(display, target) {
    XSetForeground(display, textGc_, WhitePixel(display, DefaultScreen(display)));
    XSetBackground(display, textGc_, BlackPixel(display, DefaultScreen(display)));
    if (options.fps)
      frames_.overlay = [this] {
        if (!fpsText_.empty()) DrawFpsText();
      };
    if (target.fullScreen) {
      // Where the pointer is when the show starts.
      Window root = None, child = None;
      int x = 0, y = 0, windowX = 0, windowY = 0;
      unsigned int buttons = 0;
      if (XQueryPointer(display, target.window, &root, &child, &x, &y, &windowX, &windowY, &buttons))
        pointer_.MovedTo(x, y, kv::MonotonicMicros());
    }
  }
  ~WindowShow() {
    session_.reset();
    if (textFont_) XFreeFontInfo(nullptr, textFont_, 1);
    XFreeGC(display_, textGc_);
  }
  WindowShow(const WindowShow&) = delete;
  WindowShow& operator=(const WindowShow&) = delete;

  // Reads every event that is waiting.
  void TakeEvents() {
    while (!quit_ && XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      switch (event.type) {
        case ConfigureNotify:
          if (event.xconfigure.window == target_.window) {
            target_.width = event.xconfigure.width;
            target_.height = event.xconfigure.height;
            layoutWanted_ = true;
          }
          break;
        case ReparentNotify:
          // Moved into another parent (a window manager's frame): its size
          // and its place on the monitors may have changed with it.
          if (event.xreparent.window == target_.window) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display_, target_.window, &attributes)) {
              target_.width = attributes.width;
              target_.height = attributes.height;
            }
            layoutWanted_ = true;
          }
          break;
        case Expose:
          exposed_ = true;
          break;
        case DestroyNotify:
          if (event.xdestroywindow.window == target_.window) g_xErrors.targetGone = true;
          break;
        case KeyPress:
          if (target_.fullScreen) {
            quit_ = true;
          } else if (target_.own) {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_Escape || key == XK_q || key == XK_Q) quit_ = true;
          }
          break;
        case ButtonPress:
          if (target_.fullScreen) quit_ = true;
          break;
        case MotionNotify:
          if (target_.fullScreen && pointer_.MovedTo(event.xmotion.x_root, event.xmotion.y_root, kv::MonotonicMicros()))
            quit_ = true;
          break;
        case ClientMessage:
          if (target_.own && static_cast<Atom>(event.xclient.data.l[0]) == g_deleteWindow) quit_ = true;
          break;
        default:
          break;
      }
    }
  }
  bool Quit() const { return quit_; }

  // What is due at `now`: the shows follow the window, the session runs
  // the due steps and presents; the --fps line. Returns when to wake next.
  Micros Frame(Micros now) {
    if (layoutWanted_) FollowWindow(now);
    if (exposed_) {
      session_->Repaint(frames_);
      exposed_ = false;
    }
    Micros wake = session_->Wake(now, frames_);
    meter_.CountSteps(session_->Counts().steps - stepsCounted_);
    stepsCounted_ = session_->Counts().steps;
    if (options_.fps) {
      if (meter_.Due(now)) {
        fpsText_ = meter_.Report(now, session_->ShowTime(now));
        std::printf("%s\n", fpsText_.c_str());
        std::fflush(stdout);
        DrawFpsText();
      }
      wake = std::min(wake, meter_.NextReport());
      // The presenter sends its frames; this sends the line.
      XFlush(display_);
    }
    return wake;
  }
  const kv::ShowSession& Session() const { return *session_; }

 private:
  // The --fps line, clear of the logo and the plate; where it stood before
  // shows the show again with the next frame.
  void DrawFpsText() {
    const int ascent = textFont_ ? textFont_->ascent : 10;
    const int height = ascent + (textFont_ ? textFont_->descent : 3);
    const int width = textFont_ ? XTextWidth(textFont_, fpsText_.c_str(), static_cast<int>(fpsText_.size()))
                                : static_cast<int>(fpsText_.size()) * 6;
    const Rect place = FpsTextPlace(session_->GetStage(), width, height);
    if (!(place == fpsPlace_)) exposed_ = true;
    fpsPlace_ = place;
    XDrawImageString(display_, target_.window, textGc_, place.left, place.top + ascent, fpsText_.c_str(),
                     static_cast<int>(fpsText_.size()));
  }

  // The window as it is now: its size, its monitors, their rate. The
  // session's rule decides whether the shows go on or start afresh.
  void FollowWindow(Micros now) {
    layoutWanted_ = false;
    // A moved window may have reached another monitor.
    const std::optional<kv::RefreshRate> rate = WindowRefreshRate(display_, target_);
    if (options_.fps && (!rateTold_ || rate != refreshRate_)) {
      if (rate)
        std::printf("frames at %.2f Hz, the monitor's refresh rate\n", kv::RefreshHz(*rate));
      else
        std::printf("frames at %.0f Hz: the X server tells no refresh rate\n", kv::RefreshHz(kv::kFallbackRefreshRate));
    }
    rateTold_ = true;
    refreshRate_ = rate;
    const kv::ShowScreen screen{WindowMonitors(display_, target_), Rect{0, 0, target_.width, target_.height},
                                rate.value_or(kv::kFallbackRefreshRate), std::nullopt};
    // The image is as large as the window: a new size is drawn whole with
    // the next frame, whether the shows go on or start afresh.
    presenter_.Resize(target_.width, target_.height);
    if (!session_) {
      session_ = std::make_unique<kv::ShowSession>(options_.settings, kv::SessionSeed::FromClock(), screen);
      session_->Start(now, &desktop_);
    } else if (!session_->Reshape(screen, now, &desktop_)) {
      return;
    }
    for (const std::string& note : session_->Layout().notes) std::fprintf(stderr, "%s: %s\n", kProgram, note.c_str());
    stepsCounted_ = 0;
    meter_ = FrameMeter(now);  // the pace is measured against the new shows' start
  }

  Display* display_;
  Target& target_;
  const kv::HackOptions& options_;
  kv::WindowPresenter presenter_;
  GC textGc_;
  XFontStruct* textFont_;  // the GC's font, for the line's size
  FrameMeter meter_;
  WindowFrames frames_;
  WindowDesktop desktop_;
  std::unique_ptr<kv::ShowSession> session_;
  long stepsCounted_ = 0;     // by the --fps meter
  bool layoutWanted_ = true;  // the window's size or place changed
  bool quit_ = false;
  bool exposed_ = false;      // the window lost what it showed
  std::optional<kv::RefreshRate> refreshRate_;
  bool rateTold_ = false;
  std::string fpsText_;
  Rect fpsPlace_;
  kv::PointerMoves pointer_;  // --full-screen: when a move ends the show
};

// Waits shorter than this do not watch the connection: while frames go out
// the server answers each one (the completion of its image), and waking for
// that would double the wake-ups. What arrives meanwhile (an expose, a key, a
// new size) is taken at the next wake-up, this long later at most.
constexpr Micros kEventDelay = 50'000;

// Sleeps until `wake` at the latest; a stop signal ends the wait sooner, and
// so does an X event when the wait is long. Returns whether it slept.
bool WaitForWake(Display* display, Micros wake) {
  const Micros wait = std::max<Micros>(0, wake - kv::MonotonicMicros());
  if (wait <= 0) return false;
  const bool watch = wait > kEventDelay;
  // Events already read from the connection would not wake the poll.
  if (watch && XPending(display)) return false;
  pollfd fd{ConnectionNumber(display), POLLIN, 0};
  const timespec timeout{static_cast<time_t>(wait / 1000000), static_cast<long>(wait % 1000000) * 1000};
  // The stop signals are blocked outside this wait, so one that arrives
  // between the check before it and here still ends it.
  sigset_t unblocked;
  sigemptyset(&unblocked);
  ppoll(watch ? &fd : nullptr, watch ? 1 : 0, &timeout, &unblocked);
  return true;
}

int Run(const kv::HackOptions& options) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    const char* name = std::getenv("DISPLAY");
    return Fail(std::string("cannot open the display '") + (name ? name : "") + "'");
  }
  XSetErrorHandler(OnXError);

  Target target;
  if (options.hasWindowId) {
    if (!UseWindow(display, options.windowId, target)) {
      XCloseDisplay(display);
      return Fail("there is no window " + WindowIdText(options.windowId) + " on the display");
    }
  } else if (options.root) {
    UseWindow(display, DefaultRootWindow(display), target);
  } else {
    target = CreateOwnWindow(display, options.fullScreen);
    g_xErrors.target = target.window;
  }

  int status = 0;
  try {
    WindowShow show(display, target, options);
    bool slept = true;
    while (true) {
      show.TakeEvents();
      // A stop signal that came while awake is taken by the next wait;
      // a loop that did not wait looks for one itself.
      if (show.Quit() || g_stopSignal || (!slept && StopSignalPending()) || g_xErrors.targetGone) break;
      if (g_xErrors.fatal) {
        status = Fail("X error: " + g_xErrors.text);
        break;
      }
      const Micros wake = show.Frame(kv::MonotonicMicros());
      if (show.Session().Stopped()) {
        const std::string why = show.Session().FailureText();
        status = Fail("the show stopped: " + (why.empty() ? std::string("no reason given") : why));
        break;
      }
      slept = WaitForWake(display, wake);
    }
  } catch (const std::exception& e) {
    status = Fail(e.what());
  }
  if (target.own && !g_xErrors.targetGone) XDestroyWindow(display, target.window);
  XSync(display, False);
  XCloseDisplay(display);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  kv::HackOptions options;
  try {
    options = kv::ParseHackOptions(argc, argv, std::getenv("XSCREENSAVER_WINDOW"));
  } catch (const kv::OptionError& e) {
    std::fprintf(stderr, "%s: %s (see --help)\n", kProgram, e.what());
    return kv::kUsageExitCode;
  }
  for (const std::string& warning : options.warnings) std::fprintf(stderr, "%s: warning: %s\n", kProgram, warning.c_str());
  if (options.help || options.version) {
    std::fputs((options.help ? kv::HackHelpText() : kv::HackVersionText() + "\n").c_str(), stdout);
    return 0;
  }

  // The stop signals only interrupt the wait for the next frame (see Run).
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

  if (kv::ShowsOnWayland(options, std::getenv("WAYLAND_DISPLAY"))) {
    std::string unreachable;
    try {
      if (const auto status = kv::RunWaylandShow(
              options, kv::ParseWaylandTestSwitches(std::getenv("KV_WAYLAND_TEST")), unreachable))
        return *status;
    } catch (const kv::OptionError& e) {
      std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
      return kv::kUsageExitCode;
    }
    const char* xDisplay = std::getenv("DISPLAY");
    if (!kv::FallsBackToX11(options, xDisplay)) return Fail(unreachable);
    std::fprintf(stderr, "%s: %s; showing on the X display '%s' instead\n", kProgram, unreachable.c_str(), xDisplay);
  }
  return Run(options);
}
