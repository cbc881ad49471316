#include "saver/run/ShowSequence.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "saver/base/Random.h"
#include "saver/graphics/FadeLogo.h"
#include "saver/graphics/MemoryCanvas.h"
#include "saver/graphics/Pictures.h"
#include "saver/graphics/Tracks.h"
#include "saver/graphics/Train.h"
#include "saver/trains/CreateTrain.h"

namespace kv {
namespace {

constexpr Color kDesktop = Rgb(0, 0, 128);

// Settings whose trains come from category 4, which the table does not
// have: the error picture runs, so these tests need no vehicle pictures.
SaverSettings ErrorTrainSettings() {
  SaverSettings s;
  s.TrainType = 0;
  s.CompanyH0mCH = s.CompanyH0mD = s.CompanyLinara = false;
  s.CompanyBVZ = true;
  s.PauseDarkness = 0;
  return s;
}

class ShowTest : public ::testing::Test {
 protected:
  ShowChance chance{2024};

  // Ticks until the mode differs from `mode`; the number of ticks, or -1 when
  // the show stopped.
  static int TicksWhile(ShowSequence& show, ShowMode mode) {
    int n = 0;
    while (show.Mode() == mode) {
      if (show.Tick() == 0) return -1;
      ++n;
    }
    return n;
  }

  static int CountColour(const Bitmap& b, const Rect& r, Color c) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += b.Pixel(x, y) == c;
    return n;
  }

  static bool SameAsPicture(const Bitmap& screen, const Rect& r, int number) {
    std::unique_ptr<Bitmap> p = CreatePicture(number);
    if (r.Width() != p->Width() || r.Height() != p->Height()) return false;
    for (int y = 0; y < p->Height(); ++y)
      for (int x = 0; x < p->Width(); ++x)
        if (screen.Pixel(r.left + x, r.top + y) != p->Pixel(x, y)) return false;
    return true;
  }
};

TEST_F(ShowTest, CreationChoosesTheFirstCategoryAndStartBeginsWithTheDarkPause) {
  Bitmap screen(640, 480);
  MemoryCanvas canvas(screen);
  SaverSettings s;  // fixed order, all three categories on
  s.PauseDarkness = 3;
  ShowSequence show(canvas, s, chance);
  EXPECT_EQ(show.Category(), 1);
  EXPECT_EQ(show.OrderPosition(), 1);
  EXPECT_EQ(show.LogoCount(), 0);
  EXPECT_EQ(show.Start(), 3001u);
  EXPECT_EQ(show.Mode(), ShowMode::Darkness);
  EXPECT_TRUE(show.EraseBackground());

  s.ShowLogo = true;
  s.ClearScreen = false;
  ShowSequence withLogo(canvas, s, chance);
  withLogo.Start();
  EXPECT_EQ(withLogo.Mode(), ShowMode::DarknessBeforeLogo);
  EXPECT_FALSE(withLogo.EraseBackground());
}

// One whole cycle: the phases in order with the interval each asks for.
TEST_F(ShowTest, TransitionTableAndIntervals) {
  struct Case {
    int32_t pauseDarkness, pauseShowLogo, speedFadeLogo, speedTrainMove;
    uint32_t darkness, logoStep, logoHold, move;
  };
  constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
  const Case cases[] = {
      // The defaults and both ends of what the dialog sets.
      {1, 2, 4, 4, 1001, 11, 2001, 3},
      {0, 0, 5, 6, 1, 1, 1, 1},
      {5, 2, 1, 1, 5001, 41, 2001, 6},
      // Stored values the dialog never writes: every interval stays within
      // 1 ms .. 65535 ms, the longest delay every timer service accepts.
      {-3, -1, 6, 7, 1, 1, 1, 1},
      {0, 0, 100, 100, 1, 1, 1, 1},
      {0, 0, 0, 0, 1, 51, 1, 7},
      {-1, -1, -1, -1, 1, 61, 1, 8},
      {kMax, kMax, kMax, kMax, 65535, 1, 65535, 1},
      {kMin, kMin, kMin, kMin, 1, 65535, 1, 65535},
      {65, 65, -6548, -65528, 65001, 65531, 65001, 65535},
      {66, 66, -6549, -65529, 65535, 65535, 65535, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pauseDarkness << " " << c.pauseShowLogo << " " << c.speedFadeLogo << " "
                                    << c.speedTrainMove);
    Bitmap screen(400, 300);
    MemoryCanvas canvas(screen);
    SaverSettings s = ErrorTrainSettings();
    s.ShowLogo = true;
    s.PauseDarkness = c.pauseDarkness;
    s.PauseShowLogo = c.pauseShowLogo;
    s.SpeedFadeLogo = c.speedFadeLogo;
    s.SpeedTrainMove = c.speedTrainMove;
    ShowSequence show(canvas, s, chance);
    EXPECT_EQ(show.Start(), c.darkness);

    std::vector<std::pair<ShowMode, uint32_t>> seen;
    ShowMode last = show.Mode();
    uint32_t minimum = UINT32_MAX, maximum = 0;
    while (seen.size() < 9) {
      const uint32_t interval = show.Tick();
      ASSERT_NE(interval, 0u) << show.FailureText();
      minimum = std::min(minimum, interval);
      maximum = std::max(maximum, interval);
      if (show.Mode() != last) {
        seen.emplace_back(show.Mode(), interval);
        last = show.Mode();
      }
    }
    EXPECT_GE(minimum, 1u);
    EXPECT_LE(maximum, kMaxShowIntervalMs);
    const std::vector<std::pair<ShowMode, uint32_t>> expected = {
        {ShowMode::LogoIn, c.logoStep},    {ShowMode::LogoHold, c.logoHold},  {ShowMode::LogoOut, c.logoStep},
        {ShowMode::Darkness, c.darkness},  {ShowMode::TracksIn, c.move},      {ShowMode::TrainRun, c.move},
        {ShowMode::TracksOut, c.move},     {ShowMode::DarknessBeforeLogo, c.darkness}, {ShowMode::LogoIn, c.logoStep},
    };
    EXPECT_EQ(seen, expected);
  }
}

TEST_F(ShowTest, PhaseLengthsOfAnErrorTrainOnA1024WideScreen) {
  Bitmap screen(1024, 600);
  MemoryCanvas canvas(screen);
  ShowSequence show(canvas, ErrorTrainSettings(), chance);
  show.Start();
  EXPECT_EQ(TicksWhile(show, ShowMode::Darkness), 1);
  EXPECT_EQ(TicksWhile(show, ShowMode::TracksIn), 1280);
  EXPECT_EQ(TicksWhile(show, ShowMode::TrainRun), 1024 + 202);
  EXPECT_EQ(TicksWhile(show, ShowMode::TracksOut), 1279);
  EXPECT_EQ(show.Mode(), ShowMode::Darkness);
  EXPECT_EQ(show.Tracks(), nullptr);
  EXPECT_EQ(show.Train(), nullptr);
  EXPECT_EQ(show.Category(), 4);
  // Everything is gone again except the error picture's two top rows at the
  // entry column of a leftward run (they lie above the band).
  int lit = 0;
  for (int y = 0; y < screen.Height(); ++y)
    for (int x = 0; x < screen.Width(); ++x) lit += screen.Pixel(x, y) != kBlack;
  EXPECT_EQ(lit, show.Direction() ? 0 : 2);
}

TEST_F(ShowTest, CornerPicturesGoToTheHalfAwayFromTheTrack) {
  int lowTracks = 0, highTracks = 0, logosLeft = 0, logosRight = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    chance = ShowChance(seed);
    const int W = 1024, H = 768;
    Bitmap screen(W, H);
    MemoryCanvas canvas(screen);
    ShowSequence show(canvas, ErrorTrainSettings(), chance);
    show.Start();
    TicksWhile(show, ShowMode::Darkness);
    TicksWhile(show, ShowMode::TracksIn);
    ASSERT_NE(show.Tick(), 0u) << show.FailureText();  // the train's first tick draws the corner logo
    const Rect logo = show.CornerLogoRect();
    const Rect plate = show.PlateRect();
    EXPECT_EQ(show.CornerLogoNumber(), 9102);
    EXPECT_TRUE(SameAsPicture(screen, logo, 9102));
    EXPECT_EQ(show.PlateNumber(), 0);  // the error picture has no description
    EXPECT_EQ(plate.Width(), 0);

    const bool low = show.TrackY() > H / 2.0 + 61;
    (low ? lowTracks : highTracks)++;
    EXPECT_EQ(logo.top, low ? 10 : H - 10 - logo.Height());
    EXPECT_EQ(plate.top, low ? 10 : H - 10);
    const bool left = logo.left == 10;
    (left ? logosLeft : logosRight)++;
    if (!left) {
      EXPECT_EQ(logo.right, W - 10);
    }
    EXPECT_EQ(plate.left, left ? W - 10 : 10);  // the other side
  }
  // The seeds cover every corner choice.
  EXPECT_GT(lowTracks, 0);
  EXPECT_GT(highTracks, 0);
  EXPECT_GT(logosLeft, 0);
  EXPECT_GT(logosRight, 0);
}

TEST_F(ShowTest, WithoutPlatesTheCornerLogoIs9101AndShowCompanyKeepsItOffButBlacksItsRectangle) {
  struct Case {
    bool showTrain, showCompany;
    int logo;
    bool drawn;
  };
  for (const Case c : {Case{false, false, 9101, true}, Case{true, true, 9102, false}, Case{false, true, 9101, false}}) {
    Bitmap screen(800, 600, kDesktop);  // what was on the screen at start
    MemoryCanvas canvas(screen);
    SaverSettings s = ErrorTrainSettings();
    s.ShowTrain = c.showTrain;
    s.ShowCompany = c.showCompany;
    ShowSequence show(canvas, s, chance);
    show.Start();
    TicksWhile(show, ShowMode::Darkness);
    TicksWhile(show, ShowMode::TracksIn);
    ASSERT_NE(show.Tick(), 0u);
    const Rect r = show.CornerLogoRect();
    EXPECT_EQ(show.CornerLogoNumber(), c.logo);
    EXPECT_EQ(show.PlateBitmap() != nullptr, c.showTrain);
    EXPECT_EQ(SameAsPicture(screen, r, c.logo), c.drawn);
    if (!c.drawn) {
      EXPECT_EQ(CountColour(screen, r, kDesktop), r.Width() * r.Height());
    }
    TicksWhile(show, ShowMode::TrainRun);
    EXPECT_EQ(show.CornerLogoBitmap(), nullptr);
    EXPECT_EQ(CountColour(screen, r, kBlack), r.Width() * r.Height());
  }
}

TEST_F(ShowTest, PlateNumbers) {
  struct Case {
    const char* description;
    int width;
    int plate;
  };
  const Case cases[] = {
      {"1", 800, 9001},   {"18", 800, 9018},  {"1", 801, 9021},   {"18", 1920, 9038}, {"", 1024, 0},
      {"x1", 800, 0},     {"1 ", 800, 0},     {"255", 800, 9255}, {"236", 1024, 0},   {"-1", 800, 0},
      {"-20", 1024, 9000}, {"99999999999", 800, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PlatePictureNumber(c.description, c.width), c.plate) << '"' << c.description << "\" " << c.width;
}

// The plates are numbered 9000 + n and, for windows wider than 800 pixels,
// 9020 + n: every train of the table has two plates of its own, and the set
// holds them. A table that outgrows the numbering (a 21st train would show
// train 1's large plate) fails here.
TEST_F(ShowTest, EveryTrainOfTheTableHasTwoPlatesOfItsOwn) {
  std::set<int> plates;
  for (int n = 1; n <= TrainCount(); ++n) {
    SCOPED_TRACE(n);
    for (int width : {800, 801}) {
      const int plate = PlatePictureNumber(std::to_string(n), width);
      ASSERT_NE(plate, 0);
      EXPECT_TRUE(plates.insert(plate).second) << "plate " << plate << " belongs to another train";
      EXPECT_NO_THROW(CreatePicture(plate));
    }
  }
  EXPECT_EQ(plates.size(), 2u * TrainCount());
}

// Real trains in the fixed order: train 1 and then train 2, each with its
// description plate, the larger one above 800 pixels.
TEST_F(ShowTest, ThePlateOfTrainNIs9000PlusNOr9020PlusNAbove800Pixels) {
  for (int width : {800, 801}) {
    SCOPED_TRACE(width);
    Bitmap screen(width, 600);
    MemoryCanvas canvas(screen);
    SaverSettings s;
    s.PauseDarkness = 0;
    ShowSequence show(canvas, s, chance);
    show.Start();
    for (int train = 1; train <= 2; ++train) {
      TicksWhile(show, ShowMode::Darkness);
      TicksWhile(show, ShowMode::TracksIn);
      ASSERT_NE(show.Tick(), 0u) << show.FailureText();
      ASSERT_EQ(show.Mode(), ShowMode::TrainRun);
      const int plate = 9000 + train + (width > 800 ? 20 : 0);
      EXPECT_EQ(show.PlateNumber(), plate);
      EXPECT_TRUE(SameAsPicture(screen, show.PlateRect(), plate));
      EXPECT_TRUE(SameAsPicture(screen, show.CornerLogoRect(), 9102));
      // The same places as a front end asks the stage's show for them.
      const StageShow& staged = show;
      EXPECT_TRUE(SameAsPicture(screen, staged.Corners().plate, plate));
      EXPECT_TRUE(SameAsPicture(screen, staged.Corners().logo, 9102));
      // Logo and plate sit on opposite sides of the same half.
      EXPECT_EQ(show.PlateRect().top == 10, show.CornerLogoRect().top == 10);
      EXPECT_NE(show.PlateRect().left == 10, show.CornerLogoRect().left == 10);
      const Rect plateRect = show.PlateRect();
      ASSERT_GT(TicksWhile(show, ShowMode::TrainRun), 0) << show.FailureText();
      EXPECT_EQ(CountColour(screen, plateRect, kBlack), plateRect.Width() * plateRect.Height());
      ASSERT_GT(TicksWhile(show, ShowMode::TracksOut), 0) << show.FailureText();
    }
  }
}

TEST_F(ShowTest, TheOverheadWireRuns123RowsAboveForCategoryOneOnly) {
  for (bool categoryOne : {true, false}) {
    SCOPED_TRACE(categoryOne ? "category 1" : "category 3");
    Bitmap screen(640, 480);
    MemoryCanvas canvas(screen);
    SaverSettings s;
    s.PauseDarkness = 0;
    s.CompanyH0mCH = categoryOne;
    s.CompanyH0mD = false;
    ShowSequence show(canvas, s, chance);
    EXPECT_EQ(show.Category(), categoryOne ? 1 : 3);
    show.Start();
    TicksWhile(show, ShowMode::Darkness);
    EXPECT_EQ(TicksWhile(show, ShowMode::TracksIn), 640 + 256);
    const int row = show.TrackY();
    EXPECT_GE(row, 124);
    EXPECT_LT(row, 480);
    EXPECT_EQ(show.WireTracks() != nullptr, categoryOne);
    int wireRows = 0;
    for (int y = 0; y < 480; ++y) {
      if (y == row) continue;
      const int lit = CountColour(screen, Rect{0, y, 640, y + 1}, Rgb(96, 96, 96));
      if (lit > 0) {
        EXPECT_EQ(y, row - 123);
        EXPECT_EQ(lit, 640);
        ++wireRows;
      }
    }
    EXPECT_EQ(wireRows, categoryOne ? 1 : 0);
    EXPECT_EQ(CountColour(screen, Rect{0, row, 640, row + 1}, Rgb(255, 255, 255)), 640);
  }
}

// A composed category-1 train in either direction: the overhead wire stays
// whole in every tick of the run, and the screen column the train enters
// last stays black in its band until the train's front gets there.
TEST_F(ShowTest, AnElectricTrainLeavesTheWireWholeAndTheFarEdgeDarkUntilItArrives) {
  constexpr int W = 640, H = 480;
  bool seen[2] = {false, false};
  for (uint32_t seed = 1; seed < 40 && !(seen[0] && seen[1]); ++seed) {
    chance = ShowChance(seed);
    Bitmap screen(W, H);
    MemoryCanvas canvas(screen);
    SaverSettings s;
    s.PauseDarkness = 0;
    s.CompanyH0mD = s.CompanyLinara = false;
    ShowSequence show(canvas, s, chance);
    ASSERT_EQ(show.Category(), 1);
    show.Start();
    TicksWhile(show, ShowMode::Darkness);
    TicksWhile(show, ShowMode::TracksIn);
    ASSERT_EQ(show.Mode(), ShowMode::TrainRun);
    const bool right = show.Direction();
    if (seen[right]) continue;
    seen[right] = true;
    SCOPED_TRACE(right ? "moving right" : "moving left");
    const int row = show.TrackY(), wire = row - 123;
    const int farEdge = right ? W - 1 : 0;
    while (show.Mode() == ShowMode::TrainRun) {
      ASSERT_NE(show.Tick(), 0u) << show.FailureText();
      ASSERT_EQ(CountColour(screen, Rect{0, wire, W, wire + 1}, Rgb(96, 96, 96)), W);
      // The train's front reaches the far edge after W - 1 steps.
      if (show.Train() && show.Train()->Counter() <= W - 1) {
        ASSERT_EQ(CountColour(screen, Rect{farEdge, row - 122, farEdge + 1, row}, kBlack), 122)
            << "counter " << show.Train()->Counter();
      }
    }
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(ShowTest, RepaintDuringTheRunDrawsTheWholeLineAndHideReleasesTheTracks) {
  Bitmap screen(640, 480);
  MemoryCanvas canvas(screen);
  SaverSettings s = ErrorTrainSettings();
  s.TrackMethod = false;  // faded in
  ShowSequence show(canvas, s, chance);
  show.Start();
  TicksWhile(show, ShowMode::Darkness);
  EXPECT_EQ(TicksWhile(show, ShowMode::TracksIn), 129);  // ceil(641 / 5)
  for (int n = 0; n < 300; ++n) show.Tick();
  ASSERT_EQ(show.Mode(), ShowMode::TrainRun);
  screen.Fill(kBlack);
  show.Paint();
  EXPECT_EQ(CountColour(screen, Rect{0, show.TrackY(), 640, show.TrackY() + 1}, Rgb(255, 255, 255)), 640);
  show.Hide();
  EXPECT_EQ(show.Tracks(), nullptr);
}

// Logos with no hold between them, before the error train.
SaverSettings LogoAfterLogoSettings() {
  SaverSettings s = ErrorTrainSettings();
  s.ShowLogo = true;
  s.PauseShowLogo = 0;
  return s;
}

TEST_F(ShowTest, EveryFifthLogoIsPicture10) {
  Bitmap screen(640, 480);
  MemoryCanvas canvas(screen);
  const SaverSettings s = LogoAfterLogoSettings();
  ShowSequence show(canvas, s, chance);
  show.Start();
  std::vector<int> logos, counts;
  while (logos.size() < 6) {
    const ShowMode before = show.Mode();
    ASSERT_NE(show.Tick(), 0u) << show.FailureText();
    if (before == ShowMode::DarknessBeforeLogo) {
      show.Tick();  // the logo's first tick
      logos.push_back(show.LogoNumber());
      counts.push_back(show.LogoCount());
      EXPECT_TRUE(SameAsPicture(show.Logo()->Picture(), Rect{0, 0, show.Logo()->Picture().Width(), show.Logo()->Picture().Height()}, show.LogoNumber()));
    }
  }
  EXPECT_EQ(logos, (std::vector<int>{4, 4, 4, 4, 10, 4}));
  EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 0, 1}));
}

// The show reseeds only when asked, once for each logo and before the logo
// is placed: reseeded alike, two logos of the same picture land alike.
TEST_F(ShowTest, LogoReseedRunsBeforeEachLogoWhenAsked) {
  static int calls;
  calls = 0;
  Bitmap screen(640, 480);
  MemoryCanvas canvas(screen);
  const SaverSettings s = LogoAfterLogoSettings();
  ShowSequence show(canvas, s, chance);
  show.SetLogoReseed([] {
    ++calls;
    return 7u;
  });
  show.Start();
  std::vector<std::pair<int32_t, int32_t>> places;
  while (places.size() < 2) {
    const ShowMode before = show.Mode();
    ASSERT_NE(show.Tick(), 0u) << show.FailureText();
    if (before == ShowMode::DarknessBeforeLogo) {
      show.Tick();
      EXPECT_EQ(calls, static_cast<int>(places.size()) + 1);
      places.emplace_back(show.Logo()->X(), show.Logo()->Y());
    }
  }
  EXPECT_EQ(places[0], places[1]);

  calls = 0;
  ShowSequence unasked(canvas, s, chance);
  unasked.Start();
  while (unasked.Mode() != ShowMode::LogoHold) ASSERT_NE(unasked.Tick(), 0u) << unasked.FailureText();
  EXPECT_EQ(calls, 0);
}

// The window prepares each train in the dark pause; a show must run the same
// with or without that, pixel for pixel and draw for draw, and the prepared
// train must be the one that runs.
TEST_F(ShowTest, APreparedTrainRunsTheSameShowAsOneMadeAtItsTurn) {
  struct Case {
    const char* name;
    bool layTracks;
    int32_t trainType;
    bool categoryOne;  // with the overhead wire, whose fading draws too
  };
  const Case cases[] = {
      {"laid, fixed order, all categories", true, 3, true},
      {"faded, fixed order, with the wire", false, 3, true},
      {"faded, random order, no category 1", false, 0, false},
      {"laid, random order", true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaverSettings s;
    s.PauseDarkness = 0;
    s.TrackMethod = c.layTracks;
    s.TrainType = c.trainType;
    s.CompanyH0mCH = c.categoryOne;
    s.CompanyH0mD = !c.categoryOne;

    Bitmap plainScreen(400, 300), preparedScreen(400, 300);
    MemoryCanvas plainCanvas(plainScreen), preparedCanvas(preparedScreen);
    ShowSequence plain(plainCanvas, s, ShowChance(77));
    ShowSequence prepared(preparedCanvas, s, ShowChance(77));
    plain.Start();
    prepared.Start();

    int trainsPrepared = 0, trainsTaken = 0, ticks = 0;
    const TTrain* madeAhead = nullptr;
    while (trainsTaken < 3 && ticks < 200000) {
      ASSERT_NE(plain.Tick(), 0u) << plain.FailureText();
      if (prepared.Mode() == ShowMode::Darkness) {
        prepared.PrepareNextTrain();
        if (prepared.TrainPrepared() && !madeAhead) {
          madeAhead = prepared.PreparedTrainRun();
          ++trainsPrepared;
        }
      }
      const ShowMode before = prepared.Mode();
      ASSERT_NE(prepared.Tick(), 0u) << prepared.FailureText();
      ++ticks;
      ASSERT_EQ(prepared.Mode(), plain.Mode());
      if (before == ShowMode::TrainRun && madeAhead) {  // the run's first tick
        EXPECT_EQ(prepared.Train(), madeAhead) << "the prepared train runs";
        madeAhead = nullptr;
        ++trainsTaken;
      }
      // Once the prepared train runs, both shows have drawn alike.
      if (!prepared.TrainPrepared()) {
        ASSERT_EQ(prepared.Chance().random, plain.Chance().random) << "tick " << ticks;
        ASSERT_EQ(prepared.Chance().categoryTrainCounter, plain.Chance().categoryTrainCounter);
      }
      if (prepared.Mode() != before || ticks % 97 == 0) {
        ASSERT_EQ(prepared.TrackY(), plain.TrackY());
        ASSERT_TRUE(preparedScreen.Pixels() == plainScreen.Pixels()) << "tick " << ticks;
      }
    }
    EXPECT_EQ(trainsTaken, 3);
    EXPECT_EQ(trainsPrepared, 3);
  }
}

// A show started again drops the train it made ahead; the fixed order's
// place that train took is given back, so the train comes next all the same.
// Only the dark pause before the tracks prepares.
TEST_F(ShowTest, AShowStartedAgainGivesTheTrainMadeAheadBack) {
  Bitmap screen(640, 480);
  MemoryCanvas canvas(screen);
  SaverSettings s;  // fixed order
  s.PauseDarkness = 0;
  ShowSequence show(canvas, s, chance);
  show.Start();
  show.PrepareNextTrain();
  ASSERT_TRUE(show.TrainPrepared());
  ASSERT_EQ(show.PreparedTrainRun()->GetDescription(), "1");
  EXPECT_EQ(show.Chance().categoryTrainCounter, 1);
  show.Start();
  EXPECT_FALSE(show.TrainPrepared());
  EXPECT_EQ(show.Chance().categoryTrainCounter, 0);
  TicksWhile(show, ShowMode::Darkness);
  show.PrepareNextTrain();
  EXPECT_FALSE(show.TrainPrepared());
  TicksWhile(show, ShowMode::TracksIn);
  ASSERT_EQ(show.Tick(), MoveStepInterval(s.SpeedTrainMove)) << show.FailureText();
  ASSERT_NE(show.Train(), nullptr);
  EXPECT_EQ(show.Train()->GetDescription(), "1");
}

// A show that takes another's place (the screen was laid out anew) goes on
// with the other's chance: it runs the train the other would have run next,
// wherever the other stood.
TEST_F(ShowTest, AShowTakingOverRunsTheTrainTheOtherWouldHaveRunNext) {
  struct Case {
    const char* name;
    int first;  // the first train the other show runs
    ShowMode at;
    bool madeAhead;
    int next;
  };
  const Case cases[] = {
      {"dark pause", 1, ShowMode::Darkness, false, 2},
      {"dark pause, the next train made ahead", 1, ShowMode::Darkness, true, 2},
      {"laying the tracks", 1, ShowMode::TracksIn, true, 2},
      {"running", 1, ShowMode::TrainRun, false, 3},
      {"removing the tracks", 1, ShowMode::TracksOut, false, 3},
      {"dark pause before the next category", 11, ShowMode::Darkness, true, 12},
      {"running the next category", 11, ShowMode::TrainRun, false, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bitmap screen(640, 480), newScreen(800, 600);
    MemoryCanvas canvas(screen), newCanvas(newScreen);
    SaverSettings s;  // fixed order
    s.PauseDarkness = 0;
    ShowChance start = chance;
    start.orderPosition = start.categoryTrainCounter = static_cast<uint8_t>(c.first - 1);
    ShowSequence old(canvas, s, start);
    old.Start();
    for (ShowMode m : {ShowMode::Darkness, ShowMode::TracksIn, ShowMode::TrainRun, ShowMode::TracksOut})
      ASSERT_GE(TicksWhile(old, m), 0) << old.FailureText();  // the first train
    if (c.madeAhead) old.PrepareNextTrain();
    if (c.at != ShowMode::Darkness) {
      TicksWhile(old, ShowMode::Darkness);
      ASSERT_NE(old.Tick(), 0u);  // the first of the tracks
    }
    if (c.at == ShowMode::TrainRun || c.at == ShowMode::TracksOut) {
      TicksWhile(old, ShowMode::TracksIn);
      ASSERT_NE(old.Tick(), 0u);  // the second train begins
      ASSERT_EQ(old.Train()->GetDescription(), std::to_string(c.first + 1));
    }
    if (c.at == ShowMode::TracksOut) TicksWhile(old, ShowMode::TrainRun);
    ASSERT_EQ(old.Mode(), c.at);

    ShowSequence taking(newCanvas, s, old.ChanceToHandOn());
    taking.Start();
    TicksWhile(taking, ShowMode::Darkness);
    TicksWhile(taking, ShowMode::TracksIn);
    ASSERT_NE(taking.Tick(), 0u) << taking.FailureText();
    ASSERT_NE(taking.Train(), nullptr);
    EXPECT_EQ(taking.Train()->GetDescription(), std::to_string(c.next));
  }
}

// A canvas that fails on demand, as a lost device context would.
class FailingCanvas : public MemoryCanvas {
 public:
  using MemoryCanvas::MemoryCanvas;
  void CopyBitmapPart(int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy) override {
    if (fail) throw std::runtime_error("drawing failed");
    MemoryCanvas::CopyBitmapPart(dx, dy, w, h, src, sx, sy);
  }
  bool fail = false;
};

TEST_F(ShowTest, AFailingTickStopsTheShowQuietly) {
  Bitmap screen(640, 480);
  FailingCanvas canvas(screen);
  ShowSequence show(canvas, ErrorTrainSettings(), chance);
  show.Start();
  show.Tick();
  ASSERT_EQ(show.Mode(), ShowMode::TracksIn);
  canvas.fail = true;
  EXPECT_EQ(show.Tick(), 0u);
  EXPECT_EQ(show.Mode(), ShowMode::Stopped);
  EXPECT_NE(show.FailureText().find("drawing failed"), std::string::npos);
  canvas.fail = false;
  EXPECT_EQ(show.Tick(), 0u);  // stays stopped

  ShowSequence stopped(canvas, ErrorTrainSettings(), chance);
  stopped.Start();
  stopped.Stop();
  EXPECT_EQ(stopped.Tick(), 0u);
  EXPECT_TRUE(stopped.FailureText().empty());
}

}  // namespace
}  // namespace kv
