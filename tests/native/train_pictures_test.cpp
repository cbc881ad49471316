// Every train of the table, in both directions and over many random
// choices, names only pictures that the picture set holds, and the pictures
// have the geometry that the train data relies on (docs/vehicles.md).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "saver/graphics/Pictures.h"
#include "saver/trains/CreateTrain.h"

namespace kv {
namespace {

struct Size {
  int width = 0, height = 0;
};

// Decodes each picture once per test run; a missing picture is a failure.
class PictureSizes {
 public:
  bool Has(int number) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    return FindPictureData(number, &data, &size);
  }
  Size Of(int number) {
    auto it = sizes_.find(number);
    if (it != sizes_.end()) return it->second;
    std::unique_ptr<Bitmap> b = CreatePicture(number);
    return sizes_[number] = Size{b->Width(), b->Height()};
  }

 private:
  std::map<int, Size> sizes_;
};

// Frame heights of the strips in the picture set.
const std::map<int32_t, int> kFrameHeight = {
    {10169, 28}, {10188, 21}, {10189, 21}, {10479, 31}, {10499, 31}, {10478, 14},
    {10477, 7},  {10475, 24}, {10476, 24}, {20278, 11}, {20279, 11},
};

void CheckPantographPair(PictureSizes& pictures, int32_t base, Size* pair) {
  SCOPED_TRACE("pantograph pair " + std::to_string(base));
  ASSERT_TRUE(pictures.Has(base + 1));
  ASSERT_TRUE(pictures.Has(base + 2));
  const Size raised = pictures.Of(base + 1);
  const Size lowered = pictures.Of(base + 2);
  EXPECT_EQ(raised.width, lowered.width);
  EXPECT_EQ(raised.height, lowered.height);
  EXPECT_GE(raised.width, 48);
  EXPECT_LE(raised.width, 90);
  EXPECT_GE(raised.height, 33);
  EXPECT_LE(raised.height, 35);
  *pair = raised;
}

void CheckVehicle(PictureSizes& pictures, const TTrainObject& v) {
  SCOPED_TRACE("vehicle " + std::to_string(v.VehicleNumber) + " picture " +
               std::to_string(v.PictureNumber));
  ASSERT_TRUE(pictures.Has(v.PictureNumber));
  const Size size = pictures.Of(v.PictureNumber);
  EXPECT_LE(size.width, 900);
  EXPECT_LE(size.height, 122);

  if (v.HasPantographs) {
    Size left, right;
    CheckPantographPair(pictures, v.PantographBase, &left);
    CheckPantographPair(pictures, v.SecondPantographBase ? v.SecondPantographBase : v.PantographBase,
                        &right);
    // The roof line lies right under the pantographs drawn from row 2.
    EXPECT_EQ(left.height, right.height);
    EXPECT_EQ(size.height, 122 - left.height);
    EXPECT_LE(v.PantographOffset + left.width + right.width + v.PantographOffset, size.width);
  }
  if (v.LeftGangway != 0 || v.RightGangway != 0) {
    for (int end : {101, 102}) {
      ASSERT_TRUE(pictures.Has(end));
      EXPECT_EQ(pictures.Of(end).width, 9);
      EXPECT_EQ(pictures.Of(end).height, 77);
    }
    EXPECT_GE(size.height, 77);
  }
  for (int i = 0; i < v.Animations.Count(); ++i) {
    const TAnimObject& part = v.Animations.Items(i);
    SCOPED_TRACE("strip " + std::to_string(part.StripPicture));
    ASSERT_TRUE(pictures.Has(part.StripPicture));
    const Size strip = pictures.Of(part.StripPicture);
    ASSERT_GE(part.FrameCount, 1);
    EXPECT_EQ(strip.height % part.FrameCount, 0);
    ASSERT_EQ(kFrameHeight.count(part.StripPicture), 1u);
    EXPECT_EQ(strip.height / part.FrameCount, kFrameHeight.at(part.StripPicture));
    const int shownRows = strip.height / part.FrameCount - 1;
    // Inside the vehicle's width, not below its bottom row, inside the band.
    EXPECT_LE(part.X + strip.width, size.width);
    EXPECT_GE(part.Top, shownRows);
    EXPECT_LE(part.Top, 122);
  }
}

TEST(TrainPicturesTest, PantographAndGangwayPicturesOfEveryTrainExist) {
  PictureSizes pictures;
  std::set<int32_t> bases;
  ShowChance chance(4242);
  for (int number = 1; number <= TrainCount(); ++number) {
    const uint8_t category = TrainCategory(number);
    for (bool direction : {true, false}) {
      for (int round = 0; round < 8; ++round) {
        chance.categoryTrainCounter = PlaceInCategory(number);
        auto train = CreateTrain(chance, category, direction, true);
        for (int i = 0; i < train->Count(); ++i) {
          const TTrainObject& v = train->Items(i);
          if (v.HasPantographs) {
            Size pair;
            CheckPantographPair(pictures, v.PantographBase, &pair);
            bases.insert(v.PantographBase);
            if (v.SecondPantographBase != 0) {
              CheckPantographPair(pictures, v.SecondPantographBase, &pair);
              bases.insert(v.SecondPantographBase);
            }
          }
          if (v.LeftGangway != 0 || v.RightGangway != 0) {
            EXPECT_TRUE(pictures.Has(101));
            EXPECT_TRUE(pictures.Has(102));
          }
        }
      }
    }
  }
  EXPECT_EQ(bases, (std::set<int32_t>{8910, 10100, 10140, 10180, 10940, 30020}));
}

TEST(TrainPicturesTest, EveryTrainNamesPicturesOfTheSet) {
  PictureSizes pictures;
  std::set<int32_t> vehiclePictures;
  ShowChance chance(31337);
  for (int number = 1; number <= TrainCount(); ++number) {
    const uint8_t category = TrainCategory(number);
    for (bool direction : {true, false}) {
      for (int round = 0; round < 24; ++round) {
        chance.categoryTrainCounter = PlaceInCategory(number);
        auto train = CreateTrain(chance, category, direction, true);
        ASSERT_NE(train, nullptr);
        ASSERT_EQ(train->TrainNumber, std::to_string(number));
        ASSERT_GT(train->Count(), 0);
        for (int i = 0; i < train->Count(); ++i) {
          CheckVehicle(pictures, train->Items(i));
          vehiclePictures.insert(train->Items(i).PictureNumber);
        }
        if (HasFatalFailure()) return;
      }
    }
  }
  // The trains use every vehicle picture of the set.
  EXPECT_EQ(vehiclePictures.size(), 50u);
}

}  // namespace
}  // namespace kv
