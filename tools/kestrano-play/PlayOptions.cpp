#include "tools/kestrano-play/PlayOptions.h"

#include <cmath>

#include "saver/config/SettingOptions.h"
#include "saver/config/SettingsTable.h"

namespace kv {

namespace {

const char kHelp[] = R"(Usage: kestrano-play [options]

Runs the Kestrano Vexa show on an in-memory screen and writes PNG files.
Time is simulated. The show's steps run by the clock as in the saver: each
timer wake-up runs every step that is due, so the show keeps its pace on a
coarse timer too. The animated PNG plays at the show's speed.

Run (a number out of range is taken as the nearest in range, with a warning):
  --size WxH             one monitor of this size, 1 to 16384 each (default
                         1024x768)
  --monitors LIST        several monitors of one virtual screen, each
                         WxH+X+Y, separated by commas; the first is the main
                         monitor (e.g. 1024x768+0+0,1280x1024+1024+0). Every
                         frame written is the whole virtual screen
  --timer-granularity MS a timer that fires only at multiples of MS
                         milliseconds, 0 to 10000 (fractions allowed, e.g.
                         15.625); 0: exactly when the next step is due
                         (default)
  --seed N               seed of the random generator (default 1)
  --ticks N              run N steps of the show (of all shows together)
  --trains N             run until N trains have passed and their tracks are
                         gone (default 1 when neither --ticks nor --trains)
  --frames T1,T2,...     write the screen after these steps as
                         frame-<tick>.png (after the wake-up that ran it)
  --animate              write the run as an animated PNG, run.png; its
                         first frame is the last one, so that a viewer
                         without animation shows the scene
  --frame-step N         with --animate: one frame every N ticks (default 12;
                         every pause and phase change gets a frame too)
  --out DIR              where the files go (default: the current directory)
  --compose-trains       instead of a run: write train-<n>-right.png and
                         train-<n>-left.png for each train of the table, each
                         composed as the show composes it, with every animated
                         part drawn at its start frame
  --help                 this text
  --version              the version number

Settings (as the configuration dialog or the registry can set them; defaults
are the saver's, ranges in brackets; the speeds also take numbers below 1,
each slower still, as the registry may hold them):
)";

const char kHelpEnd[] = R"(
The player's screen starts black, as with --clear-screen 1: there is no
desktop behind it.

The saver reseeds its generator from the clock whenever a logo appears; the
player does not, so that a seed always gives the same run.

The closing line gives the steps run, the trains passed and the show time of
the last step counted; the show time does not depend on the timer's
granularity as long as a wake-up never falls more than 64 steps behind.
)";

class Parser {
 public:
  explicit Parser(PlayOptions& o) : o_(o) {}

  long long Whole(const std::string& option, const std::string& text, long long low, long long high) {
    try {
      return ParseWholeNumber(option, text, low, high, o_.warnings);
    } catch (const OptionValueError& e) {
      throw PlayUsageError(e.what());
    }
  }

  // WxH+X+Y, as X11 writes a geometry.
  MonitorArea Monitor(const std::string& option, const std::string& text) {
    const size_t x = text.find('x');
    const size_t plus = text.find_first_of("+-", x == std::string::npos ? 0 : x);
    const size_t second = plus == std::string::npos ? plus : text.find_first_of("+-", plus + 2);
    if (x == std::string::npos || second == std::string::npos)
      throw PlayUsageError(option + " wants WxH+X+Y for each monitor, not '" + text + "'");
    const long long w = Whole(option, text.substr(0, x), 1, 16384);
    const long long h = Whole(option, text.substr(x + 1, plus - x - 1), 1, 16384);
    const std::string left = text.substr(plus, second - plus), top = text.substr(second);
    const long long px = Whole(option, left[0] == '+' ? left.substr(1) : left, -65536, 65536);
    const long long py = Whole(option, top[0] == '+' ? top.substr(1) : top, -65536, 65536);
    return MonitorArea{Rect{static_cast<int32_t>(px), static_cast<int32_t>(py), static_cast<int32_t>(px + w),
                            static_cast<int32_t>(py + h)},
                       false};
  }

  // The items of a comma-separated list.
  static std::vector<std::string> Items(const std::string& list) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= list.size()) {
      const size_t comma = list.find(',', start);
      items.push_back(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    return items;
  }

 private:
  PlayOptions& o_;
};

}  // namespace

PlayOptions ParsePlayOptions(int argc, const char* const* argv) {
  PlayOptions o;
  Parser parse(o);
  bool sizeGiven = false, monitorsGiven = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") { o.help = true; continue; }
    if (arg == "--version") { o.version = true; continue; }
    if (arg == "--animate") { o.animate = true; continue; }
    if (arg == "--compose-trains") { o.composeTrains = true; continue; }
    const SettingRow* row = SettingForOption(arg);
    static const std::set<std::string> kTakesValue = {"--size",  "--monitors", "--timer-granularity", "--seed", "--ticks",
                                                      "--trains", "--frames",  "--frame-step",        "--out"};
    if (!row && !kTakesValue.count(arg)) throw PlayUsageError("unknown option: " + arg);
    if (i + 1 >= argc) throw PlayUsageError(arg + " wants a value");
    const std::string v = argv[++i];
    if (row) {
      try {
        SetSettingValue(*row, o.settings, ParseSettingOption(*row, v, o.warnings));
      } catch (const OptionValueError& e) {
        throw PlayUsageError(e.what());
      }
    } else if (arg == "--size") {
      const size_t x = v.find('x');
      if (x == std::string::npos) throw PlayUsageError("--size wants WxH, not '" + v + "'");
      const int width = static_cast<int>(parse.Whole(arg, v.substr(0, x), 1, 16384));
      const int height = static_cast<int>(parse.Whole(arg, v.substr(x + 1), 1, 16384));
      o.monitors = {MonitorArea{Rect{0, 0, width, height}, true}};
      sizeGiven = true;
    } else if (arg == "--monitors") {
      o.monitors.clear();
      for (const std::string& item : Parser::Items(v)) o.monitors.push_back(parse.Monitor(arg, item));
      o.monitors.front().primary = true;
      monitorsGiven = true;
    } else if (arg == "--timer-granularity") {
      try {
        o.granularity = static_cast<Micros>(std::llround(ParseDecimalNumber(arg, v, 0, 10000, o.warnings) * 1000));
      } catch (const OptionValueError& e) {
        throw PlayUsageError(e.what());
      }
    } else if (arg == "--seed") {
      o.seed = static_cast<uint32_t>(parse.Whole(arg, v, 0, 4294967295LL));
    } else if (arg == "--ticks") {
      o.ticks = static_cast<long>(parse.Whole(arg, v, 0, 1000000000LL));
    } else if (arg == "--trains") {
      o.trains = static_cast<long>(parse.Whole(arg, v, 0, 100000));
    } else if (arg == "--frames") {
      for (const std::string& item : Parser::Items(v)) o.frames.insert(static_cast<long>(parse.Whole(arg, item, 0, 1000000000LL)));
    } else if (arg == "--frame-step") {
      o.frameStep = static_cast<long>(parse.Whole(arg, v, 1, 1000000));
    } else {
      o.out = v;
    }
  }
  if (o.ticks >= 0 && o.trains >= 0) throw PlayUsageError("give --ticks or --trains, not both");
  if (sizeGiven && monitorsGiven) throw PlayUsageError("give --size or --monitors, not both");
  if (o.ticks < 0 && o.trains < 0) o.trains = 1;
  if (o.monitors.empty()) o.monitors = {MonitorArea{Rect{0, 0, 1024, 768}, true}};
  return o;
}

std::string PlayHelpText() {
  return kHelp + FormatOptionHelp(SettingOptionsHelp(SaverSettings{})) + kHelpEnd;
}

std::string PlayVersionText() { return std::string("kestrano-play ") + KV_VERSION; }

}  // namespace kv
