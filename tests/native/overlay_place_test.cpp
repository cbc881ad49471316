#include "saver/run/OverlayPlace.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv {

namespace {

// A 312 x 13 line (the frame-rate line in X's "fixed" font) over shows of
// several sizes, with the corner logo (185 x 64) and the plate (300 x 85)
// where the show puts them: 10 pixels from two edges.
TEST(OverlayPlace, TheLineCoversNeitherLogoNorPlate) {
  constexpr int kWidth = 312, kHeight = 13;
  struct Case {
    const char* name;
    Rect area;
    std::vector<Rect> avoid;
    Rect expected;
  } const cases[] = {
      {"before the first train: the lower left corner", {0, 0, 1024, 768}, {}, {10, 745, 322, 758}},
      {"pictures at the top: between them", {0, 0, 1024, 768}, {{10, 10, 195, 74}, {714, 10, 1014, 95}},
       {356, 10, 668, 23}},
      {"pictures at the bottom: between them", {0, 0, 1024, 768}, {{829, 694, 1014, 758}, {10, 673, 310, 758}},
       {356, 745, 668, 758}},
      {"too narrow between them: the corner of the other edge", {0, 0, 800, 600},
       {{10, 10, 195, 74}, {490, 10, 790, 95}}, {10, 577, 322, 590}},
      {"a show that starts right of another monitor", {1024, 0, 2304, 1024},
       {{1034, 10, 1219, 74}, {1994, 10, 2294, 95}}, {1508, 10, 1820, 23}},
      {"only a logo, at the bottom, close to the middle", {0, 0, 640, 480}, {{}, {445, 406, 630, 470}},
       {10, 10, 322, 23}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rect place = PlaceOverlay(c.area, kWidth, kHeight, c.avoid);
    EXPECT_EQ(place, c.expected) << place.left << "," << place.top << " " << place.right << "," << place.bottom;
    for (const Rect& r : c.avoid) EXPECT_TRUE(Intersection(place, r).Empty());
  }
}

}  // namespace
}  // namespace kv
