// The show in a web page: the portable core behind a few C functions that
// the page's script (page.js) calls. The script owns the browser's side (the
// canvas, the clock, the animation frames, the address); this file owns the
// show: settings from the address, the layout of the page, the stage and the
// pixels the canvas gets.
//
// One show fills the page. Its pixel size follows the saver's rule from the
// page's height in device pixels; the canvas holds the show's logical
// pixels and the browser enlarges them (image-rendering: pixelated).
//
// Threading: none; the browser calls everything from its main thread.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "saver/base/Random.h"
#include "saver/config/SettingOptions.h"
#include "saver/config/SettingsTable.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/FrameDriver.h"
#include "saver/run/FrameGrid.h"
#include "saver/run/Stage.h"
#include "saver/run/StepPacer.h"

namespace {

using kv::Micros;

// Whatever the address holds is shown back in a message at most this long.
constexpr size_t kEchoLimit = 40;

std::string Echo(const std::string& text) {
  return text.size() <= kEchoLimit ? text : text.substr(0, kEchoLimit) + "...";
}

// The form a setting's value takes, for a message.
std::string ValueForm(const kv::SettingRow& row, bool german) {
  const std::string words = row.playerValue;
  const size_t bar = words.find('|');
  if (bar != std::string::npos) return words.substr(0, bar) + (german ? " oder " : " or ") + words.substr(bar + 1);
  return (german ? "eine ganze Zahl von " : "a whole number from ") + std::to_string(row.playerLow) +
         (german ? " bis " : " to ") + std::to_string(row.playerHigh);
}

std::string DefaultText(const kv::SettingRow& row) {
  const std::string words = row.playerValue;
  const size_t bar = words.find('|');
  const int32_t value = kv::SettingValue(row, kv::SaverSettings{});
  if (words == "0|1" || bar == std::string::npos) return std::to_string(value);
  return value != 0 ? words.substr(0, bar) : words.substr(bar + 1);
}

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

// Counts the steps and keeps the first show's time, as the X11 program's
// --fps meter does.
class StepCount : public kv::FrameObserver {
 public:
  explicit StepCount(const kv::Stage& stage) : stage_(stage) {}
  void StepRan(size_t show, Micros, kv::ShowMode) override {
    if (limit_ >= 0 && steps_ >= limit_) return;
    ++steps_;
    if (show == 0) showMicros_ += static_cast<Micros>(stage_.Show(0).Interval()) * 1000;
  }
  void Started(Micros now) { showMicros_ = stage_.Pacer(0).NextDue() - now; }
  // Counts no step past `limit` (-1: no limit).
  void SetLimit(long limit) { limit_ = limit; }
  long Steps() const { return steps_; }
  // Equal to the time since Start while every step runs when due.
  Micros ShowTime(Micros now) const {
    return showMicros_ - std::max<Micros>(0, stage_.Pacer(0).NextDue() - now);
  }

 private:
  const kv::Stage& stage_;
  long steps_ = 0, limit_ = -1;
  Micros showMicros_ = 0;
};

struct Page {
  kv::SaverSettings settings;
  bool seeded = false;    // ?seed=N: the player's run, never reseeded
  uint32_t seed = 0;
  long stepsAtOnce = -1;  // ?steps=K: K steps at once, then still
  std::unique_ptr<kv::FrameDriver> driver;
  std::unique_ptr<StepCount> count;
  CanvasPixels canvas;
  int width = 0, height = 0, factor = 1;  // the show's logical size
  kv::Rect changed;                       // what the script takes to the canvas
  bool firstLayout = true;
  std::string text;
};

Page& ThePage() {
  static Page page;
  return page;
}

Micros ToMicros(double ms) { return static_cast<Micros>(ms * 1000); }

// Runs `count` steps as the headless player does with no timer granularity:
// simulated time, each wake-up exactly when the next step falls due.
void RunStepsAtOnce(Page& p, long count) {
  p.count->SetLimit(count);
  p.driver->Start(0);
  p.driver->Wake(0, p.canvas);  // the start, before the first step
  while (p.count->Steps() < count && !p.driver->Stopped()) p.driver->Wake(p.driver->NextWake(), p.canvas);
}

}  // namespace

extern "C" {

// A setting from the address: `name` is the player's option without its
// dashes ("speed-train-move"). Returns 0 when taken; otherwise the setting
// keeps its default and kv_page_text() says why, in German or English.
EMSCRIPTEN_KEEPALIVE int kv_page_setting(const char* name, const char* value, int german) {
  Page& p = ThePage();
  const std::string option = std::string("--") + name;
  const kv::SettingRow* row = kv::SettingForOption(option);
  if (!row) {
    p.text = german ? "Unbekannte Einstellung \xE2\x80\x9E" + Echo(name) + "\xE2\x80\x9C: \xC3\xBC" "bergangen."
                    : "Unknown setting \"" + Echo(name) + "\": ignored.";
    return 1;
  }
  try {
    // Out of range is as wrong as no number here: the page says so and the
    // show runs with the default, where the programs take the nearest value.
    std::vector<std::string> outOfRange;
    const int32_t parsed = kv::ParseSettingOption(*row, value, outOfRange);
    if (!outOfRange.empty()) throw kv::OptionValueError(outOfRange.front());
    kv::SetSettingValue(*row, p.settings, parsed);
    return 0;
  } catch (const kv::OptionValueError&) {
    kv::SetSettingValue(*row, p.settings, kv::SettingValue(*row, kv::SaverSettings{}));
    p.text = german ? std::string(name) + ": \xE2\x80\x9E" + Echo(value) + "\xE2\x80\x9C geht nicht (" +
                          ValueForm(*row, true) + "); es gilt " + DefaultText(*row) + "."
                    : std::string(name) + ": \"" + Echo(value) + "\" is not allowed (" + ValueForm(*row, false) +
                          "); the default " + DefaultText(*row) + " applies.";
    return 2;
  }
}

// ?seed=N: the player's run for that seed. Without it the show seeds from
// the clock and reseeds before each logo, as the saver does.
EMSCRIPTEN_KEEPALIVE void kv_page_seed(uint32_t seed) {
  ThePage().seeded = true;
  ThePage().seed = seed;
}

// ?steps=K: every layout runs K steps at once and stays still.
EMSCRIPTEN_KEEPALIVE void kv_page_steps_at_once(double count) { ThePage().stepsAtOnce = static_cast<long>(count); }

// The page is `width` x `height` device pixels. A layout other than the
// current one starts the show afresh (its track rows and corners belong to
// the size); returns 1 then, and the canvas takes the new size
// (kv_page_width, kv_page_height) and all of its pixels.
EMSCRIPTEN_KEEPALIVE int kv_page_layout(int width, int height, double nowMs) {
  Page& p = ThePage();
  const kv::ScreenLayout layout = kv::LayoutScreens(
      {kv::MonitorArea{kv::Rect{0, 0, std::max(1, width), std::max(1, height)}, true}}, p.settings.Monitors,
      p.settings.PixelSize);
  const kv::ShowPlacement& show = layout.shows.front();
  if (p.driver && show.width == p.width && show.height == p.height && show.factor == p.factor) return 0;

  p.text.clear();
  for (const std::string& note : layout.notes) p.text += note + "\n";
  p.count.reset();
  // A new layout goes on with the shows' chances, except that a still
  // picture of steps is the player's run for its seed at any size.
  std::vector<kv::ShowChance> carried;
  if (p.driver && !(p.seeded && p.stepsAtOnce >= 0)) carried = p.driver->GetStage().ChancesToHandOn();
  p.driver.reset();
  if (!p.seeded && p.firstLayout) p.seed = kv::ClockSeed();
  p.firstLayout = false;
  p.width = show.width;
  p.height = show.height;
  p.factor = show.factor;
  p.canvas.Resize(p.width, p.height);
  // The browser's animation frames are the display's: every wake-up the
  // script makes is one, so each presents.
  p.driver = std::make_unique<kv::FrameDriver>(
      layout, p.settings, kv::SessionChances(p.seed, layout.shows.size(), std::move(carried)), kv::kEveryWake);
  p.count = std::make_unique<StepCount>(p.driver->GetStage());
  p.driver->SetObserver(p.count.get());
  if (!p.seeded) p.driver->GetStage().SetLogoReseed(kv::TimeOfDaySeed);
  if (p.stepsAtOnce >= 0) {
    RunStepsAtOnce(p, p.stepsAtOnce);
  } else {
    p.driver->Start(ToMicros(nowMs));
    p.count->Started(ToMicros(nowMs));
    p.driver->Wake(ToMicros(nowMs), p.canvas);
  }
  return 1;
}

EMSCRIPTEN_KEEPALIVE int kv_page_width() { return ThePage().width; }
EMSCRIPTEN_KEEPALIVE int kv_page_height() { return ThePage().height; }
EMSCRIPTEN_KEEPALIVE int kv_page_factor() { return ThePage().factor; }
EMSCRIPTEN_KEEPALIVE uint32_t* kv_page_pixels() { return ThePage().canvas.Data(); }
EMSCRIPTEN_KEEPALIVE const char* kv_page_text() { return ThePage().text.c_str(); }

// Does what is due at `nowMs` (the page's clock) and returns the
// milliseconds until the next wake-up; -1 once the show has stopped
// (kv_page_text says why), -2 while it is paused.
EMSCRIPTEN_KEEPALIVE double kv_page_wake(double nowMs) {
  Page& p = ThePage();
  if (!p.driver || p.stepsAtOnce >= 0) return -1;
  const Micros now = ToMicros(nowMs);
  const Micros wake = p.driver->Wake(now, p.canvas);
  if (p.driver->Stopped()) {
    p.text = "The show stopped: " + p.driver->GetStage().FailureText();
    return -1;
  }
  return wake == kv::FrameDriver::kNever ? -2 : static_cast<double>(wake - now) / 1000.0;
}

// The page is hidden: no steps until it shows again, and then no catching up.
EMSCRIPTEN_KEEPALIVE void kv_page_pause(double nowMs) {
  if (ThePage().driver) ThePage().driver->Pause(ToMicros(nowMs));
}
EMSCRIPTEN_KEEPALIVE void kv_page_resume(double nowMs) {
  if (ThePage().driver) ThePage().driver->Resume(ToMicros(nowMs));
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

// For tests and curious visitors: steps run, show seconds at `nowMs`, and
// the phase of the show.
EMSCRIPTEN_KEEPALIVE double kv_page_step_count() { return ThePage().count ? ThePage().count->Steps() : 0; }
EMSCRIPTEN_KEEPALIVE double kv_page_show_seconds(double nowMs) {
  return ThePage().count ? static_cast<double>(ThePage().count->ShowTime(ToMicros(nowMs))) / 1e6 : 0;
}
EMSCRIPTEN_KEEPALIVE const char* kv_page_mode() {
  return ThePage().driver ? kv::ShowModeName(ThePage().driver->GetStage().Show(0).Mode()) : "";
}

}  // extern "C"
