#include "saver/graphics/FadeLogo.h"

#include <gtest/gtest.h>

#include "saver/base/Random.h"
#include "saver/graphics/MemoryCanvas.h"

namespace kv {
namespace {

// A logo whose pixels are all non-black and tell where they come from.
std::unique_ptr<Bitmap> MakeLogo(int w, int h) {
  auto logo = std::make_unique<Bitmap>(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) logo->SetPixel(x, y, Rgb(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 200));
  return logo;
}

class FadeLogoTest : public ::testing::Test {
 protected:
  RandomGenerator random{99};

  // Left and right edge (exclusive) of the non-black pixels in the logo's
  // middle row; {0, 0} when there are none.
  static std::pair<int, int> LitSpan(const Bitmap& screen, const TFadeLogo& logo) {
    const int y = logo.Y() + logo.Picture().Height() / 2;
    int first = -1, last = -1;
    for (int x = 0; x < screen.Width(); ++x)
      if (screen.Pixel(x, y) != kBlack) {
        if (first < 0) first = x;
        last = x;
      }
    if (first < 0) return {0, 0};
    return {first - logo.X(), last + 1 - logo.X()};
  }

  static int StepsToFinish(TFadeLogo& logo) {
    for (int n = 1; n < 1000; ++n) {
      logo.Step();
      if (logo.CheckFinished()) return n;
    }
    return -1;
  }
};

TEST_F(FadeLogoTest, A186WideLogoGrowsAndShrinksIn47StepsEach) {
  Bitmap screen(800, 600);
  MemoryCanvas canvas(screen);
  TFadeLogo logo(canvas, random, MakeLogo(186, 46));

  EXPECT_EQ(StepsToFinish(logo), 47);
  EXPECT_TRUE(logo.Shrinking());
  EXPECT_EQ(logo.SizeStep(), 46);  // 46.5 taken to the even neighbour
  EXPECT_EQ(LitSpan(screen, logo), std::make_pair(1, 185));  // 184 wide, not 186
  EXPECT_EQ(TFadeLogo::SizeRect(186, 46, 46), (Rect{1, 0, 185, 46}));

  // Shrinking: each step clears what the larger step before left around it.
  logo.Step();  // c = 46 again
  EXPECT_EQ(LitSpan(screen, logo), std::make_pair(1, 185));
  logo.Step();  // c = 45
  EXPECT_EQ(LitSpan(screen, logo), std::make_pair(3, 183));
  EXPECT_EQ(StepsToFinish(logo), 45);  // 47 in all
  EXPECT_FALSE(logo.Shrinking());
  for (int y = 0; y < screen.Height(); ++y)
    for (int x = 0; x < screen.Width(); ++x) ASSERT_EQ(screen.Pixel(x, y), kBlack) << x << "," << y;
  logo.Release();
}

TEST_F(FadeLogoTest, A184WideLogoReachesExactlyItsFullSize) {
  Bitmap screen(800, 600);
  MemoryCanvas canvas(screen);
  auto picture = MakeLogo(184, 40);
  const Bitmap original = *picture;
  TFadeLogo logo(canvas, random, std::move(picture));
  EXPECT_EQ(StepsToFinish(logo), 47);
  EXPECT_EQ(logo.SizeStep(), 46);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 184; ++x) ASSERT_EQ(screen.Pixel(logo.X() + x, logo.Y() + y), original.Pixel(x, y));
}

TEST_F(FadeLogoTest, RepaintDrawsTheCurrentSizeAndCanEndTheShrinking) {
  Bitmap screen(400, 300);
  MemoryCanvas canvas(screen);
  TFadeLogo logo(canvas, random, MakeLogo(40, 20));  // grows c = 0..10, shrinks 10..0
  for (int n = 0; n < 5; ++n) logo.Step();
  screen.Fill(kBlack);
  logo.Paint();
  EXPECT_EQ(logo.SizeStep(), 5);
  EXPECT_EQ(LitSpan(screen, logo), std::make_pair(10, 30));  // the size the next step draws: 2 * 5 each side
  EXPECT_FALSE(logo.CheckFinished());

  StepsToFinish(logo);  // grown
  for (int n = 0; n < 10; ++n) logo.Step();  // shrinking drew c = 10..1
  ASSERT_EQ(logo.SizeStep(), 0);
  logo.Paint();
  EXPECT_TRUE(logo.CheckFinished());
  EXPECT_FALSE(logo.Shrinking());
  EXPECT_EQ(LitSpan(screen, logo), std::make_pair(0, 0));
}

TEST_F(FadeLogoTest, PlacedInsideTheWindowOrAtZeroWhenItDoesNotFit) {
  struct Case {
    int windowW, windowH, logoW, logoH;
    bool xAtZero, yAtZero;
  };
  const Case cases[] = {
      {800, 600, 186, 46, false, false},
      {186, 600, 186, 46, true, false},  // exactly as wide as the window
      {800, 40, 186, 46, false, true},   // higher than the window
      {100, 30, 186, 46, true, true},
  };
  for (const Case& c : cases) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
      random = RandomGenerator(seed);
      Bitmap screen(c.windowW, c.windowH);
      MemoryCanvas canvas(screen);
      TFadeLogo logo(canvas, random, MakeLogo(c.logoW, c.logoH));
      if (c.xAtZero) EXPECT_EQ(logo.X(), 0);
      else EXPECT_LE(logo.X() + c.logoW, c.windowW - 1);
      if (c.yAtZero) EXPECT_EQ(logo.Y(), 0);
      else EXPECT_LE(logo.Y() + c.logoH, c.windowH - 1);
      EXPECT_GE(logo.X(), 0);
      EXPECT_GE(logo.Y(), 0);
    }
  }
}

TEST_F(FadeLogoTest, OnAPaletteScreenSelectsItsPaletteAndRestoresThePreviousOne) {
  Bitmap screen(400, 300);
  MemoryCanvas canvas(screen);
  Bitmap other(1, 1);
  canvas.SelectBackgroundPalette(other);
  const std::string previous = "restore " + std::to_string(reinterpret_cast<PaletteToken>(&other));
  SetPaletteDeviceProbe([] { return true; });
  TFadeLogo logo(canvas, random, MakeLogo(40, 20));
  SetPaletteDeviceProbe(nullptr);
  logo.Step();
  logo.Release();
  ASSERT_EQ(canvas.PaletteLog().size(), 4u);  // ours, creation, step, release
  EXPECT_EQ(canvas.PaletteLog().back(), previous);
}

}  // namespace
}  // namespace kv
