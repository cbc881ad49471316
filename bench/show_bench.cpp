// The show's per-tick cost against its floor, the cost of composing each
// train, the train run's first tick with the train made at its turn or ahead
// in the dark pause, and a whole fixed-order cycle.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "saver/graphics/MemoryCanvas.h"
#include "saver/graphics/Train.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/ShowSequence.h"
#include "saver/graphics/EnlargePixels.h"
#include "saver/run/Stage.h"
#include "saver/trains/CreateTrain.h"

namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080, kRow = 700;

// Makes the next fixed-order composition of the category give train n.
void PrepareTrain(kv::ShowChance& chance, int train) { chance.categoryTrainCounter = kv::PlaceInCategory(train); }

// The floor of a train tick: moving the 122-row band by one pixel.
void BM_BandMemmove(benchmark::State& state) {
  kv::Bitmap screen(kScreenWidth, kScreenHeight);
  for (auto _ : state) {
    for (int y = kRow - kv::kTrainBandHeight; y < kRow; ++y) {
      uint32_t* row = screen.Row(y);
      std::memmove(row + 1, row, sizeof(uint32_t) * (kScreenWidth - 2));
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BandMemmove);

// TrainRun ticks of a real train on a 1920 x 1080 screen: train 12, the
// steam train, whose rods, carrying wheel and smoke are redrawn as they fall
// due; a new one whenever it has left.
void RunTrainTicks(benchmark::State& state, bool movingRight) {
  kv::ShowChance chance(1);
  kv::Bitmap screen(kScreenWidth, kScreenHeight);
  kv::MemoryCanvas canvas(screen);
  std::unique_ptr<kv::TTrain> train;
  const auto newTrain = [&] {
    PrepareTrain(chance, 12);
    train = std::make_unique<kv::TTrain>(canvas, chance, 2, movingRight, kRow, true);
  };
  try {
    newTrain();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  for (auto _ : state) {
    train->Step();
    if (train->CheckFinished()) {
      state.PauseTiming();
      train->Release();
      newTrain();
      state.ResumeTiming();
    }
  }
}

void BM_TrainTick(benchmark::State& state) { RunTrainTicks(state, true); }
BENCHMARK(BM_TrainTick);

// The same train moving left: the band's rows move onto themselves the other
// way (memmove forwards).
void BM_TrainTickLeft(benchmark::State& state) { RunTrainTicks(state, false); }
BENCHMARK(BM_TrainTickLeft);

// One step of the same train plus one present of what it changed (copied
// into a screen buffer of the show's width) on shows 1024, 1920 and 3840
// pixels wide. Only steps with the whole train on the show are timed, so
// that the widths differ in nothing but the width: a step's cost should
// follow the train, not the show.
void BM_TrainStepAndPresent(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  constexpr int kTrain = 2, kHeight = 130, kTrackRow = 126;
  kv::ShowChance chance(1);
  kv::Bitmap picture(width, kHeight);
  kv::MemoryCanvas canvas(picture);
  std::vector<uint32_t> screen(static_cast<size_t>(width) * kHeight);
  std::unique_ptr<kv::TTrain> train;
  int length = 0, counter = 0;
  // A new train, run untimed until the whole of it is on the show.
  const auto newTrain = [&] {
    if (train) train->Release();
    PrepareTrain(chance, kTrain);
    train = std::make_unique<kv::TTrain>(canvas, chance, kv::TrainCategory(kTrain), true, kTrackRow, true);
    length = train->Picture().Width();
    for (counter = 0; counter < length + 1; ++counter) train->Step();
    canvas.TakeChangedRect();
  };
  try {
    newTrain();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  for (auto _ : state) {
    train->Step();
    ++counter;
    kv::EnlargePixels(picture, canvas.TakeChangedRect(), 1, screen.data(), static_cast<size_t>(width));
    if (counter >= width - 1) {
      state.PauseTiming();
      newTrain();
      state.ResumeTiming();
    }
  }
  state.counters["train_length"] = length;
}
BENCHMARK(BM_TrainStepAndPresent)->Arg(1024)->Arg(1920)->Arg(3840);

// Composition, rendering, the animation list and its strips of train n.
void BM_CreateTrain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  kv::ShowChance chance(7);
  kv::Bitmap screen(kScreenWidth, kScreenHeight);
  kv::MemoryCanvas canvas(screen);
  for (auto _ : state) {
    PrepareTrain(chance, n);
    try {
      kv::TTrain train(canvas, chance, kv::TrainCategory(n), n % 2 == 0, kRow, true);
      benchmark::DoNotOptimize(train.Picture().Width());
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
  }
}
BENCHMARK(BM_CreateTrain)->DenseRange(1, kv::TrainCount())->Unit(benchmark::kMicrosecond);

// The train run's first tick, which made the whole train when nothing was
// prepared (range 0) and only draws when the dark pause prepared it (1). The
// saver's goal: no frame over 25 ms, and a frame holds this tick.
void BM_TrainRunFirstTick(benchmark::State& state) {
  const bool prepared = state.range(0) != 0;
  kv::SaverSettings settings;
  settings.TrainType = 1;
  settings.PauseDarkness = 0;
  // Each show takes over from the one before, so the iterations run
  // through the trains of the fixed order.
  kv::ShowChance chance(5);
  kv::Bitmap screen(kScreenWidth, kScreenHeight);
  kv::MemoryCanvas canvas(screen);
  for (auto _ : state) {
    state.PauseTiming();
    kv::ShowSequence show(canvas, settings, chance);
    show.Start();
    if (prepared) show.PrepareNextTrain();
    while (show.Mode() != kv::ShowMode::TrainRun && show.Tick() != 0) {
    }
    state.ResumeTiming();
    if (show.Tick() == 0) {
      state.SkipWithError(show.FailureText().c_str());
      return;
    }
    chance = show.ChanceToHandOn();
  }
}
BENCHMARK(BM_TrainRunFirstTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(kv::TrainCount());

// A whole fixed-order cycle of the table's trains, no pauses, headless: the
// time per tick over the whole cycle (tracks, trains, corner pictures).
void BM_ShowCycle(benchmark::State& state) {
  kv::SaverSettings settings;
  settings.TrainType = 1;
  settings.PauseDarkness = 0;
  settings.ShowLogo = false;
  int64_t ticks = 0;
  for (auto _ : state) {
    kv::Bitmap screen(kScreenWidth, kScreenHeight);
    kv::MemoryCanvas canvas(screen);
    kv::ShowSequence show(canvas, settings, kv::ShowChance(11));
    show.Start();
    int trains = 0;
    while (trains < kv::TrainCount()) {
      const kv::ShowMode before = show.Mode();
      if (show.Tick() == 0) {
        state.SkipWithError(show.FailureText().c_str());
        return;
      }
      ++ticks;
      if (before == kv::ShowMode::TracksOut && show.Mode() != kv::ShowMode::TracksOut) ++trains;
    }
  }
  state.counters["ticks"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kAvgIterations);
  state.counters["per_tick"] =
      benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ShowCycle)->Unit(benchmark::kMillisecond)->Iterations(3);

// The show under the default 15.625 ms clock of Windows 10 and later, paced
// by the clock: how far the steps run in 60 s of show time fall from the
// designed 60 s / interval (pace_error_pct), per speed setting. The time
// measured is the CPU cost of the whole simulated minute.
void BM_PaceOnWindowsClock(benchmark::State& state) {
  const int32_t speed = static_cast<int32_t>(state.range(0));
  constexpr kv::Micros kClock = 15'625, kShowTime = 60'000'000;
  kv::SaverSettings settings;
  settings.PauseDarkness = 0;
  settings.SpeedTrainMove = speed;
  const kv::ScreenLayout layout = kv::LayoutScreens({kv::MonitorArea{kv::Rect{0, 0, 1024, 768}, true}}, 0, 0);
  double error = 0;
  for (auto _ : state) {
    kv::Stage stage(layout, settings, 3);
    stage.Start(0);
    int64_t steps = 0;
    for (kv::Micros now = 0; now <= kShowTime;) {
      steps += stage.Advance(now);
      const kv::Micros due = now + stage.TimeUntilNextStep(now);
      now = (due + kClock - 1) / kClock * kClock;
    }
    if (stage.Stopped()) {
      state.SkipWithError(stage.FailureText().c_str());
      return;
    }
    const double designed = static_cast<double>(kShowTime) / ((7 - speed) * 1000);
    error = (static_cast<double>(steps) / designed - 1) * 100;
  }
  state.counters["pace_error_pct"] = error;
}
BENCHMARK(BM_PaceOnWindowsClock)->Arg(1)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond)->Iterations(1);

// A whole 1280 x 720 picture enlarged to 3840 x 2160 (pixel size 3), as an
// X11 front end without a scaler does after a repaint.
void BM_EnlargeWholeFrame(benchmark::State& state) {
  kv::Bitmap picture(1280, 720, kv::Rgb(10, 20, 30));
  std::vector<uint32_t> screen(3840u * 2160u);
  for (auto _ : state) {
    kv::EnlargePixels(picture, kv::Rect{0, 0, 1280, 720}, 3, screen.data(), 3840);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_EnlargeWholeFrame)->Unit(benchmark::kMicrosecond);

// What a 4K show (pixel size 3) enlarges per frame while a train runs: the
// train's box, 600 x 125 show pixels, into a 3840-pixel-wide screen.
void BM_EnlargeTrainBox(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  kv::Bitmap picture(1280, 720, kv::Rgb(10, 20, 30));
  std::vector<uint32_t> screen(1280u * factor * 720u * factor);
  for (auto _ : state) {
    kv::EnlargePixels(picture, kv::Rect{300, 500, 900, 625}, factor, screen.data(), 1280u * factor);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_EnlargeTrainBox)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
