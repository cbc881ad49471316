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

struct Page {
  kv::SaverSettings settings;
  bool seeded = false;   // ?seed=N: the player's run, never reseeded
  uint32_t seed = 0;
  long stepsAtOnce = -1; // ?steps=K: K steps at once, then still
  std::unique_ptr<kv::Stage> stage;
  int width = 0, height = 0, factor = 1;  // the show's logical size
  std::vector<uint32_t> pixels;           // the canvas: bytes R, G, B, A per pixel
  kv::Rect changed;                       // canvas pixels changed by the last present
  long steps = 0;                         // steps run by this stage
  Micros showMicros = 0;                  // show time of the first show (as the X11 program keeps it)
  bool firstStage = true;
  std::string text;
};

Page& ThePage() {
  static Page page;
  return page;
}

void CountStep(Page& p, size_t show) {
  ++p.steps;
  if (show == 0) p.showMicros += static_cast<Micros>(p.stage->Show(0).Interval()) * 1000;
}

// Copies what the stage changed into the canvas pixels.
void Present(Page& p) {
  p.changed = kv::Rect{};
  for (const kv::Stage::Frame& f : p.stage->TakeFrames()) {
    const kv::Rect part = kv::Intersection(f.changed, kv::Rect{0, 0, p.width, p.height});
    if (part.Empty()) continue;
    for (int y = part.top; y < part.bottom; ++y) {
      const uint32_t* in = f.picture->Row(y);
      uint32_t* out = p.pixels.data() + static_cast<size_t>(y) * p.width;
      // 0x00RRGGBB to the bytes R, G, B, 255 in memory (wasm is little-endian).
      for (int x = part.left; x < part.right; ++x) {
        const uint32_t c = in[x];
        out[x] = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
      }
    }
    p.changed = kv::Union(p.changed, part);
  }
}

// Runs `count` steps as the headless player does with no timer granularity:
// simulated time, each wake-up exactly when the next step falls due.
void RunStepsAtOnce(Page& p, long count) {
  Micros now = 0;
  p.stage->Start(now);
  while (p.steps < count && !p.stage->Stopped()) {
    now += p.stage->TimeUntilNextStep(now);
    p.stage->Advance(now, [&p, count](size_t show, Micros, kv::ShowMode) {
      if (p.steps < count) CountStep(p, show);
    });
  }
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
    kv::SetSettingValue(*row, p.settings, kv::ParseSettingOption(*row, value));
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
  const kv::ScreenLayout layout = kv::LayoutScreens({kv::MonitorArea{kv::Rect{0, 0, std::max(1, width), std::max(1, height)}, true}},
                                                    p.settings.Monitors, p.settings.PixelSize);
  const kv::ShowPlacement& show = layout.shows.front();
  if (p.stage && show.width == p.width && show.height == p.height && show.factor == p.factor) return 0;

  p.text.clear();
  for (const std::string& note : layout.notes) p.text += note + "\n";
  p.stage.reset();
  if (p.seeded && (p.firstStage || p.stepsAtOnce >= 0))
    kv::Randomize(p.seed);
  else if (p.firstStage)
    kv::RandomizeFromClock();
  p.firstStage = false;
  p.width = show.width;
  p.height = show.height;
  p.factor = show.factor;
  p.pixels.assign(static_cast<size_t>(p.width) * p.height, 0xFF000000u);
  p.stage = std::make_unique<kv::Stage>(layout, p.settings);
  if (!p.seeded) p.stage->SetLogoReseed(kv::RandomizeFromTimeOfDay);
  p.steps = 0;
  p.showMicros = 0;
  if (p.stepsAtOnce >= 0) {
    RunStepsAtOnce(p, p.stepsAtOnce);
  } else {
    const Micros now = static_cast<Micros>(nowMs * 1000);
    p.stage->Start(now);
    p.showMicros = p.stage->Pacer(0).NextDue() - now;
  }
  Present(p);
  return 1;
}

EMSCRIPTEN_KEEPALIVE int kv_page_width() { return ThePage().width; }
EMSCRIPTEN_KEEPALIVE int kv_page_height() { return ThePage().height; }
EMSCRIPTEN_KEEPALIVE int kv_page_factor() { return ThePage().factor; }
EMSCRIPTEN_KEEPALIVE uint32_t* kv_page_pixels() { return ThePage().pixels.data(); }
EMSCRIPTEN_KEEPALIVE const char* kv_page_text() { return ThePage().text.c_str(); }

// Runs every step due by `nowMs` (the page's clock, without the time the
// page was hidden) and returns the milliseconds until the next one falls
// due; -1 once the show has stopped (kv_page_text says why).
EMSCRIPTEN_KEEPALIVE double kv_page_advance(double nowMs) {
  Page& p = ThePage();
  if (!p.stage || p.stepsAtOnce >= 0) return -1;
  const Micros now = static_cast<Micros>(nowMs * 1000);
  p.stage->Advance(now, [&p](size_t show, Micros, kv::ShowMode) { CountStep(p, show); });
  if (p.stage->Stopped()) {
    p.text = "The show stopped: " + p.stage->FailureText();
    return -1;
  }
  const Micros wait = p.stage->TimeUntilNextStep(now);
  // A dark pause before the tracks: the next train is made now rather than
  // in its first step (the run is the same either way).
  if (wait > 100'000) p.stage->PrepareNextTrain(0);
  return static_cast<double>(wait) / 1000.0;
}

// Copies what changed since the last present into the canvas pixels;
// returns 1 when anything did, with the part in kv_page_changed.
EMSCRIPTEN_KEEPALIVE int kv_page_present() {
  Page& p = ThePage();
  if (!p.stage) return 0;
  Present(p);
  return p.changed.Empty() ? 0 : 1;
}

// The part the last present changed: 0 left, 1 top, 2 right, 3 bottom.
EMSCRIPTEN_KEEPALIVE int kv_page_changed(int i) {
  const kv::Rect& r = ThePage().changed;
  return i == 0 ? r.left : i == 1 ? r.top : i == 2 ? r.right : r.bottom;
}

// For tests and curious visitors: steps run, show seconds at `nowMs`, and
// the phase of the show.
EMSCRIPTEN_KEEPALIVE double kv_page_step_count() { return static_cast<double>(ThePage().steps); }
EMSCRIPTEN_KEEPALIVE double kv_page_show_seconds(double nowMs) {
  const Page& p = ThePage();
  if (!p.stage) return 0;
  const Micros now = static_cast<Micros>(nowMs * 1000);
  return static_cast<double>(p.showMicros - std::max<Micros>(0, p.stage->Pacer(0).NextDue() - now)) / 1e6;
}
EMSCRIPTEN_KEEPALIVE const char* kv_page_mode() {
  return ThePage().stage ? kv::ShowModeName(ThePage().stage->Show(0).Mode()) : "";
}

}  // extern "C"
