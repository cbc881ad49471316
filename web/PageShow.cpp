// The show in a web page: the portable core behind a few C functions that
// the page's script (page.js) calls. The script owns the browser's side (the
// canvas, the clock, the animation frames, the address); this file owns the
// show: settings from the address, the page's show session and the pixels
// the canvas gets.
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

#include "saver/config/SettingOptions.h"
#include "saver/config/SettingsTable.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/ShowSession.h"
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

struct Page {
  kv::SaverSettings settings;
  bool seeded = false;    // ?seed=N: the player's run, never reseeded
  uint32_t seed = 0;
  long stepsAtOnce = -1;  // ?steps=K: K steps at once, then still
  std::unique_ptr<kv::ShowSession> session;
  CanvasPixels canvas;
  int width = 0, height = 0, factor = 1;  // the show's logical size
  kv::Rect changed;                       // what the script takes to the canvas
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
  kv::ShowSession& session = *p.session;
  session.SetCountLimit(count, -1);
  session.Start(0);
  session.Wake(0, p.canvas);  // the start, before the first step
  while (!session.CountComplete() && !session.Stopped()) session.Wake(session.NextWake(), p.canvas);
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
  // The browser's animation frames are the display's: every wake-up the
  // script makes is one, so each presents.
  const kv::Rect page{0, 0, std::max(1, width), std::max(1, height)};
  const kv::ShowScreen screen{{kv::MonitorArea{page, true}}, page, kv::kEveryWake, std::nullopt};
  const Micros now = ToMicros(nowMs);
  if (p.session && p.session->KeepsShows(screen)) return 0;
  // A still picture of steps is the player's run for its seed at any size;
  // otherwise a new layout goes on with the shows' chances.
  if (!p.session || p.stepsAtOnce >= 0) {
    const kv::SessionSeed seed = p.seeded ? kv::SessionSeed::Given(p.seed) : kv::SessionSeed::FromClock();
    p.session.reset();
    p.session = std::make_unique<kv::ShowSession>(p.settings, seed, screen);
    if (p.stepsAtOnce < 0) p.session->Start(now);
  } else {
    p.session->Reshape(screen, now);
  }
  const kv::ScreenLayout& layout = p.session->Layout();
  p.text.clear();
  for (const std::string& note : layout.notes) p.text += note + "\n";
  const kv::ShowPlacement& show = layout.shows.front();
  p.width = show.width;
  p.height = show.height;
  p.factor = show.factor;
  p.canvas.Resize(p.width, p.height);
  if (p.stepsAtOnce >= 0)
    RunStepsAtOnce(p, p.stepsAtOnce);
  else
    p.session->Wake(now, p.canvas);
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
  if (!p.session || p.stepsAtOnce >= 0) return -1;
  const Micros now = ToMicros(nowMs);
  const Micros wake = p.session->Wake(now, p.canvas);
  if (p.session->Stopped()) {
    p.text = "The show stopped: " + p.session->FailureText();
    return -1;
  }
  return wake == kv::FrameDriver::kNever ? -2 : static_cast<double>(wake - now) / 1000.0;
}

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

// For tests and curious visitors: steps run, show seconds at `nowMs`, and
// the phase of the show.
EMSCRIPTEN_KEEPALIVE double kv_page_step_count() {
  return ThePage().session ? ThePage().session->Counts().steps : 0;
}
EMSCRIPTEN_KEEPALIVE double kv_page_show_seconds(double nowMs) {
  return ThePage().session ? static_cast<double>(ThePage().session->ShowTime(ToMicros(nowMs))) / 1e6 : 0;
}
EMSCRIPTEN_KEEPALIVE const char* kv_page_mode() {
  return ThePage().session ? kv::ShowModeName(ThePage().session->GetStage().Show(0).Mode()) : "";
}

}  // extern "C"
