// kestrano-vexa: the show as a native X11 program and XScreenSaver hack.
//
// Started by hand it opens a window of its own; with --root or --window-id
// (or XScreenSaver's XSCREENSAVER_WINDOW) it draws into that window. The
// show runs on an in-memory picture, paced by the monotonic clock; once per
// frame the part that changed is copied into the window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "linux/HackOptions.h"
#include "linux/WindowPresenter.h"
#include "saver/graphics/MemoryCanvas.h"
#include "saver/run/Random.h"
#include "saver/run/ShowSequence.h"
#include "saver/run/StepPacer.h"

namespace {

using kv::Micros;
using kv::Rect;

constexpr char kProgram[] = "kestrano-vexa";
// XScreenSaver asks hacks to present at the display's pace; X offers no
// portable vertical-blank wait, so frames follow a 60 Hz clock.
constexpr Micros kFramePeriod = 1000000 / 60;

// --- Signals: SIGTERM (XScreenSaver's way of ending a hack) and SIGINT. ---
volatile sig_atomic_t g_stopSignal = 0;
void OnStopSignal(int) { g_stopSignal = 1; }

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

Rect Union(const Rect& a, const Rect& b) {
  if (a.Width() <= 0 || a.Height() <= 0) return b;
  if (b.Width() <= 0 || b.Height() <= 0) return a;
  return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
              std::max(a.bottom, b.bottom)};
}

bool IsEmpty(const Rect& r) { return r.Width() <= 0 || r.Height() <= 0; }

// One show over the whole window: its picture, the canvas on it, the show
// sequence and its pacer.
class WindowShow {
 public:
  WindowShow(const kv::SaverSettings& settings, int width, int height, const kv::Bitmap* startPicture)
      : picture_(width, height), canvas_(picture_), show_(canvas_, settings) {
    // The show runs over what the window showed unless it clears it.
    if (!settings.ClearScreen && startPicture && startPicture->Width() == width &&
        startPicture->Height() == height)
      picture_ = *startPicture;
  }

  void Start(Micros now) {
    const uint32_t first = show_.Start();
    showMicros_ = static_cast<Micros>(first) * 1000;
    pacer_.Start(now, first);
  }

  int Advance(Micros now) {
    return pacer_.RunDue(now, [this] {
      const uint32_t interval = show_.Tick();
      showMicros_ += static_cast<Micros>(interval) * 1000;
      return interval;
    });
  }

  Micros NextDue() const { return pacer_.NextDue(); }
  bool Stopped() const { return pacer_.Stopped(); }
  const std::string& FailureText() const { return show_.FailureText(); }
  Rect TakeChangedRect() { return canvas_.TakeChangedRect(); }
  const kv::Bitmap& Picture() const { return picture_; }
  // How far the show has got at `now`, in its own time: equal to the time
  // since Start while every step runs when due, behind it after a dropped
  // backlog or while steps wait.
  Micros ShowTime(Micros now) const { return showMicros_ - std::max<Micros>(0, pacer_.NextDue() - now); }

 private:
  kv::Bitmap picture_;
  kv::MemoryCanvas canvas_;
  kv::ShowSequence show_;
  kv::StepPacer pacer_;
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

// What the window shows now, for a show that does not clear it; empty when
// it cannot be read (not on the screen, another visual).
kv::Bitmap ReadWindow(Display* display, const Target& t) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, t.window, &attributes) || attributes.map_state != IsViewable) return {};
  XImage* image = XGetImage(display, t.window, 0, 0, t.width, t.height, AllPlanes, ZPixmap);
  if (!image) return {};
  kv::Bitmap picture(t.width, t.height);
  const auto channel = [](unsigned long pixel, unsigned long mask) -> uint8_t {
    if (!mask) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const unsigned long max = mask >> shift;
    return static_cast<uint8_t>(((pixel & mask) >> shift) * 255 / max);
  };
  for (int y = 0; y < t.height; ++y) {
    uint32_t* row = picture.Row(y);
    for (int x = 0; x < t.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      row[x] = kv::Rgb(channel(p, t.visual->red_mask), channel(p, t.visual->green_mask),
                       channel(p, t.visual->blue_mask));
    }
  }
  XDestroyImage(image);
  return picture;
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

    std::unique_ptr<WindowShow> show;
    int showWidth = 0, showHeight = 0;
    Rect pending;  // drawn or exposed, not yet in the window
    Micros nextFrame = 0;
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
            }
            break;
          case ReparentNotify:
            // Moved into another parent (a window manager's frame): the size
            // may have changed with it.
            if (event.xreparent.window == target.window) {
              XWindowAttributes attributes{};
              if (XGetWindowAttributes(display, target.window, &attributes)) {
                target.width = attributes.width;
                target.height = attributes.height;
              }
            }
            break;
          case Expose:
            pending = Union(pending, Rect{event.xexpose.x, event.xexpose.y, event.xexpose.x + event.xexpose.width,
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
      if (quit || g_stopSignal || g_xErrors.targetGone) break;
      if (g_xErrors.fatal) {
        status = Fail("X error: " + g_xErrors.text);
        break;
      }

      Micros now = kv::MonotonicMicros();
      if (!show || showWidth != target.width || showHeight != target.height) {
        // A new size starts the show afresh: its track rows and corner
        // places belong to the old one.
        showWidth = target.width;
        showHeight = target.height;
        const kv::Bitmap before = options.settings.ClearScreen ? kv::Bitmap() : ReadWindow(display, target);
        show.reset();
        show = std::make_unique<WindowShow>(options.settings, showWidth, showHeight, &before);
        presenter.Resize(showWidth, showHeight);
        show->Start(now);
        show->TakeChangedRect();
        pending = Rect{0, 0, showWidth, showHeight};
      }

      meter.CountSteps(show->Advance(now));
      if (show->Stopped()) {
        status = Fail("the show stopped: " +
                      (show->FailureText().empty() ? std::string("no reason given") : show->FailureText()));
        break;
      }
      pending = Union(pending, show->TakeChangedRect());
      if (!IsEmpty(pending) && now >= nextFrame) {
        presenter.Present(show->Picture(), pending);
        pending = Rect{};
        meter.CountFrame();
        nextFrame = nextFrame + kFramePeriod > now ? nextFrame + kFramePeriod : now + kFramePeriod;
        if (options.fps && !fpsText.empty())
          XDrawImageString(display, target.window, textGc, 10, showHeight - 10, fpsText.c_str(),
                           static_cast<int>(fpsText.size()));
      }
      if (options.fps && meter.Due(now)) {
        fpsText = meter.Report(now, show->ShowTime(now));
        std::printf("%s\n", fpsText.c_str());
        std::fflush(stdout);
        XDrawImageString(display, target.window, textGc, 10, showHeight - 10, fpsText.c_str(),
                         static_cast<int>(fpsText.size()));
      }
      XFlush(display);

      // Sleep until the next frame when something waits to be shown, else
      // until the next step falls due, but never before the next frame:
      // what a step draws cannot be seen sooner.
      Micros wake = IsEmpty(pending) ? std::max(show->NextDue(), nextFrame) : nextFrame;
      if (options.fps) wake = std::min(wake, meter.NextReport());
      now = kv::MonotonicMicros();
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
    show.reset();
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
    return 1;
  }
  if (options.help) {
    std::fputs(kv::HackHelpText().c_str(), stdout);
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
