#include "saver/graphics/Train.h"

#include <gtest/gtest.h>

#include <vector>

#include "saver/base/Random.h"
#include "saver/graphics/MemoryCanvas.h"
#include "saver/trains/CreateTrain.h"

namespace kv {
namespace {

constexpr int kRow = 300;
constexpr Color kTrack = Rgb(255, 255, 255);
constexpr Color kAbove = Rgb(96, 96, 96);

// A train picture whose every pixel tells its column and row; rows 0 and 1
// black as in a composed train, and one black trailing column.
std::unique_ptr<Bitmap> MakeTrainPicture(int width, bool movesRight) {
  auto picture = std::make_unique<Bitmap>(width, kTrainPictureHeight);
  for (int y = 2; y < kTrainPictureHeight; ++y)
    for (int x = 0; x < width; ++x)
      picture->SetPixel(x, y, Rgb(static_cast<uint8_t>(x), static_cast<uint8_t>(x >> 8), static_cast<uint8_t>(y + 100)));
  const int trailing = movesRight ? 0 : width - 1;
  for (int y = 0; y < kTrainPictureHeight; ++y) picture->SetPixel(trailing, y, kBlack);
  return picture;
}

// A screen with the track line and a line just above the band.
Bitmap MakeScreen(int width, int height) {
  Bitmap screen(width, height);
  for (int x = 0; x < width; ++x) {
    screen.SetPixel(x, kRow, kTrack);
    screen.SetPixel(x, kRow - 123, kAbove);
  }
  return screen;
}

int TicksToFinish(TTrain& train) {
  for (int n = 1; n < 100000; ++n) {
    train.Step();
    if (train.CheckFinished()) return n;
  }
  return -1;
}

// Records the ticks in which a given strip is drawn, with where and which frame.
class StripLog : public MemoryCanvas {
 public:
  using MemoryCanvas::MemoryCanvas;
  struct Draw {
    int tick, x, y, frame;
  };
  void CopyBitmapPart(int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy) override {
    if (&src == strip) draws.push_back(Draw{tick, dx, dy, sy / frameHeight});
    MemoryCanvas::CopyBitmapPart(dx, dy, w, h, src, sx, sy);
  }
  const Bitmap* strip = nullptr;
  int frameHeight = 1;
  int tick = 0;
  std::vector<Draw> draws;
};

TEST(TrainRun, RunLastsWindowPlusPicturePlusTwoTicks) {
  struct Case {
    int windowWidth, pictureWidth;
    bool movesRight;
    int ticks;
  };
  for (const Case& c : {Case{1024, 1500, true, 2526}, Case{1024, 1500, false, 2526}, Case{640, 1, true, 643}}) {
    Bitmap screen = MakeScreen(c.windowWidth, 400);
    MemoryCanvas canvas(screen);
    TTrain train(canvas, MakeTrainPicture(c.pictureWidth, c.movesRight), nullptr, c.movesRight, kRow);
    EXPECT_EQ(TicksToFinish(train), c.ticks) << c.pictureWidth;
  }
}

TEST(TrainRun, WithoutATrainTheErrorPictureRuns) {
  RandomGenerator random(3);
  Bitmap screen = MakeScreen(1024, 400);
  MemoryCanvas canvas(screen);
  TTrain train(canvas, random, std::unique_ptr<TTrainList>(), true, kRow);
  EXPECT_EQ(train.GetDescription(), "");
  EXPECT_EQ(train.Parts(), nullptr);
  EXPECT_EQ(TicksToFinish(train), 1024 + 202);

  const Bitmap& error = train.Picture();
  ASSERT_EQ(error.Width(), 200);
  ASSERT_EQ(error.Height(), 124);
  const Color red = Rgb(255, 0, 0), white = Rgb(255, 255, 255);
  EXPECT_EQ(error.Pixel(0, 60), kBlack);
  EXPECT_EQ(error.Pixel(199, 60), kBlack);
  EXPECT_EQ(error.Pixel(1, 1), red);
  EXPECT_EQ(error.Pixel(198, 123), red);
  EXPECT_EQ(error.Pixel(1, 3), white);    // frame (1, 3)-(199, 123)
  EXPECT_EQ(error.Pixel(198, 122), white);
  EXPECT_EQ(error.Pixel(100, 3), white);
  EXPECT_EQ(error.Pixel(10, 60), red);
  // Both texts are written in white into their own bands, inside the frame.
  const auto whiteIn = [&](int top, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = 2; x < 198; ++x) n += error.Pixel(x, y) == white;
    return n;
  };
  EXPECT_GT(whiteIn(30, 55), 100);
  EXPECT_GT(whiteIn(70, 95), 100);
  EXPECT_EQ(whiteIn(4, 30), 0);
  EXPECT_EQ(whiteIn(55, 70), 0);
  EXPECT_EQ(whiteIn(95, 122), 0);
}

// The screen shows picture column c at x = c + counter - W moving right and
// at x = R - 1 - counter + c moving left (counter of the last copy).
TEST(TrainRun, TheFrontEntersFirstAndTheBandShowsThePicture) {
  constexpr int R = 700, W = 900;
  for (bool movesRight : {true, false}) {
    SCOPED_TRACE(movesRight ? "moving right" : "moving left");
    Bitmap screen = MakeScreen(R, 400);
    MemoryCanvas canvas(screen);
    TTrain train(canvas, MakeTrainPicture(W, movesRight), nullptr, movesRight, kRow);
    const Bitmap& picture = train.Picture();
    const auto columnAt = [&](int x, int counter) { return movesRight ? x - counter + W : x + counter - (R - 1); };

    for (int n = 0; n < 11; ++n) train.Step();  // last copy at counter 10
    // Ten columns are in, the front ones: moving right the picture's
    // rightmost, moving left its leftmost.
    for (int x = 0; x < R; ++x) {
      const int c = columnAt(x, 10);
      const bool in = c >= 0 && c < W && (movesRight ? x >= 0 && x < 10 : x >= R - 11 && x < R);
      const Color expected = in ? picture.Pixel(c, 123) : kBlack;
      ASSERT_EQ(screen.Pixel(x, kRow - 1), expected) << "x " << x;
    }
    EXPECT_EQ(columnAt(movesRight ? 9 : R - 10, 10), movesRight ? W - 1 : 1);

    // Well into the run the whole band is the picture, row for row.
    for (int n = 11; n < 801; ++n) train.Step();  // last copy at counter 800
    for (int y = kRow - 122; y < kRow; ++y)
      for (int x = 0; x < R; ++x) {
        const int c = columnAt(x, 800);
        const Color expected = c >= 0 && c < W ? picture.Pixel(c, y - kRow + 124) : kBlack;
        ASSERT_EQ(screen.Pixel(x, y), expected) << "x " << x << " y " << y;
      }
    for (int x = 0; x < R; ++x) ASSERT_EQ(screen.Pixel(x, kRow), kTrack);
  }
}

// The edge columns show, in every tick, the picture column that is there and
// black before the train arrives and after it has gone; the rows below and
// above the band (the track, the overhead wire) stay whole all the while.
// Both a train narrower and one wider than the window.
TEST(TrainRun, TheEdgeColumnsShowWhatIsThereAndTheRowsAroundTheBandStayWhole) {
  struct Case {
    int R, W;
  };
  for (const Case& k : {Case{500, 300}, Case{400, 700}}) {
    for (bool movesRight : {true, false}) {
      SCOPED_TRACE(testing::Message() << (movesRight ? "moving right" : "moving left") << " R " << k.R << " W " << k.W);
      Bitmap screen = MakeScreen(k.R, 400);
      MemoryCanvas canvas(screen);
      TTrain train(canvas, MakeTrainPicture(k.W, movesRight), nullptr, movesRight, kRow);
      const Bitmap& picture = train.Picture();
      const auto columnAt = [&](int x, int counter) {
        return movesRight ? x - counter + k.W : x + counter - (k.R - 1);
      };
      for (int counter = 0; !train.CheckFinished(); ++counter) {
        train.Step();
        for (int x : {0, k.R - 1}) {
          const int c = columnAt(x, counter);
          for (int y = kRow - 122; y < kRow; ++y) {
            const Color expected = c >= 0 && c < k.W ? picture.Pixel(c, y - kRow + 124) : kBlack;
            ASSERT_EQ(screen.Pixel(x, y), expected) << "counter " << counter << " x " << x << " y " << y;
          }
        }
        for (int x = 0; x < k.R; ++x) {
          ASSERT_EQ(screen.Pixel(x, kRow), kTrack) << "counter " << counter << " x " << x;
          ASSERT_EQ(screen.Pixel(x, kRow - 123), kAbove) << "counter " << counter << " x " << x;
        }
      }
    }
  }
}

TEST(TrainRun, AfterTheRunTheBandIsBlackAndTheTrackUntouched) {
  constexpr int R = 500;
  for (bool movesRight : {true, false}) {
    SCOPED_TRACE(movesRight ? "moving right" : "moving left");
    Bitmap screen = MakeScreen(R, 400);
    MemoryCanvas canvas(screen);
    TTrain train(canvas, MakeTrainPicture(300, movesRight), nullptr, movesRight, kRow);
    TicksToFinish(train);
    train.Release();
    for (int x = 0; x < R; ++x) {
      for (int y = kRow - 122; y < kRow; ++y) ASSERT_EQ(screen.Pixel(x, y), kBlack) << x << "," << y;
      ASSERT_EQ(screen.Pixel(x, kRow), kTrack) << x;
      ASSERT_EQ(screen.Pixel(x, kRow - 123), kAbove) << x;
    }
    EXPECT_EQ(canvas.PenColor(), kBlack);
    EXPECT_EQ(canvas.BrushColor(), kBlack);
  }
}

// A part of 16 frames and period 5: drawn first in tick 6 with its start
// frame, then every 5 ticks with the next frame (backwards moving left),
// and carried along by the scroll in between.
TEST(TrainRun, AnimatedPartsAreDueEveryPeriodInTheirDirectionsOrder) {
  constexpr int R = 600, W = 400, kFrameHeight = 4, kStripWidth = 3;
  constexpr uint16_t kX = 20, kTop = 30, kVehiclePosition = 10;  // a part near the front
  auto strip = std::make_unique<Bitmap>(kStripWidth, 16 * kFrameHeight);
  for (int f = 0; f < 16; ++f)
    for (int y = 0; y < kFrameHeight - 1; ++y)  // the last row of a frame is the black separator
      for (int x = 0; x < kStripWidth; ++x) strip->SetPixel(x, f * kFrameHeight + y, Rgb(250, static_cast<uint8_t>(f), 1));

  for (bool movesRight : {true, false}) {
    SCOPED_TRACE(movesRight ? "moving right" : "moving left");
    RandomGenerator random(movesRight ? 5 : 6);
    auto parts = std::make_unique<TAnimList>();
    TAnimObject& part = parts->AddAnimation(random, 10169, kX, kTop, 16, 5, kVehiclePosition);
    part.Strip = std::make_unique<Bitmap>(*strip);
    part.FrameRows = kFrameHeight - 1;
    const int startFrame = part.Frame;
    const Bitmap* stripSeen = part.Strip.get();

    Bitmap screen = MakeScreen(R, 400);
    StripLog canvas(screen);
    canvas.strip = stripSeen;
    canvas.frameHeight = kFrameHeight;
    TTrain train(canvas, MakeTrainPicture(W, movesRight), std::move(parts), movesRight, kRow);
    for (canvas.tick = 1; canvas.tick <= 40; ++canvas.tick) train.Step();

    ASSERT_EQ(canvas.draws.size(), 7u);  // ticks 6, 11, ..., 36
    for (size_t k = 0; k < canvas.draws.size(); ++k) {
      const StripLog::Draw& d = canvas.draws[k];
      const int counter = d.tick - 1;
      EXPECT_EQ(d.tick, 6 + 5 * static_cast<int>(k));
      EXPECT_EQ(d.frame, ((movesRight ? startFrame + static_cast<int>(k) : startFrame - static_cast<int>(k)) + 16) % 16);
      EXPECT_EQ(d.x, movesRight ? counter - kVehiclePosition + kX : R + kVehiclePosition + kX - counter - 2);
      EXPECT_EQ(d.y, kRow - kTop);
    }
    // Four ticks after the last draw (tick 36) the frame has moved four pixels.
    const StripLog::Draw& last = canvas.draws.back();
    const int shifted = last.x + (movesRight ? 4 : -4);
    EXPECT_EQ(screen.Pixel(shifted, kRow - kTop), Rgb(250, static_cast<uint8_t>(last.frame), 1));
    EXPECT_EQ(screen.Pixel(shifted + kStripWidth - 1, kRow - kTop + kFrameHeight - 2),
              Rgb(250, static_cast<uint8_t>(last.frame), 1));
  }
}

TEST(TrainRun, OnAPaletteScreenSelectsOnceRemembersAndRestores) {
  Bitmap screen = MakeScreen(300, 400);
  MemoryCanvas canvas(screen);
  SetPaletteDeviceProbe([] { return true; });
  TTrain train(canvas, MakeTrainPicture(50, true), nullptr, true, kRow);
  SetPaletteDeviceProbe(nullptr);
  const std::string ours = std::to_string(reinterpret_cast<PaletteToken>(&train.Picture()));
  train.Step();
  train.Step();
  train.Release();
  // The log names the palette each call replaced.
  const std::vector<std::string> expected = {"select 0", "select " + ours, "restore 0"};
  EXPECT_EQ(canvas.PaletteLog(), expected);
}

// Records the rectangles the train asks the canvas to scroll.
class ScrollLog : public MemoryCanvas {
 public:
  using MemoryCanvas::MemoryCanvas;
  Rect ScrollHorizontally(const Rect& r, int dx) override {
    scrolled = Union(scrolled, r);
    return MemoryCanvas::ScrollHorizontally(r, dx);
  }
  void MoveHorizontally(const Rect& r, int dx) override {
    scrolled = Union(scrolled, r);
    MemoryCanvas::MoveHorizontally(r, dx);
  }
  Rect scrolled;
};

// On a 3840-pixel-wide screen a step of a real train (the steam train, with
// its rods and smoke) changes no pixel outside the train's box (the columns
// the picture covers and the one it leaves), and after the first step, which
// finds out what the band holds, it scrolls nothing outside it either: a
// step's work follows the train, not the screen.
TEST(TrainRun, AStepOnAWideScreenTouchesOnlyTheTrainsBox) {
  constexpr int R = 3840, kSampleEvery = 127;
  for (bool movesRight : {true, false}) {
    SCOPED_TRACE(movesRight ? "moving right" : "moving left");
    ShowChance chance(1);
    chance.categoryTrainCounter = PlaceInCategory(12);
    Bitmap screen = MakeScreen(R, kRow + 2);
    ScrollLog canvas(screen);
    TTrain train(canvas, chance, TrainCategory(12), movesRight, kRow, true);
    const int W = train.Picture().Width();
    ASSERT_GT(W, 300);
    Bitmap before;
    int steps = 0, sampled = 0;
    for (int counter = 0; !train.CheckFinished(); ++counter, ++steps) {
      const bool sample = counter % kSampleEvery == 1;
      if (sample) before = screen;
      canvas.TakeChangedRect();
      canvas.scrolled = Rect{};
      train.Step();
      const Rect box = movesRight ? Rect{counter - W - 1, kRow - kTrainPictureHeight, counter + 1, kRow}
                                  : Rect{R - 2 - counter, kRow - kTrainPictureHeight, R - counter + W, kRow};
      const Rect changed = canvas.TakeChangedRect();
      ASSERT_EQ(Union(changed, box), box) << "counter " << counter;
      if (counter > 0) {
        ASSERT_EQ(Union(canvas.scrolled, box), box) << "counter " << counter;
      }
      if (!sample) continue;
      ++sampled;
      const uint32_t* now = screen.Pixels().data();
      const uint32_t* then = before.Pixels().data();
      for (int y = 0; y < screen.Height(); ++y)
        for (int x = 0; x < R; ++x) {
          const size_t i = static_cast<size_t>(y) * R + x;
          if ((x < box.left || x >= box.right || y < box.top || y >= box.bottom) && now[i] != then[i]) {
            FAIL() << "counter " << counter << " changed x " << x << " y " << y;
          }
        }
    }
    EXPECT_EQ(steps, R + W + 2);
    EXPECT_GT(sampled, 30);
  }
}

TEST(TrainPicture, AnEmptyTrainIsOneBlackColumnAndAppendingWidens) {
  for (bool movesRight : {true, false}) {
    TTrainList empty(movesRight);
    RandomGenerator random;
    std::unique_ptr<Bitmap> picture = CreateTrainBitmap(random, &empty);
    EXPECT_EQ(picture->Width(), 1);
    EXPECT_EQ(picture->Height(), 124);
    EXPECT_EQ(picture->Pixel(0, 100), kBlack);
    EXPECT_EQ(CreateAnimList(random, &empty), nullptr);
  }
  Bitmap train(2, 124, Rgb(1, 1, 1));
  Bitmap part(3, 124, Rgb(9, 9, 9));
  AppendBitmap(train, part);
  ASSERT_EQ(train.Width(), 5);
  EXPECT_EQ(train.Pixel(1, 0), Rgb(1, 1, 1));
  EXPECT_EQ(train.Pixel(2, 123), Rgb(9, 9, 9));
  EXPECT_EQ(train.Pixel(4, 0), Rgb(9, 9, 9));
}

}  // namespace
}  // namespace kv
