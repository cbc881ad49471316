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
#include "saver/run/ShowSession.h"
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

int Run(const Options& o) {
  // No display: every wake-up of the simulated timer presents.
  kv::ShowScreen monitors{o.monitors, kv::Rect{}, kv::kEveryWake, std::nullopt};
  kv::ShowSession session(o.settings, kv::SessionSeed::Given(o.seed), monitors);
  const kv::ScreenLayout& layout = session.Layout();
  for (const std::string& note : layout.notes) std::fprintf(stderr, "kestrano-play: %s\n", note.c_str());
  const kv::Stage& stage = session.GetStage();
  const int width = layout.virtualScreen.Width(), height = layout.virtualScreen.Height();
  kv::BitmapScreen screen(layout.virtualScreen);
  // The count stops exactly at the last step asked for, however many steps
  // a wake-up runs.
  if (o.ticks >= 0)
    session.SetCountLimit(o.ticks, -1);
  else
    session.SetCountLimit(-1, o.trains);
  const kv::ShowCounts& counts = session.Counts();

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
  session.Start(now);
  kv::Micros wake = session.Wake(now, screen);  // the first frame: every picture whole
  if (o.frames.count(0)) kv::WritePng(screen.Pixels(), PathIn(o, "frame-0.png"));
  if (apng) lastFrame = screen.Pixels();

  while (!session.CountComplete()) {
    const long ticksBefore = counts.steps;
    const kv::ShowMode modeBefore = stage.Show(0).Mode();
    if (o.granularity > 0) wake = (wake + o.granularity - 1) / o.granularity * o.granularity;
    now = wake;
    wake = session.Wake(now, screen);
    for (long t = ticksBefore + 1; t <= counts.steps; ++t)
      if (o.frames.count(t)) kv::WritePng(screen.Pixels(), PathIn(o, "frame-" + std::to_string(t) + ".png"));
    if (apng && !posterSet && counts.firstShowRunSteps >= posterSteps) {
      apng->SetPoster(screen.Pixels());
      posterSet = true;
    }
    if (session.Stopped()) {
      const std::string why = session.FailureText();
      std::fprintf(stderr, "kestrano-play: the show stopped after tick %ld: %s\n", counts.steps,
                   why.empty() ? "stopped" : why.c_str());
      if (apng) {
        apng->AddFrame(lastFrame, 1000);
        apng->Finish();
      }
      return 1;
    }
    const bool longWait = wake - now >= 100'000;
    if (apng && (counts.steps / o.frameStep != ticksBefore / o.frameStep || stage.Show(0).Mode() != modeBefore ||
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
  std::printf("%ld ticks, %ld trains, %.3f s of show time, mode %s at the end\n", counts.steps, counts.trainsDone,
              static_cast<double>(counts.lastStepDue) / 1e6, kv::ShowModeName(stage.Show(0).Mode()));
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
