// The show's per-tick cost against its floor, the cost of composing each
// train, the train run's first tick with the train made at its turn or ahead
// in the dark pause, and a whole fixed-order cycle.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "saver/base/Random.h"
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
void PrepareTrain(int train) { kv::CategoryTrainCounter() = kv::PlaceInCategory(train); }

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

// One TrainRun tick of a real train on a 1920 x 1080 screen: train 12, the
// steam train, whose rods, carrying wheel and smoke are redrawn as they fall due.
void BM_TrainTick(benchmark::State& state) {
  kv::Randomize(1);
  kv::Bitmap screen(kScreenWidth, kScreenHeight);
  kv::MemoryCanvas canvas(screen);
  std::unique_ptr<kv::TTrain> train;
  const auto newTrain = [&] {
    PrepareTrain(12);
    train = std::make_unique<kv::TTrain>(canvas, 2, true, kRow, true);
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
BENCHMARK(BM_TrainTick);

// Composition, rendering, the animation list and its strips of train n.
void BM_CreateTrain(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  kv::Randomize(7);
  kv::Bitmap screen(kScreenWidth, kScreenHeight);
  kv::MemoryCanvas canvas(screen);
  for (auto _ : state) {
    PrepareTrain(n);
    try {
      kv::TTrain train(canvas, kv::TrainCategory(n), n % 2 == 0, kRow, true);
      benchmark::DoNotOptimize(train.Picture().Width());
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
  }
}
BENCHMARK(BM_CreateTrain)->DenseRange(1, 18)->Unit(benchmark::kMicrosecond);

// The train run's first tick, which made the whole train when nothing was
// prepared (range 0) and only draws when the dark pause prepared it (1). The
// saver's goal: no frame over 25 ms, and a frame holds this tick.
void BM_TrainRunFirstTick(benchmark::State& state) {
  const bool prepared = state.range(0) != 0;
  kv::SaverSettings settings;
  settings.TrainType = 1;
  settings.PauseDarkness = 0;
  kv::Randomize(5);
  kv::CategoryTrainCounter() = 0;
  kv::Bitmap screen(kScreenWidth, kScreenHeight);
  kv::MemoryCanvas canvas(screen);
  for (auto _ : state) {
    state.PauseTiming();
    kv::ShowSequence show(canvas, settings);
    show.Start();
    if (prepared) show.PrepareNextTrain();
    while (show.Mode() != kv::ShowMode::TrainRun && show.Tick() != 0) {
    }
    state.ResumeTiming();
    if (show.Tick() == 0) {
      state.SkipWithError(show.FailureText().c_str());
      return;
    }
  }
}
BENCHMARK(BM_TrainRunFirstTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(18);

// A whole fixed-order cycle of the 18 trains, no pauses, headless: the
// time per tick over the whole cycle (tracks, trains, corner pictures).
void BM_ShowCycle(benchmark::State& state) {
  kv::SaverSettings settings;
  settings.TrainType = 1;
  settings.PauseDarkness = 0;
  settings.ShowLogo = false;
  int64_t ticks = 0;
  for (auto _ : state) {
    kv::Randomize(11);
    kv::CategoryTrainCounter() = 0;
    kv::Bitmap screen(kScreenWidth, kScreenHeight);
    kv::MemoryCanvas canvas(screen);
    kv::ShowSequence show(canvas, settings);
    show.Start();
    int trains = 0;
    while (trains < 18) {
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
    kv::Randomize(3);
    kv::CategoryTrainCounter() = 0;
    kv::Stage stage(layout, settings);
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

}  // namespace
