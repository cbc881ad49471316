// kestrano-vexa: the show as a native X11 program and XScreenSaver hack.
//
// Started by hand it opens a window of its own; with --root or --window-id
// (or XScreenSaver's XSCREENSAVER_WINDOW) it draws into that window. The
// shows (one per monitor the window covers, by default) run on in-memory
// pictures through the stage, paced by the monotonic clock; once per frame
// what changed is copied into the window.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "linux/HackOptions.h"
#include "linux/RefreshRate.h"
#include "linux/WindowPresenter.h"
#include "saver/base/Random.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/Stage.h"

namespace {

using kv::Micros;
using kv::Rect;

constexpr char kProgram[] = "kestrano-vexa";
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

bool SameLayout(const kv::ScreenLayout& a, const kv::ScreenLayout& b) {
  if (a.shows.size() != b.shows.size()) return false;
  for (size_t i = 0; i < a.shows.size(); ++i)
    if (!(a.shows[i].destination == b.shows[i].destination) || a.shows[i].factor != b.shows[i].factor) return false;
  return true;
}

// The stage of the window's monitors, and how far its first show has got in
// its own time.
class WindowStage {
 public:
  WindowStage(const kv::ScreenLayout& layout, const kv::SaverSettings& settings) : stage_(layout, settings) {}

  kv::Stage& Get() { return stage_; }

  void Start(Micros now) {
    stage_.Start(now);
    showMicros_ = stage_.Pacer(0).NextDue() - now;
  }

  int Advance(Micros now) {
    return stage_.Advance(now, [this](size_t show, Micros, kv::ShowMode) {
      if (show == 0) showMicros_ += static_cast<Micros>(stage_.Show(0).Interval()) * 1000;
    });
  }

  // Equal to the time since Start while every step runs when due; behind it
  // after a dropped backlog or while a due step waits.
  Micros ShowTime(Micros now) const {
    return showMicros_ - std::max<Micros>(0, stage_.Pacer(0).NextDue() - now);
  }

 private:
  kv::Stage stage_;
  Micros showMicros_ = 0;
};

// Frames, steps, pace and CPU load of the last second, for --fps.
class FrameMeter {
 public:
  explicit FrameMeter(Micros now) { Reset(now, 0); }

  void CountFrame() { ++frames_; }
  void CountSteps(int steps) { steps_ += steps; }
  bool Due(Micros now) const { return now >= start_ + 1000000; }
  Micros NextReport() const { return start_ + 1000000; }

  // The line for the last period; starts the next one.
  std::string Report(Micros now, Micros showTime) {
    const double seconds = (now - start_) / 1e6;
    const Micros cpu = CpuMicros();
    char line[160];
    std::snprintf(line, sizeof(line), "FPS: %5.1f  steps/s: %6.1f  pace: %4.2f  load: %4.1f%%", frames_ / seconds,
                  steps_ / seconds, (showTime - showTimeAtStart_) / 1e6 / seconds,
                  100.0 * (cpu - cpuAtStart_) / 1e6 / seconds);
    Reset(now, showTime);
    return line;
  }

 private:
  static Micros CpuMicros() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * Micros{1000000} + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
  }
  void Reset(Micros now, Micros showTime) {
    start_ = now;
    showTimeAtStart_ = showTime;
    cpuAtStart_ = CpuMicros();
    frames_ = steps_ = 0;
  }

  Micros start_ = 0, showTimeAtStart_ = 0, cpuAtStart_ = 0;
  long frames_ = 0, steps_ = 0;
};

// The --fps line in the lower left corner of the first show, where a monitor shows it.
void DrawFpsText(Display* display, Window window, GC gc, const kv::Stage& stage, const std::string& text) {
  const Rect& place = stage.Layout().shows.empty() ? Rect{} : stage.Layout().shows.front().destination;
  XDrawImageString(display, window, gc, place.left + 10, place.bottom - 10, text.c_str(), static_cast<int>(text.size()));
}

// The window the program draws into, and what it needs to know about it.
struct Target {
  Window window = None;
  bool own = false;  // created here: keys and the close button end the program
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

Target CreateOwnWindow(Display* display) {
  const int screen = DefaultScreen(display);
  Target t;
  t.own = true;
  t.width = std::min(1024, DisplayWidth(display, screen));
  t.height = std::min(576, DisplayHeight(display, screen));
  t.visual = DefaultVisual(display, screen);
  t.depth = DefaultDepth(display, screen);
  t.window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, t.width, t.height, 0,
                                 BlackPixel(display, screen), BlackPixel(display, screen));
  XStoreName(display, t.window, "Kestrano Vexa");
  XClassHint hint{const_cast<char*>(kProgram), const_cast<char*>("KestranoVexa")};
  XSetClassHint(display, t.window, &hint);
  g_deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  XSetWMProtocols(display, t.window, &g_deleteWindow, 1);
  XSelectInput(display, t.window, KeyPressMask | StructureNotifyMask | ExposureMask);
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

// The refresh rate of the monitors the window is on (0: X tells none).
// Frames go out at that rate: X offers no portable vertical-blank wait, so
// a clock of that rate paces them.
double WindowRefreshHz(Display* display, const Target& t) {
  int x = 0, y = 0;
  Window child = None;
  const Window root = DefaultRootWindow(display);
  if (!XTranslateCoordinates(display, t.window, root, 0, 0, &x, &y, &child)) return 0;
  return kv::RefreshHzAt(display, root, Rect{x, y, x + t.width, y + t.height});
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
    r = Rect{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, t.width), std::min(r.bottom, t.height)};
    if (r.Empty()) continue;
    monitors.push_back({r, monitors.empty()});
  }
  if (screens) XFree(screens);
  if (monitors.empty()) monitors.push_back({whole, true});
  return monitors;
}

// What the window shows now, for shows that do not clear it: each show's
// picture samples its destination (one window pixel per show pixel). Left
// black when the window cannot be read (not on the screen).
void ReadWindowInto(Display* display, const Target& t, kv::Stage& stage) {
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
  const auto channel = [](unsigned long pixel, unsigned long mask) -> uint8_t {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / (mask >> shift));
  };
  for (size_t i = 0; i < stage.ShowCount(); ++i) {
    const kv::ShowPlacement& place = stage.Layout().shows[i];
    kv::Bitmap& picture = stage.Picture(i);
    for (int py = 0; py < picture.Height(); ++py) {
      const int wy = place.destination.top + py * place.factor;
      if (wy < 0 || wy >= t.height) continue;
      uint32_t* row = picture.Row(py);
      for (int px = 0; px < picture.Width(); ++px) {
        const int wx = place.destination.left + px * place.factor;
        if (wx < 0 || wx >= t.width) continue;
        const unsigned long p = XGetPixel(image, wx, wy);
        row[px] = kv::Rgb(channel(p, t.visual->red_mask), channel(p, t.visual->green_mask),
                          channel(p, t.visual->blue_mask));
      }
    }
  }
  XDestroyImage(image);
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
    target = CreateOwnWindow(display);
    g_xErrors.target = target.window;
  }

  int status = 0;
  try {
    kv::WindowPresenter presenter(display, target.window, target.visual, target.depth);
    GC textGc = XCreateGC(display, target.window, 0, nullptr);
    XSetForeground(display, textGc, WhitePixel(display, DefaultScreen(display)));
    XSetBackground(display, textGc, BlackPixel(display, DefaultScreen(display)));

    std::unique_ptr<WindowStage> stage;
    bool layoutWanted = true;  // the window's size or place changed
    int stageWidth = 0, stageHeight = 0;
    Rect exposed;  // parts of the window that lost what they showed
    Micros nextFrame = 0;
    double refreshHz = -1;  // none asked yet
    Micros framePeriod = kv::FramePeriod(0);
    FrameMeter meter(kv::MonotonicMicros());
    std::string fpsText;
    bool quit = false;

    while (true) {
      while (!quit && XPending(display)) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
          case ConfigureNotify:
            if (event.xconfigure.window == target.window) {
              target.width = event.xconfigure.width;
              target.height = event.xconfigure.height;
              layoutWanted = true;
            }
            break;
          case ReparentNotify:
            // Moved into another parent (a window manager's frame): its size
            // and its place on the monitors may have changed with it.
            if (event.xreparent.window == target.window) {
              XWindowAttributes attributes{};
              if (XGetWindowAttributes(display, target.window, &attributes)) {
                target.width = attributes.width;
                target.height = attributes.height;
              }
              layoutWanted = true;
            }
            break;
          case Expose:
            exposed = Union(exposed, Rect{event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
                                          event.xexpose.y + event.xexpose.height});
            break;
          case DestroyNotify:
            if (event.xdestroywindow.window == target.window) g_xErrors.targetGone = true;
            break;
          case KeyPress:
            if (target.own) {
              const KeySym key = XLookupKeysym(&event.xkey, 0);
              if (key == XK_Escape || key == XK_q || key == XK_Q) quit = true;
            }
            break;
          case ClientMessage:
            if (target.own && static_cast<Atom>(event.xclient.data.l[0]) == g_deleteWindow) quit = true;
            break;
          default:
            break;
        }
      }
      if (quit || g_stopSignal || StopSignalPending() || g_xErrors.targetGone) break;
      if (g_xErrors.fatal) {
        status = Fail("X error: " + g_xErrors.text);
        break;
      }

      Micros now = kv::MonotonicMicros();
      if (layoutWanted) {
        layoutWanted = false;
        const kv::SaverSettings& settings = options.settings;
        const kv::ScreenLayout layout =
            kv::LayoutScreens(WindowMonitors(display, target), settings.Monitors, settings.PixelSize);
        // A moved window may have reached another monitor.
        const double hz = WindowRefreshHz(display, target);
        if (options.fps && hz != refreshHz) {
          if (hz > 0)
            std::printf("frames at %.2f Hz, the monitor's refresh rate\n", hz);
          else
            std::printf("frames at %.0f Hz: the X server tells no refresh rate\n", kv::kFallbackRefreshHz);
        }
        refreshHz = hz;
        framePeriod = kv::FramePeriod(hz);
        // A moved window may keep its layout; a new one starts the shows
        // afresh: their track rows and corner places belong to the old one.
        if (!stage || stageWidth != target.width || stageHeight != target.height ||
            !SameLayout(stage->Get().Layout(), layout)) {
          for (const std::string& note : layout.notes) std::fprintf(stderr, "%s: %s\n", kProgram, note.c_str());
          stage.reset();
          stage = std::make_unique<WindowStage>(layout, settings);
          stageWidth = target.width;
          stageHeight = target.height;
          if (!settings.ClearScreen) ReadWindowInto(display, target, stage->Get());
          presenter.Resize(stageWidth, stageHeight);
          // Whatever no show covers stays black.
          presenter.Fill(Rect{0, 0, stageWidth, stageHeight}, kv::kBlack);
          exposed = Rect{0, 0, stageWidth, stageHeight};
          stage->Start(now);
          meter = FrameMeter(now);  // the pace is measured against the new stage's start
        }
      }

      meter.CountSteps(stage->Advance(now));
      if (stage->Get().Stopped()) {
        const std::string why = stage->Get().FailureText();
        status = Fail("the show stopped: " + (why.empty() ? std::string("no reason given") : why));
        break;
      }
      if (now >= nextFrame) {
        bool drew = false;
        if (!exposed.Empty()) {
          // The image holds the whole window as last shown.
          presenter.Put(exposed);
          exposed = Rect{};
          drew = true;
        }
        for (const kv::Stage::Frame& frame : stage->Get().TakeFrames()) {
          if (frame.changed.Empty()) continue;
          presenter.Draw(*frame.picture, frame.changed, frame.destination.left, frame.destination.top, frame.factor);
          presenter.Put(frame.ScreenRect());
          drew = true;
        }
        if (drew) {
          if (options.fps && !fpsText.empty()) DrawFpsText(display, target.window, textGc, stage->Get(), fpsText);
          presenter.Finish();
          meter.CountFrame();
          nextFrame = nextFrame + framePeriod > now ? nextFrame + framePeriod : now + framePeriod;
        }
      }
      if (options.fps && meter.Due(now)) {
        fpsText = meter.Report(now, stage->ShowTime(now));
        std::printf("%s\n", fpsText.c_str());
        std::fflush(stdout);
        DrawFpsText(display, target.window, textGc, stage->Get(), fpsText);
      }
      XFlush(display);

      // Sleep until the next step falls due, but never wake before the next
      // frame: what a step draws cannot be seen sooner. An exposed part
      // waits only for the frame.
      now = kv::MonotonicMicros();
      Micros wake = exposed.Empty() ? std::max(now + stage->Get().TimeUntilNextStep(now), nextFrame) : nextFrame;
      if (options.fps) wake = std::min(wake, meter.NextReport());
      const Micros wait = std::max<Micros>(0, wake - now);
      if (wait > 0 && !XPending(display)) {
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        const timespec timeout{static_cast<time_t>(wait / 1000000), static_cast<long>(wait % 1000000) * 1000};
        // The stop signals are blocked outside this wait, so one that
        // arrives between the check above and here still ends it.
        sigset_t unblocked;
        sigemptyset(&unblocked);
        ppoll(&fd, 1, &timeout, &unblocked);
      }
    }
    stage.reset();
    XFreeGC(display, textGc);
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

  kv::RandomizeFromClock();
  return Run(options);
}
