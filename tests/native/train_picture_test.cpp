// Composing train pictures from a hand-made train list. The "vehicles" are
// pictures whose size is known (the corner logos 9101, 186 x 46, and 9102,
// 186 x 64, and logo 1, 276 x 104), so the tests do not depend on the
// catalogue.
#include <gtest/gtest.h>

#include "saver/base/Random.h"
#include "saver/graphics/MemoryCanvas.h"
#include "saver/graphics/Pictures.h"
#include "saver/graphics/Train.h"

namespace kv {
namespace {

constexpr int kRaised = 10101, kLowered = 10102, kPantographBase = 10100;

// Whether picture `number` (mirrored if asked) stands in `b` at (x, y).
bool Shows(const Bitmap& b, int x, int y, int number, bool mirrored = false) {
  std::unique_ptr<Bitmap> p = CreatePicture(number);
  if (mirrored) MirrorBitmap(p.get());
  for (int py = 0; py < p->Height(); ++py)
    for (int px = 0; px < p->Width(); ++px)
      if (b.Pixel(x + px, y + py) != p->Pixel(px, py)) return false;
  return true;
}

TTrainObject& AddVehicle(TTrainList& train, int picture, uint8_t mode = 0) {
  TTrainObject& v = train.AddCatalogueVehicle(picture, mode);
  v.PictureNumber = picture;
  return v;
}

// Which pantograph each end shows, by mode and direction.
TEST(VehiclePicture, PantographsByModeAndDirectionAndGangwayEnds) {
  struct Case {
    uint8_t mode;
    bool movesRight;
    int first, second;
  };
  const Case cases[] = {
      {0, true, kLowered, kLowered}, {1, true, kRaised, kLowered},  {1, false, kLowered, kRaised},
      {2, true, kLowered, kRaised},  {2, false, kRaised, kLowered}, {3, false, kRaised, kRaised},
      {4, true, kRaised, kLowered},  {5, false, kLowered, kRaised},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << (c.movesRight ? " right" : " left"));
    TTrainList train(c.movesRight);
    TTrainObject& v = AddVehicle(train, 9101, c.mode);
    v.HasPantographs = true;
    v.PantographBase = kPantographBase;
    v.PantographOffset = 12;
    v.LeftGangway = 1;
    v.RightGangway = 2;
    RandomGenerator random;
    std::unique_ptr<Bitmap> b = CreateVehicleBitmap(random, v, c.movesRight);
    ASSERT_EQ(b->Width(), 186);
    ASSERT_EQ(b->Height(), 124);
    EXPECT_EQ(v.Width, 186);
    EXPECT_EQ(b->Pixel(100, 124 - 47), kBlack);  // above the 46-row picture
    EXPECT_TRUE(Shows(*b, 12, 2, c.first));
    EXPECT_TRUE(Shows(*b, 186 - 12 - 62, 2, c.second, true));
    EXPECT_TRUE(Shows(*b, 0, 124 - 77, 101));
    EXPECT_TRUE(Shows(*b, 186 - 9, 124 - 77, 102, true));
  }
}

TEST(VehiclePicture, ModeSevenTakesTheDefaultAndSixDrawsFourOrFive) {
  int fours = 0, fives = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    RandomGenerator random(seed);
    TTrainList train(true);
    TTrainObject& v = AddVehicle(train, 9102, 7);
    v.HasPantographs = true;
    v.PantographBase = kPantographBase;
    v.SecondPantographBase = kPantographBase;
    v.DefaultPantographMode = 6;
    std::unique_ptr<Bitmap> b = CreateVehicleBitmap(random, v, true);
    ASSERT_TRUE(v.PantographMode == 4 || v.PantographMode == 5);
    (v.PantographMode == 4 ? fours : fives)++;
    EXPECT_TRUE(Shows(*b, 0, 2, v.PantographMode == 4 ? kRaised : kLowered));
  }
  EXPECT_GT(fours, 0);
  EXPECT_GT(fives, 0);

  TTrainList train(false);
  TTrainObject& plain = AddVehicle(train, 9102, 7);  // no pantographs: the mode stays
  RandomGenerator random;
  CreateVehicleBitmap(random, plain, false);
  EXPECT_EQ(plain.PantographMode, 7);
}

TEST(VehiclePicture, AMissingPictureIsTheResourceError) {
  TTrainList train(true);
  TTrainObject& v = AddVehicle(train, 9, 0);
  RandomGenerator random;
  EXPECT_THROW(CreateVehicleBitmap(random, v, true), ResourceNotFound);
}

// Two vehicles, front first: 9101 (186 wide) leads, logo 1 (276 wide) follows.
TEST(TrainPicture, VehicleOrderBlackTrailingColumnAndPositions) {
  struct Case {
    bool movesRight, fixedOrientation;
    int leftPicture, rightPicture, blackColumn;
    int32_t frontPosition, secondPosition;
  };
  const Case cases[] = {
      {true, false, 1, 9101, 0, 186, 462},      // the front at the right end
      {false, false, 9101, 1, 462, 1, 187},     // the front at the left end
      {true, true, 9101, 1, 0, 462, 276},       // list order in both directions
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.movesRight << c.fixedOrientation);
    TTrainList train(c.movesRight);
    train.FixedOrientation = c.fixedOrientation;
    AddVehicle(train, 9101);
    AddVehicle(train, 1);
    RandomGenerator random;
    std::unique_ptr<Bitmap> b = CreateTrainBitmap(random, &train);
    ASSERT_EQ(b->Width(), 186 + 276 + 1);
    ASSERT_EQ(b->Height(), 124);
    for (int y = 0; y < 124; ++y) ASSERT_EQ(b->Pixel(c.blackColumn, y), kBlack);
    const int left = c.movesRight ? 1 : 0;
    const int leftWidth = c.leftPicture == 1 ? 276 : 186;
    const int leftHeight = c.leftPicture == 1 ? 104 : 46;
    const int rightHeight = c.rightPicture == 1 ? 104 : 46;
    EXPECT_TRUE(Shows(*b, left, 124 - leftHeight, c.leftPicture));
    EXPECT_TRUE(Shows(*b, left + leftWidth, 124 - rightHeight, c.rightPicture));
    EXPECT_EQ(train.Items(0).Position, c.frontPosition);
    EXPECT_EQ(train.Items(1).Position, c.secondPosition);
  }
}

// Parts are gathered in list order with their vehicle's position; the strip
// is loaded and FrameRows is the frame height less its separator row.
TEST(TrainPicture, AnimationListTakesEveryPartWithItsVehiclesPosition) {
  RandomGenerator random(8);
  TTrainList train(true);
  AddVehicle(train, 9101).Animations.AddAnimation(random, 9102, 5, 40, 2, 3, 0);  // 64 rows / 2 frames
  AddVehicle(train, 1);
  TTrainObject& third = AddVehicle(train, 9102);
  third.Animations.AddAnimation(random, 101, 7, 20, 7, 4, 0);   // 77 rows / 7 frames
  third.Animations.AddAnimation(random, 9101, 0, 30, 3, 1, 0);  // 46 / 3 = 15.33
  std::unique_ptr<Bitmap> b = CreateTrainBitmap(random, &train);
  std::unique_ptr<TAnimList> parts = CreateAnimList(random, &train);
  ASSERT_NE(parts, nullptr);
  ASSERT_EQ(parts->Count(), 3);
  const struct {
    int strip, x, top, frames, period, position, rows;
  } expected[] = {{9102, 5, 40, 2, 3, 186, 31}, {101, 7, 20, 7, 4, 186 + 276 + 186, 10}, {9101, 0, 30, 3, 1, 648, 14}};
  for (int i = 0; i < 3; ++i) {
    const TAnimObject& p = parts->Items(i);
    EXPECT_EQ(p.StripPicture, expected[i].strip);
    EXPECT_EQ(p.X, expected[i].x);
    EXPECT_EQ(p.Top, expected[i].top);
    EXPECT_EQ(p.FrameCount, expected[i].frames);
    EXPECT_EQ(p.Countdown, expected[i].period);
    EXPECT_LT(p.Frame, p.FrameCount);
    EXPECT_EQ(p.VehiclePosition, expected[i].position);
    ASSERT_NE(p.Strip, nullptr);
    EXPECT_EQ(p.FrameRows, expected[i].rows);
  }
  // The vehicles' own lists stay as they were.
  EXPECT_EQ(train.Items(0).Animations.Items(0).Strip, nullptr);
  EXPECT_EQ(CreateAnimList(random, nullptr), nullptr);
}

TEST(TrainPicture, TheDescriptionIsTheTrainNumber) {
  Bitmap screen(300, 200);
  MemoryCanvas canvas(screen);
  auto list = std::make_unique<TTrainList>(false);
  list->TrainNumber = "14";
  AddVehicle(*list, 9101);
  RandomGenerator random;
  TTrain train(canvas, random, std::move(list), false, 150);
  EXPECT_EQ(train.GetDescription(), "14");
  EXPECT_EQ(train.Picture().Width(), 187);
  train.Release();
}

}  // namespace
}  // namespace kv
