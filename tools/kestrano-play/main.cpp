// kestrano-play: runs the show headless on an in-memory canvas and writes
// what it draws as PNG files, so that the show can be watched and checked
// without Windows. Also composes every train of the table as a picture.
#include <cerrno>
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
#include "saver/config/SettingsTable.h"
#include "saver/graphics/FadeLogo.h"
#include "saver/graphics/MemoryCanvas.h"
#include "saver/graphics/PngWriter.h"
#include "saver/graphics/Train.h"
#include "saver/run/ShowSequence.h"
#include "saver/trains/CreateTrain.h"

namespace {

const char kHelp[] = R"(Usage: kestrano-play [options]

Runs the Kestrano Vexa show on an in-memory screen and writes PNG files.
Time is simulated: each tick takes the interval the show asks for, and the
animated PNG plays at that speed.

Run:
  --size WxH             screen size in pixels (default 1024x768)
  --seed N               seed of the random generator (default 1)
  --ticks N              run N timer ticks
  --trains N             run until N trains have passed and their tracks are
                         gone (default 1 when neither --ticks nor --trains)
  --frames T1,T2,...     write the screen after these ticks as frame-<tick>.png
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
)";

struct Options {
  int width = 1024, height = 768;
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

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "kestrano-play: %s (see --help)\n", message.c_str());
  std::exit(2);
}

long ParseLong(const std::string& option, const std::string& text, long low, long high) {
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE || value < low || value > high)
    Fail(option + " wants a whole number from " + std::to_string(low) + " to " + std::to_string(high) + ", not '" +
         text + "'");
  return value;
}

bool ParseFlag(const std::string& option, const std::string& text) {
  if (text == "1" || text == "true" || text == "yes") return true;
  if (text == "0" || text == "false" || text == "no") return false;
  Fail(option + " wants 0 or 1, not '" + text + "'");
}

// The settings part of the help: one line per option of the settings
// table, with the saver's default.
void PrintHelp() {
  std::fputs(kHelp, stdout);
  std::puts("\nSettings (as the configuration dialog or the registry can set them; defaults\nare the saver's):");
  const kv::SaverSettings defaults;
  for (const kv::SettingRow& row : kv::SettingsTable()) {
    if (!row.playerOption) continue;
    const std::string words = row.playerValue;
    const size_t bar = words.find('|');
    const int32_t value = kv::SettingValue(row, defaults);
    const std::string shown = words == "0|1" || bar == std::string::npos
                                  ? std::to_string(value)
                                  : value != 0 ? words.substr(0, bar) : words.substr(bar + 1);
    std::string help = row.playerHelp;
    for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
      help.insert(at + 1, 25, ' ');
    std::printf("  %-22s %s (%s)\n", (std::string(row.playerOption) + " " + words).c_str(), help.c_str(),
                shown.c_str());
  }
  std::fputs(kHelpEnd, stdout);
}

const kv::SettingRow* SettingForOption(const std::string& option) {
  for (const kv::SettingRow& row : kv::SettingsTable())
    if (row.playerOption && option == row.playerOption) return &row;
  return nullptr;
}

// A setting's value from its option's text: a flag as 0|1 (or the row's two
// words, on first), a number within the row's range.
int32_t ParseSetting(const kv::SettingRow& row, const std::string& text) {
  const std::string words = row.playerValue;
  const size_t bar = words.find('|');
  if (words == "0|1") return ParseFlag(row.playerOption, text) ? 1 : 0;
  if (bar != std::string::npos) {
    if (text == words.substr(0, bar)) return 1;
    if (text == words.substr(bar + 1)) return 0;
    Fail(std::string(row.playerOption) + " wants " + words.substr(0, bar) + " or " + words.substr(bar + 1) +
         ", not '" + text + "'");
  }
  return static_cast<int32_t>(ParseLong(row.playerOption, text, row.playerLow, row.playerHigh));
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
      o.width = static_cast<int>(ParseLong(arg, v.substr(0, x), 1, 16384));
      o.height = static_cast<int>(ParseLong(arg, v.substr(x + 1), 1, 16384));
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
    } else if (const kv::SettingRow* row = SettingForOption(arg)) {
      kv::SetSettingValue(*row, s, ParseSetting(*row, v));
    } else {
      Fail("unknown option: " + arg);
    }
  }
  if (o.ticks >= 0 && o.trains >= 0) Fail("give --ticks or --trains, not both");
  if (o.ticks < 0 && o.trains < 0) o.trains = 1;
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

int Run(const Options& o) {
  kv::Randomize(o.seed);
  kv::Bitmap screen(o.width, o.height);
  kv::MemoryCanvas canvas(screen);
  kv::ShowSequence show(canvas, o.settings);

  std::unique_ptr<kv::ApngWriter> apng;
  kv::Bitmap lastFrame;
  uint64_t lastFrameAt = 0;
  if (o.animate) apng = std::make_unique<kv::ApngWriter>(PathIn(o, "run.png"), o.width, o.height);

  uint64_t now = 0;  // simulated milliseconds
  uint32_t interval = show.Start();
  long tick = 0, trainsDone = 0;
  if (o.frames.count(0)) kv::WritePng(screen, PathIn(o, "frame-0.png"));
  if (apng) lastFrame = screen;

  const auto done = [&] { return o.ticks >= 0 ? tick >= o.ticks : trainsDone >= o.trains; };
  while (!done()) {
    now += interval;
    const kv::ShowMode before = show.Mode();
    interval = show.Tick();
    ++tick;
    if (before == kv::ShowMode::TracksOut && show.Mode() != kv::ShowMode::TracksOut) ++trainsDone;
    if (o.frames.count(tick)) kv::WritePng(screen, PathIn(o, "frame-" + std::to_string(tick) + ".png"));
    if (apng && (tick % o.frameStep == 0 || show.Mode() != before || interval >= 100)) {
      apng->AddFrame(lastFrame, static_cast<uint32_t>(std::max<uint64_t>(1, now - lastFrameAt)));
      lastFrame = screen;
      lastFrameAt = now;
    }
    if (interval == 0) {
      std::fprintf(stderr, "kestrano-play: the show stopped after tick %ld: %s\n", tick,
                   show.FailureText().empty() ? "stopped" : show.FailureText().c_str());
      if (apng) {
        apng->AddFrame(lastFrame, 1000);
        apng->Finish();
      }
      return 1;
    }
  }
  if (apng) {
    apng->AddFrame(lastFrame, static_cast<uint32_t>(std::max<uint64_t>(1, now - lastFrameAt)));
    apng->AddFrame(screen, 1000);
    apng->Finish();
  }
  std::printf("%ld ticks, %ld trains, %.3f s of show time, mode %s at the end\n", tick, trainsDone, now / 1000.0,
              kv::ShowModeName(show.Mode()));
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
