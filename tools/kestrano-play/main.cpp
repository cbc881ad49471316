// kestrano-play: runs the show headless on an in-memory canvas and writes
// what it draws as PNG files, so that the show can be watched and checked
// without Windows. Also composes every train of the table as a picture.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "saver/base/Random.h"
#include "saver/config/Settings.h"
#include "saver/config/SettingOptions.h"
#include "saver/config/SettingsTable.h"
#include "saver/graphics/FadeLogo.h"
#include "saver/graphics/MemoryCanvas.h"
#include "saver/graphics/PngWriter.h"
#include "saver/graphics/Train.h"
#include "saver/run/FrameDriver.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/ShowSequence.h"
#include "saver/run/StepPacer.h"
#include "saver/trains/CreateTrain.h"

namespace {

const char kHelp[] = R"(Usage: kestrano-play [options]

Runs the Kestrano Vexa show on an in-memory screen and writes PNG files.
Time is simulated. The show's steps run by the clock as in the saver: each
timer wake-up runs every step that is due, so the show keeps its pace on a
coarse timer too. The animated PNG plays at the show's speed.

Run:
  --size WxH             one monitor of this size (default 1024x768)
  --monitors LIST        several monitors of one virtual screen, each
                         WxH+X+Y, separated by commas; the first is the main
                         monitor (e.g. 1024x768+0+0,1280x1024+1024+0). Every
                         frame written is the whole virtual screen
  --timer-granularity MS a timer that fires only at multiples of MS
                         milliseconds (fractions allowed, e.g. 15.625);
                         0: exactly when the next step is due (default)
  --seed N               seed of the random generator (default 1)
  --ticks N              run N steps of the show (of all shows together)
  --trains N             run until N trains have passed and their tracks are
                         gone (default 1 when neither --ticks nor --trains)
  --frames T1,T2,...     write the screen after these steps as
                         frame-<tick>.png (after the wake-up that ran it)
  --animate              write the run as an animated PNG, run.png
  --frame-step N         with --animate: one frame every N ticks (default 12;
                         every pause and phase change gets a frame too)
  --out DIR              where the files go (default: the current directory)
  --compose-trains       instead of a run: write train-<n>-right.png and
                         train-<n>-left.png for each of the 18 trains, each
                         composed as the show composes it, with every animated
                         part drawn at its start frame
  --help                 this text
)";

const char kHelpEnd[] = R"(
The saver reseeds its generator from the clock whenever a logo appears; the
player does not, so that a seed always gives the same run.

The closing line gives the steps run, the trains passed and the show time of
the last step counted; the show time does not depend on the timer's
granularity as long as a wake-up never falls more than 64 steps behind.
)";

struct Options {
  std::vector<kv::MonitorArea> monitors;  // none given: one 1024x768 monitor
  bool sizeGiven = false;
  kv::Micros granularity = 0;
  uint32_t seed = 1;
  long ticks = -1;
  long trains = -1;
  std::set<long> frames;
  bool animate = false;
  long frameStep = 12;
  std::string out = ".";
  bool composeTrains = false;
  kv::SaverSettings settings;
};

long ParseLong(const std::string& option, const std::string& text, long low, long high);

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "kestrano-play: %s (see --help)\n", message.c_str());
  std::exit(2);
}

// WxH+X+Y, as X11 writes a geometry.
kv::MonitorArea ParseMonitor(const std::string& option, const std::string& text) {
  const size_t x = text.find('x');
  const size_t plus = text.find_first_of("+-", x == std::string::npos ? 0 : x);
  if (x == std::string::npos || plus == std::string::npos)
    Fail(option + " wants WxH+X+Y for each monitor, not '" + text + "'");
  const size_t second = text.find_first_of("+-", plus + 2);
  if (second == std::string::npos) Fail(option + " wants WxH+X+Y for each monitor, not '" + text + "'");
  const long w = ParseLong(option, text.substr(0, x), 1, 16384);
  const long h = ParseLong(option, text.substr(x + 1, plus - x - 1), 1, 16384);
  const std::string left = text.substr(plus, second - plus), top = text.substr(second);
  const long px = ParseLong(option, left[0] == '+' ? left.substr(1) : left, -65536, 65536);
  const long py = ParseLong(option, top[0] == '+' ? top.substr(1) : top, -65536, 65536);
  return kv::MonitorArea{kv::Rect{static_cast<int32_t>(px), static_cast<int32_t>(py), static_cast<int32_t>(px + w),
                                  static_cast<int32_t>(py + h)},
                         false};
}

long ParseLong(const std::string& option, const std::string& text, long low, long high) {
  try {
    return kv::ParseWholeNumber(option, text, low, high);
  } catch (const kv::OptionValueError& e) {
    Fail(e.what());
  }
}

// The settings part of the help comes from the settings table, with the
// saver's defaults.
void PrintHelp() {
  std::fputs(kHelp, stdout);
  std::puts("\nSettings (as the configuration dialog or the registry can set them; defaults\nare the saver's):");
  std::fputs(kv::SettingOptionsHelp(kv::SaverSettings{}).c_str(), stdout);
  std::fputs(kHelpEnd, stdout);
}

Options ParseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      std::exit(0);
    }
    if (arg == "--animate") { o.animate = true; continue; }
    if (arg == "--compose-trains") { o.composeTrains = true; continue; }
    if (i + 1 >= argc) Fail("unknown option or missing value: " + arg);
    const std::string v = argv[++i];
    kv::SaverSettings& s = o.settings;
    if (arg == "--size") {
      const size_t x = v.find('x');
      if (x == std::string::npos) Fail("--size wants WxH, not '" + v + "'");
      const int width = static_cast<int>(ParseLong(arg, v.substr(0, x), 1, 16384));
      const int height = static_cast<int>(ParseLong(arg, v.substr(x + 1), 1, 16384));
      o.monitors = {kv::MonitorArea{kv::Rect{0, 0, width, height}, true}};
      o.sizeGiven = true;
    } else if (arg == "--monitors") {
      o.monitors.clear();
      size_t start = 0;
      while (start <= v.size()) {
        const size_t comma = v.find(',', start);
        o.monitors.push_back(
            ParseMonitor(arg, v.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
      o.monitors.front().primary = true;
      if (o.sizeGiven) Fail("give --size or --monitors, not both");
    } else if (arg == "--timer-granularity") {
      errno = 0;
      char* end = nullptr;
      const double ms = std::strtod(v.c_str(), &end);
      if (v.empty() || *end != '\0' || errno == ERANGE || !(ms >= 0 && ms <= 10000))
        Fail("--timer-granularity wants milliseconds from 0 to 10000, not '" + v + "'");
      o.granularity = static_cast<kv::Micros>(std::llround(ms * 1000));
    } else if (arg == "--seed") {
      o.seed = static_cast<uint32_t>(ParseLong(arg, v, 0, 4294967295L));
    } else if (arg == "--ticks") {
      o.ticks = ParseLong(arg, v, 0, 1000000000L);
    } else if (arg == "--trains") {
      o.trains = ParseLong(arg, v, 0, 100000);
    } else if (arg == "--frames") {
      size_t start = 0;
      while (start <= v.size()) {
        const size_t comma = v.find(',', start);
        const std::string item = v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        o.frames.insert(ParseLong(arg, item, 0, 1000000000L));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (arg == "--frame-step") {
      o.frameStep = ParseLong(arg, v, 1, 1000000);
    } else if (arg == "--out") {
      o.out = v;
    } else if (const kv::SettingRow* row = kv::SettingForOption(arg)) {
      try {
        kv::SetSettingValue(*row, s, kv::ParseSettingOption(*row, v));
      } catch (const kv::OptionValueError& e) {
        Fail(e.what());
      }
    } else {
      Fail("unknown option: " + arg);
    }
  }
  if (o.ticks >= 0 && o.trains >= 0) Fail("give --ticks or --trains, not both");
  if (o.ticks < 0 && o.trains < 0) o.trains = 1;
  if (o.sizeGiven && o.monitors.size() > 1) Fail("give --size or --monitors, not both");
  if (o.monitors.empty()) o.monitors = {kv::MonitorArea{kv::Rect{0, 0, 1024, 768}, true}};
  return o;
}

std::string PathIn(const Options& o, const std::string& name) { return (std::filesystem::path(o.out) / name).string(); }

// The train picture with every animated part drawn at its start frame.
std::unique_ptr<kv::Bitmap> ComposeForDocs(uint8_t train, bool movesRight) {
  const uint8_t category = kv::TrainCategory(train);
  kv::CategoryTrainCounter() = kv::PlaceInCategory(train);
  std::unique_ptr<kv::TTrainList> list = kv::CreateTrain(category, movesRight, true);
  std::unique_ptr<kv::Bitmap> picture = kv::CreateTrainBitmap(list.get());
  std::unique_ptr<kv::TAnimList> parts = kv::CreateAnimList(list.get());
  if (list && list->TrainNumber != std::to_string(train))
    std::fprintf(stderr, "kestrano-play: train %d came out as '%s'\n", train, list->TrainNumber.c_str());
  if (parts) {
    kv::MemoryCanvas canvas(*picture);
    const int width = picture->Width();
    for (int p = 0; p < parts->Count(); ++p) {
      const kv::TAnimObject& part = parts->Items(p);
      const int x = movesRight ? width - part.VehiclePosition + part.X : part.VehiclePosition - 1 + part.X;
      canvas.CopyBitmapPart(x, kv::kTrainPictureHeight - part.Top, part.Strip->Width(), part.FrameRows, *part.Strip, 0,
                            (part.FrameRows + 1) * part.Frame);
    }
  }
  return picture;
}

int ComposeTrains(const Options& o) {
  for (uint8_t n = 1; n <= 18; ++n)
    for (bool movesRight : {true, false}) {
      kv::Randomize(o.seed + n);
      std::unique_ptr<kv::Bitmap> picture = ComposeForDocs(n, movesRight);
      kv::WritePng(*picture, PathIn(o, "train-" + std::to_string(n) + (movesRight ? "-right" : "-left") + ".png"));
    }
  std::printf("wrote 36 train pictures to %s\n", o.out.c_str());
  return 0;
}

// Counts by the steps themselves, so that a wake-up that runs many steps
// counts them all and the count stops exactly at the last one asked for.
struct RunTally : kv::FrameObserver {
  RunTally(const Options& o, const kv::Stage& stage) : o(o), stage(stage) {}
  void StepRan(size_t show, kv::Micros due, kv::ShowMode before) override {
    if (done) return;
    ++tick;
    showTime = due;
    if (before == kv::ShowMode::TracksOut && stage.Show(show).Mode() != kv::ShowMode::TracksOut) ++trainsDone;
    if (o.frames.count(tick)) framesDue.push_back(tick);
    done = o.ticks >= 0 ? tick >= o.ticks : trainsDone >= o.trains;
  }
  const Options& o;
  const kv::Stage& stage;
  long tick = 0, trainsDone = 0;
  kv::Micros showTime = 0;  // when the last step counted was due
  bool done = false;
  std::vector<long> framesDue;
};

int Run(const Options& o) {
  kv::Randomize(o.seed);
  const kv::ScreenLayout layout = kv::LayoutScreens(o.monitors, o.settings.Monitors, o.settings.PixelSize);
  for (const std::string& note : layout.notes) std::fprintf(stderr, "kestrano-play: %s\n", note.c_str());
  // No display: every wake-up of the simulated timer presents.
  kv::FrameDriver driver(layout, o.settings, kv::kEveryWake);
  const kv::Stage& stage = driver.GetStage();
  const int width = layout.virtualScreen.Width(), height = layout.virtualScreen.Height();
  kv::BitmapScreen screen(layout.virtualScreen);
  RunTally tally(o, stage);
  tally.done = o.ticks >= 0 ? o.ticks == 0 : o.trains == 0;
  driver.SetObserver(&tally);

  std::unique_ptr<kv::ApngWriter> apng;
  kv::Bitmap lastFrame;
  kv::Micros lastFrameAt = 0;
  if (o.animate) apng = std::make_unique<kv::ApngWriter>(PathIn(o, "run.png"), width, height);

  kv::Micros now = 0;  // simulated
  driver.Start(now);
  kv::Micros wake = driver.Wake(now, screen);  // the first frame: every picture whole
  if (o.frames.count(0)) kv::WritePng(screen.Pixels(), PathIn(o, "frame-0.png"));
  if (apng) lastFrame = screen.Pixels();

  while (!tally.done) {
    const long ticksBefore = tally.tick;
    const kv::ShowMode modeBefore = stage.Show(0).Mode();
    if (o.granularity > 0) wake = (wake + o.granularity - 1) / o.granularity * o.granularity;
    now = wake;
    wake = driver.Wake(now, screen);
    for (long t : tally.framesDue) kv::WritePng(screen.Pixels(), PathIn(o, "frame-" + std::to_string(t) + ".png"));
    tally.framesDue.clear();
    if (driver.Stopped()) {
      const std::string why = stage.FailureText();
      std::fprintf(stderr, "kestrano-play: the show stopped after tick %ld: %s\n", tally.tick,
                   why.empty() ? "stopped" : why.c_str());
      if (apng) {
        apng->AddFrame(lastFrame, 1000);
        apng->Finish();
      }
      return 1;
    }
    const bool longWait = wake - now >= 100'000;
    if (apng && (tally.tick / o.frameStep != ticksBefore / o.frameStep || stage.Show(0).Mode() != modeBefore ||
                 longWait)) {
      apng->AddFrame(lastFrame, static_cast<uint32_t>(std::max<kv::Micros>(1, (now - lastFrameAt) / 1000)));
      lastFrame = screen.Pixels();
      lastFrameAt = now;
    }
  }
  if (apng) {
    apng->AddFrame(lastFrame, static_cast<uint32_t>(std::max<kv::Micros>(1, (now - lastFrameAt) / 1000)));
    apng->AddFrame(screen.Pixels(), 1000);
    apng->Finish();
  }
  std::printf("%ld ticks, %ld trains, %.3f s of show time, mode %s at the end\n", tally.tick, tally.trainsDone,
              static_cast<double>(tally.showTime) / 1e6, kv::ShowModeName(stage.Show(0).Mode()));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = ParseOptions(argc, argv);
  try {
    std::filesystem::create_directories(o.out);
    return o.composeTrains ? ComposeTrains(o) : Run(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrano-play: %s\n", e.what());
    return 1;
  }
}
