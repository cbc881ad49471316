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

#include "saver/config/Settings.h"
#include "saver/config/SettingOptions.h"
#include "saver/graphics/FadeLogo.h"
#include "saver/graphics/MemoryCanvas.h"
#include "saver/graphics/PngWriter.h"
#include "saver/graphics/Train.h"
#include "saver/run/FrameDriver.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/ShowSequence.h"
#include "saver/run/StepPacer.h"
#include "saver/trains/CreateTrain.h"
#include "tools/kestrano-play/PlayOptions.h"

namespace {

using Options = kv::PlayOptions;

std::string PathIn(const Options& o, const std::string& name) { return (std::filesystem::path(o.out) / name).string(); }

// The train picture with every animated part drawn at its start frame, its
// random choices drawn from a show seeded with `seed`.
std::unique_ptr<kv::Bitmap> ComposeForDocs(int train, bool movesRight, uint32_t seed) {
  const uint8_t category = kv::TrainCategory(train);
  kv::ShowChance chance(seed);
  chance.categoryTrainCounter = kv::PlaceInCategory(train);
  std::unique_ptr<kv::TTrainList> list = kv::CreateTrain(chance, category, movesRight, true);
  std::unique_ptr<kv::Bitmap> picture = kv::CreateTrainBitmap(chance.random, list.get());
  std::unique_ptr<kv::TAnimList> parts = kv::CreateAnimList(chance.random, list.get());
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
  const int trains = kv::TrainCount();
  for (int n = 1; n <= trains; ++n)
    for (bool movesRight : {true, false}) {
      std::unique_ptr<kv::Bitmap> picture = ComposeForDocs(n, movesRight, o.seed + n);
      kv::WritePng(*picture, PathIn(o, "train-" + std::to_string(n) + (movesRight ? "-right" : "-left") + ".png"));
    }
  std::printf("wrote %d train pictures to %s\n", 2 * trains, o.out.c_str());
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
    if (show == 0 && before == kv::ShowMode::TrainRun) ++trainSteps;
    done = o.ticks >= 0 ? tick >= o.ticks : trainsDone >= o.trains;
  }
  const Options& o;
  const kv::Stage& stage;
  long tick = 0, trainsDone = 0;
  long trainSteps = 0;      // of the first show's train runs
  kv::Micros showTime = 0;  // when the last step counted was due
  bool done = false;
  std::vector<long> framesDue;
};

int Run(const Options& o) {
  const kv::ScreenLayout layout = kv::LayoutScreens(o.monitors, o.settings.Monitors, o.settings.PixelSize);
  for (const std::string& note : layout.notes) std::fprintf(stderr, "kestrano-play: %s\n", note.c_str());
  // No display: every wake-up of the simulated timer presents.
  kv::FrameDriver driver(layout, o.settings, kv::SessionChances(o.seed, layout.shows.size()), kv::kEveryWake);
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

  // The animation's still image: the first train when its front has
  // crossed half the first show.
  const long posterSteps =
      layout.shows.empty() ? 0 : layout.shows.front().destination.Width() / layout.shows.front().factor / 2;
  bool posterSet = false;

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
    if (apng && !posterSet && tally.trainSteps >= posterSteps) {
      apng->SetPoster(screen.Pixels());
      posterSet = true;
    }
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
  Options o;
  try {
    o = kv::ParsePlayOptions(argc, argv);
  } catch (const kv::PlayUsageError& e) {
    std::fprintf(stderr, "kestrano-play: %s (see --help)\n", e.what());
    return kv::kUsageExitCode;
  }
  for (const std::string& warning : o.warnings) std::fprintf(stderr, "kestrano-play: warning: %s\n", warning.c_str());
  if (o.help || o.version) {
    std::fputs((o.help ? kv::PlayHelpText() : kv::PlayVersionText() + "\n").c_str(), stdout);
    return 0;
  }
  try {
    std::filesystem::create_directories(o.out);
    return o.composeTrains ? ComposeTrains(o) : Run(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kestrano-play: %s\n", e.what());
    return 1;
  }
}
