// Long runs of the show, seed by seed, draw exactly the pixels they drew when
// these checksums were recorded: a change that is meant to make drawing
// cheaper must not change a single pixel of any step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "saver/graphics/MemoryCanvas.h"
#include "saver/run/ShowSequence.h"

namespace kv {
namespace {

// A checksum of rows [top, bottom) of the picture, chained onto `sum`: eight
// lanes of shift-and-add mixing, cheap enough to run every few steps.
uint64_t Checksum(const Bitmap& picture, int top, int bottom, uint64_t sum) {
  constexpr int kLanes = 8;
  uint32_t lane[kLanes];
  for (int k = 0; k < kLanes; ++k) lane[k] = static_cast<uint32_t>(sum >> (k * 4)) + k;
  const uint32_t* p = picture.Pixels().data() + static_cast<size_t>(top) * picture.Width();
  const size_t n = static_cast<size_t>(bottom - top) * picture.Width();
  size_t i = 0;
  for (; i + kLanes <= n; i += kLanes)
    for (int k = 0; k < kLanes; ++k) {
      const uint32_t x = lane[k] ^ p[i + k];
      lane[k] = x + (x << 10) + (x >> 6) + 0x7F4A7C15u;
    }
  for (; i < n; ++i) lane[0] = (lane[0] ^ p[i]) * 0x9E3779B1u;
  uint64_t result = sum;
  for (int k = 0; k < kLanes; ++k) result = (result ^ lane[k]) * 0x100000001B3ull;
  return result;
}

struct RecordedRun {
  const char* what;
  uint32_t seed;
  int width, height;
  bool desktop;  // Clear Screen off over a patterned picture
  int trainType;
  // One checksum per train (from the start, or the end of the train
  // before, until its tracks are gone), and the steps all trains took.
  std::vector<uint64_t> checksums;
  long steps;
};

// Runs `run` for as many trains as it has checksums. The train's band (and
// the rows next to it) is summed after every fourth step of a train run
// (more often than a 60 Hz screen shows one), the whole picture after every
// change of phase and every 64th step.
void Play(const RecordedRun& run, std::vector<uint64_t>& checksums, long& steps) {
  Bitmap picture(run.width, run.height);
  if (run.desktop)
    for (int y = 0; y < run.height; ++y)
      for (int x = 0; x < run.width; ++x)
        picture.SetPixel(x, y, Rgb(static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 3), static_cast<uint8_t>((x / 16 + y / 16) * 40)));
  MemoryCanvas canvas(picture);
  SaverSettings settings;
  settings.ClearScreen = !run.desktop;
  settings.TrainType = run.trainType;
  ShowSequence show(canvas, settings, ShowChance(run.seed));
  show.Start();
  uint64_t sum = 0;
  steps = 0;
  while (checksums.size() < run.checksums.size()) {
    const ShowMode before = show.Mode();
    ASSERT_NE(show.Tick(), 0u) << show.FailureText();
    ++steps;
    if (steps % 64 == 0 || show.Mode() != before) {
      sum = Checksum(picture, 0, run.height, sum);
    } else if (before == ShowMode::TrainRun && steps % 4 == 0) {
      sum = Checksum(picture, std::max(0, show.TrackY() - 124), std::min(run.height, show.TrackY() + 2), sum);
    }
    if (before == ShowMode::TracksOut && show.Mode() != ShowMode::TracksOut) {
      checksums.push_back(sum);
      sum = 0;
    }
  }
}

TEST(ShowChecksums, LongRunsDrawTheRecordedPixels) {
  const RecordedRun runs[] = {
      {"seed 1", 1, 640, 480, false, 0, {2906147279383439590u, 3639050610230804512u}, 7270},
      {"seed 2", 2, 640, 480, false, 0, {12966716432228756946u, 12892111057067416455u}, 7360},
      {"seed 3, fixed order", 3, 640, 480, false, 1, {10591890949648991043u, 7147689488731783957u}, 5850},
      {"seed 4, over the desktop", 4, 800, 600, true, 0, {12124023168746349598u}, 5225},
  };
  for (const RecordedRun& run : runs) {
    SCOPED_TRACE(run.what);
    std::vector<uint64_t> checksums;
    long steps = 0;
    Play(run, checksums, steps);
    EXPECT_EQ(steps, run.steps);
    EXPECT_EQ(checksums, run.checksums);
  }
}

}  // namespace
}  // namespace kv
