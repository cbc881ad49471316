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
#include "saver/graphics/FadeLogo.h"
#include "saver/graphics/MemoryCanvas.h"
#include "saver/graphics/PngWriter.h"
#include "saver/graphics/Train.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/ShowSequence.h"
#include "saver/run/Stage.h"
#include "saver/run/StepPacer.h"
#include "saver/trains/CreateTrain.h"
#include "tools/kestrano-play/PlayOptions.h"

namespace {

using Options = kv::PlayOptions;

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

// The virtual screen as a front end keeps it: each present copies the
// blocks that changed.
void Present(kv::Stage& stage, kv::Bitmap& screen) {
  const kv::Rect vs = stage.Layout().virtualScreen;
  for (const kv::Stage::Frame& f : stage.TakeFrames()) {
    uint32_t* origin = screen.MutablePixels() + static_cast<size_t>(f.destination.top - vs.top) * screen.Width() +
                       (f.destination.left - vs.left);
    kv::EnlargePixels(*f.picture, f.changed, f.factor, origin, static_cast<size_t>(screen.Width()));
  }
}

int Run(const Options& o) {
  kv::Randomize(o.seed);
  const kv::ScreenLayout layout = kv::LayoutScreens(o.monitors, o.settings.Monitors, o.settings.PixelSize);
  for (const std::string& note : layout.notes) std::fprintf(stderr, "kestrano-play: %s\n", note.c_str());
  kv::Stage stage(layout, o.settings);
  const int width = layout.virtualScreen.Width(), height = layout.virtualScreen.Height();
  kv::Bitmap screen(width, height);

  std::unique_ptr<kv::ApngWriter> apng;
  kv::Bitmap lastFrame;
  kv::Micros lastFrameAt = 0;
  if (o.animate) apng = std::make_unique<kv::ApngWriter>(PathIn(o, "run.png"), width, height);

  kv::Micros now = 0;  // simulated
  stage.Start(now);
  Present(stage, screen);
  long tick = 0, trainsDone = 0;
  kv::Micros showTime = 0;  // when the last step counted was due
  bool done = o.ticks >= 0 ? o.ticks == 0 : o.trains == 0;
  // The animation's still image: the first train when its front has
  // crossed half the first show.
  long trainSteps = 0;
  const long posterSteps =
      layout.shows.empty() ? 0 : layout.shows.front().destination.Width() / layout.shows.front().factor / 2;
  bool posterSet = false;
  std::vector<long> framesDue;
  if (o.frames.count(0)) kv::WritePng(screen, PathIn(o, "frame-0.png"));
  if (apng) lastFrame = screen;

  // Counts by the steps themselves, so that a wake-up that runs many steps
  // counts them all and the count stops exactly at the last one asked for.
  const auto countStep = [&](size_t show, kv::Micros due, kv::ShowMode before) {
    if (done) return;
    ++tick;
    showTime = due;
    if (before == kv::ShowMode::TracksOut && stage.Show(show).Mode() != kv::ShowMode::TracksOut) ++trainsDone;
    if (o.frames.count(tick)) framesDue.push_back(tick);
    if (show == 0 && before == kv::ShowMode::TrainRun) ++trainSteps;
    done = o.ticks >= 0 ? tick >= o.ticks : trainsDone >= o.trains;
  };
  while (!done) {
    const long ticksBefore = tick;
    const kv::ShowMode modeBefore = stage.Show(0).Mode();
    kv::Micros wake = now + stage.TimeUntilNextStep(now);
    if (o.granularity > 0) wake = (wake + o.granularity - 1) / o.granularity * o.granularity;
    now = wake;
    stage.Advance(now, countStep);
    Present(stage, screen);
    for (long t : framesDue) kv::WritePng(screen, PathIn(o, "frame-" + std::to_string(t) + ".png"));
    framesDue.clear();
    if (apng && !posterSet && trainSteps >= posterSteps) {
      apng->SetPoster(screen);
      posterSet = true;
    }
    if (stage.Stopped()) {
      const std::string why = stage.FailureText();
      std::fprintf(stderr, "kestrano-play: the show stopped after tick %ld: %s\n", tick,
                   why.empty() ? "stopped" : why.c_str());
      if (apng) {
        apng->AddFrame(lastFrame, 1000);
        apng->Finish();
      }
      return 1;
    }
    const bool longWait = stage.TimeUntilNextStep(now) >= 100'000;
    if (apng && (tick / o.frameStep != ticksBefore / o.frameStep || stage.Show(0).Mode() != modeBefore || longWait)) {
      apng->AddFrame(lastFrame, static_cast<uint32_t>(std::max<kv::Micros>(1, (now - lastFrameAt) / 1000)));
      lastFrame = screen;
      lastFrameAt = now;
    }
  }
  if (apng) {
    apng->AddFrame(lastFrame, static_cast<uint32_t>(std::max<kv::Micros>(1, (now - lastFrameAt) / 1000)));
    apng->AddFrame(screen, 1000);
    apng->Finish();
  }
  std::printf("%ld ticks, %ld trains, %.3f s of show time, mode %s at the end\n", tick, trainsDone,
              static_cast<double>(showTime) / 1e6, kv::ShowModeName(stage.Show(0).Mode()));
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
