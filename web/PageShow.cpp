// The show in a web page: the portable core behind a few C functions that
// the page's script (page.js) calls. The script owns the browser's side (the
// canvas, the clock, the animation frames, the address, the settings panel);
// this file owns the show: settings, the layout of the page, the stage and
// the pixels the canvas gets.
//
// One show fills the page. Its pixel size follows the saver's rule from the
// page's height in device pixels (or a larger one across the room); the
// canvas holds the show's logical pixels and the browser enlarges them
// (image-rendering: pixelated).
//
// The show runs in one of three ways: live, by the page's clock; K steps
// (?steps=K), run in simulated time as the headless player runs them and
// then still; or calm (the visitor asked for reduced motion), where the
// show runs in simulated time to each train halfway across and that
// picture stands for a while. The simulated runs go in slices that the
// script spreads over animation frames, so the page never blocks.
//
// Strings from the script come through a buffer of the module with their
// lengths (kv_page_input), never through the module's stack. No exception
// leaves this file: a failure stops the show, and kv_page_text says why in
// the page's language.
//
// Threading: none; the browser calls everything from its main thread.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/MakerLinks.h"
#include "saver/config/Settings.h"
#include "saver/graphics/Train.h"
#include "saver/run/ShowSequence.h"
#include "saver/run/ShowSession.h"
#include "saver/run/StepPacer.h"
#include "web/PageLayout.h"
#include "web/PageSettings.h"
#include "web/PlateTexts.h"

namespace {

using kv::Micros;

// On the page's first start the screen has been dark while the page
// loaded: the first train's tracks come after this much more darkness at
// most.
constexpr Micros kFirstDarknessOnPage = 250 * 1000;

// The canvas' pixels: what the driver presents is copied in as the bytes
// R, G, B, A, and the part that changed is kept until the script takes it.
class CanvasPixels : public kv::FramePresenter {
 public:
  void Resize(int width, int height) {
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * height, 0xFF000000u);
    changed_ = kv::Rect{};
  }
  void Present(const kv::Stage::Frame& frame) override {
    const kv::Rect part = kv::Intersection(frame.changed, kv::Rect{0, 0, width_, height_});
    for (int y = part.top; y < part.bottom; ++y) {
      const uint32_t* in = frame.picture->Row(y);
      uint32_t* out = pixels_.data() + static_cast<size_t>(y) * width_;
      // 0x00RRGGBB to the bytes R, G, B, 255 in memory (wasm is little-endian).
      for (int x = part.left; x < part.right; ++x) {
        const uint32_t c = in[x];
        out[x] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
      }
    }
    changed_ = kv::Union(changed_, part);
  }
  // The canvas holds the show alone; around it the page is black by itself.
  void FillBlack(const kv::Rect&) override {}
  // What changed since the last call; empty: nothing.
  kv::Rect TakeChanged() {
    const kv::Rect r = changed_;
    changed_ = kv::Rect{};
    return r;
  }
  uint32_t* Data() { return pixels_.data(); }

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
  kv::Rect changed_;
};

// Where a simulated run's frames go: nowhere; the picture is presented
// whole when the run has got where it was going.
class NoPresenter : public kv::FramePresenter {
 public:
  void Present(const kv::Stage::Frame&) override {}
  void FillBlack(const kv::Rect&) override {}
};

// What the page watches besides the session's counts: how far the current
// train has come (the calm pictures) and whether a dark pause began (a new
// layout waits for one).
class ShowWatch : public kv::FrameObserver {
 public:
  void Watch(const kv::ShowSession* session) {
    session_ = session;
    trainSteps_ = 0;
    darkPauseBegan_ = false;
  }
  void StepRan(size_t show, Micros, kv::ShowMode before) override {
    if (show != 0) return;
    const kv::ShowMode mode = session_->GetStage().Show(0).Mode();
    trainSteps_ = before == kv::ShowMode::TrainRun && mode == kv::ShowMode::TrainRun ? trainSteps_ + 1 : 0;
    if (mode == kv::ShowMode::Darkness || mode == kv::ShowMode::DarknessBeforeLogo) darkPauseBegan_ = true;
  }
  // Steps of the train now on its way (0 outside a train's run).
  long TrainSteps() const { return trainSteps_; }
  // Whether a dark pause began since the last call (one of 1 ms may be
  // over again before the page wakes).
  bool TakeDarkPauseBegan() { return std::exchange(darkPauseBegan_, false); }

 private:
  const kv::ShowSession* session_ = nullptr;
  long trainSteps_ = 0;
  bool darkPauseBegan_ = false;
};

enum class Run { Live, Steps, Calm };

struct Page {
  kv::SaverSettings settings;
  bool german = false;
  bool acrossTheRoom = false;
  bool seeded = false;  // ?seed=N: the player's run, never reseeded
  uint32_t seed = 0;
  Run run = Run::Live;
  long stepsWanted = 0;  // Run::Steps
  bool stillDue = true;  // Run::Calm: run on to the next train halfway across
  std::unique_ptr<kv::ShowSession> session;
  ShowWatch watch;
  // The counts of the page's shows before the session's last fresh start.
  long stepsBefore = 0;
  Micros showTimeBefore = 0;
  CanvasPixels canvas;
  kv::page::PageLayout waiting;  // a layout the show goes on to in its next dark pause
  bool layoutWaits = false;
  int32_t pixelSize = 0;                  // the session's: the setting, or across the room's
  int width = 0, height = 0, factor = 1;  // the show's logical size, device pixels per show pixel
  int layouts = 0;                        // shows laid out so far
  kv::Rect changed;                       // what the script takes to the canvas
  bool started = false;                   // a show has started since the page (or its settings) began
  bool failed = false;
  std::string text, input, description;
};

Page& ThePage() {
  static Page page;
  return page;
}

Micros ToMicros(double ms) { return static_cast<Micros>(ms * 1000); }

// Stops the show for `what` and says so.
void Fail(Page& p, const std::string& what) {
  p.failed = true;
  p.text = (p.german ? "Die Vorf\xC3\xBChrung ist stehen geblieben: " : "The show stopped: ") + what;
  if (p.session) p.session->Stop();
}

// Runs `body`; a failure stops the show and gives `failed` instead.
template <class Body, class Result>
Result Guarded(Body body, Result failed) {
  Page& p = ThePage();
  if (p.failed) return failed;
  try {
    return body(p);
  } catch (const std::bad_alloc&) {
    Fail(p, p.german ? "zu wenig Speicher" : "out of memory");
  } catch (const std::exception& e) {
    Fail(p, e.what());
  } catch (...) {
    Fail(p, p.german ? "unbekannter Fehler" : "unknown failure");
  }
  return failed;
}

bool InDarkPause(const Page& p) {
  const kv::ShowMode mode = p.session->GetStage().Show(0).Mode();
  return mode == kv::ShowMode::Darkness || mode == kv::ShowMode::DarknessBeforeLogo;
}

// The page as one monitor, every wake-up a frame: the browser's animation
// frames are the display's.
kv::ShowScreen ScreenOf(const kv::page::PageLayout& layout) {
  const kv::Rect area = layout.layout.virtualScreen;
  return kv::ShowScreen{{kv::MonitorArea{area, true}}, area, kv::kEveryWake, std::nullopt};
}

// Keeps the counts of the session's shows before they start afresh.
void CountSoFar(Page& p, Micros now) {
  if (!p.session) return;
  p.stepsBefore += p.session->Counts().steps;
  p.showTimeBefore += p.session->ShowTime(now);
}

void TakeLayout(Page& p, const kv::page::PageLayout& layout) {
  const kv::ShowPlacement& show = layout.layout.shows.front();
  p.width = show.width;
  p.height = show.height;
  p.factor = show.factor * layout.extra;
  p.layoutWaits = false;
  ++p.layouts;
  p.canvas.Resize(p.width, p.height);
}

// The shows on `layout` from `now`: the running session's shows go on with
// their chances where the pixel size stays (Reshape); otherwise, and for
// the simulated runs, which are the player's for their seed at any size,
// a new session.
void StartShow(Page& p, const kv::page::PageLayout& layout, Micros now) {
  CountSoFar(p, now);
  TakeLayout(p, layout);
  if (p.session && p.run == Run::Live && layout.pixelSize == p.pixelSize) {
    p.session->Reshape(ScreenOf(layout), now);
    p.watch.Watch(p.session.get());
    p.session->Wake(now, p.canvas);
    return;
  }
  kv::SaverSettings settings = p.settings;
  settings.PixelSize = layout.pixelSize;
  p.pixelSize = layout.pixelSize;
  const kv::SessionSeed seed = p.seeded ? kv::SessionSeed::Given(p.seed) : kv::SessionSeed::FromClock();
  p.session.reset();
  p.session = std::make_unique<kv::ShowSession>(settings, seed, ScreenOf(layout));
  p.watch.Watch(p.session.get());
  p.session->SetObserver(&p.watch);
  if (p.run != Run::Live) {
    if (p.run == Run::Steps) p.session->SetCountLimit(p.stepsWanted, -1);
    p.session->Start(0);
    p.session->Wake(0, p.canvas);  // the start, before the first step
    p.stillDue = true;
    return;
  }
  // The page was dark while it loaded: its first show begins as if it had
  // been running for that long. The player's runs (?seed=N) stay the player's.
  const Micros firstPause = static_cast<Micros>(kv::PauseInterval(p.settings.PauseDarkness)) * 1000;
  const Micros early = !p.started && !p.seeded ? std::max<Micros>(0, firstPause - kFirstDarknessOnPage) : 0;
  p.started = true;
  p.session->Start(now - early);
  p.session->Wake(now, p.canvas);
}

// The simulated run has got where it was going.
bool RunArrived(const Page& p) { return p.run == Run::Steps ? p.session->CountComplete() : !p.stillDue; }

}  // namespace

extern "C" {

// The language of every text the module gives from now on.
EMSCRIPTEN_KEEPALIVE void kv_page_language(int german) { ThePage().german = german != 0; }

// A buffer of `bytes` for the strings of the next call (kv_page_setting).
EMSCRIPTEN_KEEPALIVE char* kv_page_input(int bytes) {
  return Guarded(
      [bytes](Page& p) {
        p.input.assign(static_cast<size_t>(std::max(0, bytes)), '\0');
        return p.input.data();
      },
      static_cast<char*>(nullptr));
}

// A setting from the address: the input buffer holds its name (the
// player's option without dashes, "speed-train-move") in its first
// `nameBytes` bytes and its value in the next `valueBytes`, as UTF-8.
// Returns 0 when taken; otherwise the setting keeps its default and
// kv_page_text() says why.
EMSCRIPTEN_KEEPALIVE int kv_page_setting(int nameBytes, int valueBytes) {
  return Guarded(
      [=](Page& p) {
        if (nameBytes < 0 || valueBytes < 0 || static_cast<size_t>(nameBytes) + valueBytes > p.input.size())
          throw std::invalid_argument("a setting outside its buffer");
        const std::string_view name(p.input.data(), static_cast<size_t>(nameBytes));
        const std::string_view value(p.input.data() + nameBytes, static_cast<size_t>(valueBytes));
        return static_cast<int>(kv::page::ApplyAddressSetting(name, value, p.german, p.settings, p.text));
      },
      -1);
}

// Every setting back to its default and no show: the script applies the
// settings again and lays the page out afresh (the settings panel).
EMSCRIPTEN_KEEPALIVE void kv_page_reset() {
  Page& p = ThePage();
  p.settings = kv::SaverSettings{};
  p.acrossTheRoom = false;
  p.session.reset();
  p.layoutWaits = false;
  p.started = false;
  p.failed = false;
  p.stepsBefore = 0;
  p.showTimeBefore = 0;
  p.width = p.height = 0;
  p.text.clear();
}

// ?seed=N: the player's run for that seed. Without it the show seeds from
// the clock and reseeds before each logo, as the saver does.
EMSCRIPTEN_KEEPALIVE void kv_page_seed(uint32_t seed) {
  ThePage().seeded = true;
  ThePage().seed = seed;
}

// ?steps=K: every show runs K steps in simulated time and stays still.
EMSCRIPTEN_KEEPALIVE void kv_page_steps_at_once(double count) {
  ThePage().run = Run::Steps;
  ThePage().stepsWanted = static_cast<long>(count);
}

// Reduced motion: still pictures of each train halfway across.
EMSCRIPTEN_KEEPALIVE void kv_page_calm(int on) {
  Page& p = ThePage();
  if (p.run != Run::Steps) p.run = on ? Run::Calm : Run::Live;
}

// Seen from across the room: an automatic pixel size as large as the
// smallest show allows.
EMSCRIPTEN_KEEPALIVE void kv_page_across_the_room(int on) { ThePage().acrossTheRoom = on != 0; }

// The page is `width` x `height` device pixels. Returns 1 when a show was
// laid out afresh (the canvas takes the new size, kv_page_width and
// kv_page_height, and all of its pixels; kv_page_text holds the notes); 2
// when the layout changed but the running show goes on at its size until
// its next dark pause (kv_page_layouts then counts one more); 0 when
// nothing changed; -1 when the show has stopped.
EMSCRIPTEN_KEEPALIVE int kv_page_layout(int width, int height, double nowMs) {
  return Guarded(
      [=](Page& p) {
        kv::page::PageLayout next = kv::page::LayOutPage(width, height, p.settings, p.acrossTheRoom, p.german);
        const Micros now = ToMicros(nowMs);
        if (p.session && next.pixelSize == p.pixelSize && next.extra * next.layout.shows.front().factor == p.factor &&
            p.session->KeepsShows(ScreenOf(next))) {
          p.session->Reshape(ScreenOf(next), now);
          p.layoutWaits = false;
          return 0;
        }
        p.text.clear();
        for (const std::string& note : next.notes) p.text += note + "\n";
        // What was run stays: a still picture (?steps) keeps its steps, a
        // running show its train.
        if (p.session && p.run != Run::Calm) {
          p.waiting = std::move(next);
          p.layoutWaits = p.run == Run::Live;
          return 2;
        }
        StartShow(p, next, now);
        return 1;
      },
      -1);
}

EMSCRIPTEN_KEEPALIVE int kv_page_width() { return ThePage().width; }
EMSCRIPTEN_KEEPALIVE int kv_page_height() { return ThePage().height; }
// Device pixels per show pixel, in each direction.
EMSCRIPTEN_KEEPALIVE int kv_page_factor() { return ThePage().factor; }
// Shows laid out so far: a change tells the script the canvas has a new size.
EMSCRIPTEN_KEEPALIVE int kv_page_layouts() { return ThePage().layouts; }
EMSCRIPTEN_KEEPALIVE uint32_t* kv_page_pixels() { return ThePage().canvas.Data(); }
EMSCRIPTEN_KEEPALIVE const char* kv_page_text() { return ThePage().text.c_str(); }

// A live show: does what is due at `nowMs` (the page's clock) and returns
// the milliseconds until the next wake-up; -1 once the show has stopped
// (kv_page_text says why), -2 while it is paused. In a dark pause a
// layout that waits begins (kv_page_layouts tells).
EMSCRIPTEN_KEEPALIVE double kv_page_wake(double nowMs) {
  return Guarded(
      [=](Page& p) {
        if (!p.session || p.run != Run::Live) return -1.0;
        const Micros now = ToMicros(nowMs);
        if (p.layoutWaits && InDarkPause(p)) StartShow(p, p.waiting, now);
        p.watch.TakeDarkPauseBegan();
        Micros wake = p.session->Wake(now, p.canvas);
        if (p.session->Stopped()) {
          Fail(p, p.session->FailureText());
          return -1.0;
        }
        // The new layout's show begins in the dark pause the old show has
        // reached (a step or two past it at most, which the new show's
        // black picture covers).
        if (p.layoutWaits && p.watch.TakeDarkPauseBegan()) {
          StartShow(p, p.waiting, now);
          wake = p.session->NextWake();
        }
        return wake == kv::FrameDriver::kNever ? -2.0 : static_cast<double>(wake - now) / 1000.0;
      },
      -1.0);
}

// A simulated run (?steps=K, calm): runs at most `maxSteps` more steps
// towards where it is going. Returns 1 once it is there (the picture is
// then presented whole), 0 while it is not, -1 once the show has stopped.
EMSCRIPTEN_KEEPALIVE int kv_page_run(double maxSteps) {
  return Guarded(
      [=](Page& p) {
        if (!p.session || p.run == Run::Live) return -1;
        kv::ShowSession& session = *p.session;
        NoPresenter nowhere;
        const long last = session.Counts().steps + static_cast<long>(maxSteps);
        const long halfway = p.width / 2;
        while (!RunArrived(p) && session.Counts().steps < last) {
          session.Wake(session.NextWake(), nowhere);
          if (session.Stopped()) {
            Fail(p, session.FailureText());
            return -1;
          }
          if (p.run == Run::Calm && p.watch.TrainSteps() >= halfway) p.stillDue = false;
        }
        if (!RunArrived(p)) return 0;
        session.Repaint(p.canvas);
        return 1;
      },
      -1);
}

// Calm: run on to the next train halfway across.
EMSCRIPTEN_KEEPALIVE void kv_page_next_still() { ThePage().stillDue = true; }

// The page is hidden: no steps until it shows again, and then no catching up.
EMSCRIPTEN_KEEPALIVE void kv_page_pause(double nowMs) {
  if (ThePage().session) ThePage().session->Pause(ToMicros(nowMs));
}
EMSCRIPTEN_KEEPALIVE void kv_page_resume(double nowMs) {
  if (ThePage().session) ThePage().session->Resume(ToMicros(nowMs));
}

// Takes the part of the canvas pixels changed since the last call; returns
// 1 when anything did, with the part in kv_page_changed.
EMSCRIPTEN_KEEPALIVE int kv_page_take_changed() {
  Page& p = ThePage();
  p.changed = p.canvas.TakeChanged();
  return p.changed.Empty() ? 0 : 1;
}

// The part kv_page_take_changed took: 0 left, 1 top, 2 right, 3 bottom.
EMSCRIPTEN_KEEPALIVE int kv_page_changed(int i) {
  const kv::Rect& r = ThePage().changed;
  return i == 0 ? r.left : i == 1 ? r.top : i == 2 ? r.right : r.bottom;
}

// What the description plate on the screen says; empty while none shows.
EMSCRIPTEN_KEEPALIVE const char* kv_page_plate_text() {
  const Page& p = ThePage();
  if (!p.session) return "";
  const auto* show = dynamic_cast<const kv::ShowSequence*>(&p.session->GetStage().Show(0));
  if (!show || !show->PlateBitmap() || !show->Train()) return "";
  const char* text = kv::page::PlateText(std::atoi(show->Train()->GetDescription().c_str()));
  return text ? text : "";
}

// The settings the panel offers, as JSON (kv::page::SettingsDescription),
// with their current values.
EMSCRIPTEN_KEEPALIVE const char* kv_page_settings_description() {
  return Guarded(
      [](Page& p) {
        p.description = kv::page::SettingsDescription(p.settings, p.german);
        return p.description.c_str();
      },
      "[]");
}

// The project's page, for the page's "about".
EMSCRIPTEN_KEEPALIVE const char* kv_page_project_address() {
  static const std::string address = [] {
    std::string text = "https://";
    for (const wchar_t* c = kv::kProductWebAddress; *c; ++c) text += static_cast<char>(*c);
    return text;
  }();
  return address.c_str();
}

// For tests and curious visitors: steps run, show seconds at `nowMs`, and
// the phase of the show.
EMSCRIPTEN_KEEPALIVE double kv_page_step_count() {
  const Page& p = ThePage();
  return static_cast<double>(p.stepsBefore + (p.session ? p.session->Counts().steps : 0));
}
EMSCRIPTEN_KEEPALIVE double kv_page_show_seconds(double nowMs) {
  const Page& p = ThePage();
  return static_cast<double>(p.showTimeBefore + (p.session ? p.session->ShowTime(ToMicros(nowMs)) : 0)) / 1e6;
}
EMSCRIPTEN_KEEPALIVE const char* kv_page_mode() {
  const Page& p = ThePage();
  return p.session ? kv::ShowModeName(p.session->GetStage().Show(0).Mode()) : "";
}

}  // extern "C"
