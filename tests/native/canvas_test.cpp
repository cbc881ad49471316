#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "saver/graphics/MemoryCanvas.h"

namespace kv {
namespace {

// Small pixel fixtures as text: one letter per colour, '.' for black.
const std::map<char, Color> kColours = {
    {'.', kBlack}, {'A', Rgb(255, 0, 0)}, {'B', Rgb(0, 255, 0)}, {'C', Rgb(0, 0, 255)}, {'D', Rgb(255, 255, 0)},
    {'E', Rgb(0, 255, 255)}, {'F', Rgb(255, 0, 255)}, {'G', Rgb(128, 128, 128)}, {'H', Rgb(255, 255, 255)},
    {'P', Rgb(10, 20, 30)}, {'Q', Rgb(40, 50, 60)}};

Bitmap Make(const std::vector<std::string>& rows) {
  Bitmap b(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()));
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) b.SetPixel(x, y, kColours.at(rows[y][x]));
  return b;
}

std::vector<std::string> Show(const Bitmap& b) {
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int x = 0; x < b.Width(); ++x) {
      char c = '?';
      for (const auto& [letter, colour] : kColours)
        if (colour == b.Pixel(x, y)) c = letter;
      row += c;
    }
    rows.push_back(row);
  }
  return rows;
}

using Rows = std::vector<std::string>;

TEST(MemoryCanvas, CopyIsOpaqueClippedAndBlackOutsideTheSource) {
  const Bitmap src = Make({"ABC", "DEF"});
  struct Case {
    int dx, dy, w, h, sx, sy;
    Rows expected;
  };
  const Case cases[] = {
      {1, 1, 3, 2, 0, 0, {"GGGGG", "GABCG", "GDEFG", "GGGGG"}},
      {-1, 2, 3, 2, 0, 0, {"GGGGG", "GGGGG", "BCGGG", "EFGGG"}},          // clipped at the left
      {3, 0, 3, 3, 1, 0, {"GGGBC", "GGGEF", "GGG..", "GGGGG"}},           // source rows beyond src: black
      {0, 0, 2, 2, -1, -1, {"..GGG", ".AGGG", "GGGGG", "GGGGG"}},          // source before src: black
      {2, 3, 2, 2, 1, 1, {"GGGGG", "GGGGG", "GGGGG", "GGEFG"}},           // clipped at the bottom
      {2, 0, 3, 1, 1, 0, {"GGBC.", "GGGGG", "GGGGG", "GGGGG"}},           // source past src's right: black
      {0, 1, 2, 1, 4, 0, {"GGGGG", "..GGG", "GGGGG", "GGGGG"}},           // source wholly beside src
      {0, 0, 5, 1, -1, 0, {".ABC.", "GGGGG", "GGGGG", "GGGGG"}},          // black on both sides
  };
  for (const Case& c : cases) {
    Bitmap target(5, 4, kColours.at('G'));
    MemoryCanvas canvas(target);
    canvas.CopyBitmapPart(c.dx, c.dy, c.w, c.h, src, c.sx, c.sy);
    EXPECT_EQ(Show(target), c.expected) << c.dx << "," << c.dy;
  }
}

TEST(MemoryCanvas, StretchSamplesEachPixelCentreAndClips) {
  struct Case {
    Rows src;
    Rect dest;
    Rows expected;
  };
  const Case cases[] = {
      {{"AB", "CD"}, {0, 0, 4, 4}, {"AABB", "AABB", "CCDD", "CCDD"}},
      {{"ABCD"}, {1, 1, 3, 2}, {"GGGG", "GBDG", "GGGG", "GGGG"}},       // shrunk: centres of pixels 1 and 3
      {{"ABC"}, {-1, 0, 5, 2}, {"ABBC", "ABBC", "GGGG", "GGGG"}},       // 3 -> 6 columns, the first cut off
      {{"AB", "CD"}, {2, 3, 6, 7}, {"GGGG", "GGGG", "GGGG", "GGAA"}},   // only a corner inside
  };
  for (const Case& c : cases) {
    Bitmap target(4, 4, kColours.at('G'));
    MemoryCanvas canvas(target);
    canvas.StretchBitmap(c.dest, Make(c.src));
    EXPECT_EQ(Show(target), c.expected) << c.dest.left << "," << c.dest.top;
  }
}

TEST(MemoryCanvas, ScrollMovesInsideTheRectangleOnlyAndLeavesTheUncoveredColumn) {
  struct Case {
    Rect r;
    int dx;
    Rows expected;
  };
  const Rows start = {"ABCDEF", "PQPQPQ", "ABCDEF"};
  const Case cases[] = {
      {{1, 0, 5, 2}, 1, {"ABBCDF", "PQQPQQ", "ABCDEF"}},
      {{1, 1, 5, 3}, -1, {"ABCDEF", "PPQPPQ", "ACDEEF"}},
      {{-2, 0, 3, 1}, 1, {"AABDEF", "PQPQPQ", "ABCDEF"}},     // clipped to the canvas first
      {{4, 2, 9, 3}, -1, {"ABCDEF", "PQPQPQ", "ABCDFF"}},
      {{0, 0, 6, 3}, 0, start},                                // no move
      {{2, 0, 3, 3}, 1, start},                                // one column: nothing to move
  };
  for (const Case& c : cases) {
    Bitmap target = Make(start);
    MemoryCanvas canvas(target);
    canvas.ScrollHorizontally(c.r, c.dx);
    EXPECT_EQ(Show(target), c.expected) << c.r.left << ".." << c.r.right << " by " << c.dx;
    // The move without the search gives the same picture.
    Bitmap moved = Make(start);
    MemoryCanvas(moved).MoveHorizontally(c.r, c.dx);
    EXPECT_EQ(Show(moved), c.expected) << "move " << c.r.left << ".." << c.r.right << " by " << c.dx;
  }
}

// A train's rows are long: moved left they go in pieces, which must give the
// same row as moving every pixel at once.
TEST(MemoryCanvas, LongRowsMoveAsAWhole) {
  constexpr int kWidth = 1000;
  for (const int dx : {-1, -3, 1, 2}) {
    Bitmap target(kWidth, 2);
    for (int x = 0; x < kWidth; ++x) target.SetPixel(x, 1, Rgb(static_cast<uint8_t>(x), static_cast<uint8_t>(x / 256), 7));
    const Bitmap before = target;
    const Rect r{5, 1, kWidth - 5, 2};
    MemoryCanvas(target).MoveHorizontally(r, dx);
    Bitmap scrolled = before;
    MemoryCanvas(scrolled).ScrollHorizontally(r, dx);
    for (int x = 0; x < kWidth; ++x) {
      const bool written = x >= r.left + std::max(dx, 0) && x < r.right + std::min(dx, 0);
      const Color expected = written ? before.Pixel(x - dx, 1) : before.Pixel(x, 1);
      ASSERT_EQ(target.Pixel(x, 1), expected) << "move by " << dx << " at " << x;
      ASSERT_EQ(scrolled.Pixel(x, 1), expected) << "scroll by " << dx << " at " << x;
    }
  }
}

// The move without the search marks every column it wrote, changed or not.
TEST(MemoryCanvas, MoveMarksAllItWrote) {
  const Rows start = {"........", "..AB....", "........"};
  const std::pair<int, Rect> cases[] = {{1, {1, 0, 8, 3}}, {-2, {0, 0, 6, 3}}};
  for (auto [dx, written] : cases) {
    Bitmap target = Make(start);
    MemoryCanvas canvas(target);
    canvas.MoveHorizontally(Rect{0, 0, 8, 3}, dx);
    EXPECT_EQ(canvas.TakeChangedRect(), written) << dx;
  }
}

// A train band scrolls across the whole screen; only the pixels that differ
// from their neighbour count as changed, so a frame copies the train and not
// the black band around it.
TEST(MemoryCanvas, ScrollMarksOnlyThePixelsThatChange) {
  struct Case {
    Rect r;
    int dx;
    Rows expected;
    Rect changed;
  };
  const Rows start = {"........", "..AB....", "........"};
  const Case cases[] = {
      {{0, 0, 8, 3}, 1, {"........", "...AB...", "........"}, {2, 1, 5, 2}},
      {{0, 0, 8, 3}, -1, {"........", ".AB.....", "........"}, {1, 1, 4, 2}},
      {{0, 0, 8, 3}, 3, {"........", "..A..AB.", "........"}, {3, 1, 7, 2}},  // the uncovered columns stay
      {{3, 1, 8, 2}, 1, {"........", "..ABB...", "........"}, {4, 1, 5, 2}},  // the rectangle's own edge
      {{0, 0, 8, 1}, 1, start, {}},                                          // all one colour: nothing
  };
  for (const Case& c : cases) {
    Bitmap target = Make(start);
    MemoryCanvas canvas(target);
    EXPECT_EQ(canvas.ScrollHorizontally(c.r, c.dx), c.changed) << c.r.left << ".." << c.r.right << " by " << c.dx;
    EXPECT_EQ(Show(target), c.expected) << c.r.left << ".." << c.r.right << " by " << c.dx;
    EXPECT_EQ(canvas.TakeChangedRect(), c.changed) << c.r.left << ".." << c.r.right << " by " << c.dx;
  }
}

TEST(MemoryCanvas, LinesLeaveOutTheirEndPointWhichBecomesTheCurrentPosition) {
  Bitmap target(6, 5);
  MemoryCanvas canvas(target);
  canvas.SetPenColor(kColours.at('A'));
  canvas.MoveTo(0, 0);
  canvas.LineTo(4, 0);  // (4,0) left out
  canvas.LineTo(4, 3);  // continues from (4,0); (4,3) left out
  canvas.SetPenColor(PaletteRgb(0, 255, 0));  // the palette flag draws the plain colour
  canvas.MoveTo(0, 1);
  canvas.LineTo(3, 4);  // diagonal
  canvas.LineTo(3, 4);  // zero length: nothing
  canvas.SetPenColor(kColours.at('C'));
  canvas.MoveTo(5, 4);
  canvas.LineTo(5, 1);  // upwards
  canvas.MoveTo(-2, 4);
  canvas.LineTo(1, 4);  // starts outside: clipped
  EXPECT_EQ(Show(target), Rows({"AAAAA.", "B...A.", ".B..AC", "..B..C", "C....C"}));
}

TEST(MemoryCanvas, RectangleFillRectAndPixels) {
  Bitmap target(6, 5);
  MemoryCanvas canvas(target);
  canvas.SetPenColor(kColours.at('A'));
  canvas.SetBrushColor(kColours.at('B'));
  canvas.Rectangle(Rect{0, 0, 4, 4});
  canvas.SetBrushColor(PaletteRgb(0, 0, 255));
  canvas.FillRect(Rect{4, 3, 9, 9});
  canvas.SetPixel(5, 0, kColours.at('D'));
  canvas.SetPixel(6, 0, kColours.at('D'));   // outside: ignored
  canvas.SetPixel(-1, 2, kColours.at('D'));  // outside: ignored
  EXPECT_EQ(Show(target), Rows({"AAAA.D", "ABBA..", "ABBA..", "AAAACC", "....CC"}));
  EXPECT_EQ(canvas.BrushColor(), PaletteRgb(0, 0, 255));  // the flag is kept for GDI
}

TEST(MemoryCanvas, PaletteSelectionReturnsThePreviousOne) {
  Bitmap target(1, 1), logo(1, 1), train(1, 1);
  MemoryCanvas canvas(target);
  const PaletteToken first = canvas.SelectBackgroundPalette(logo);
  const PaletteToken second = canvas.SelectBackgroundPalette(train);
  EXPECT_EQ(first, 0u);
  EXPECT_NE(second, 0u);
  canvas.RestoreBackgroundPalette(second);
  EXPECT_EQ(canvas.SelectBackgroundPalette(train), second);  // the logo's was selected again
}

TEST(MemoryCanvas, ChangedRectCollectsEveryDrawingClippedToTheCanvas) {
  Bitmap target(20, 10);
  Bitmap src(4, 4, Rgb(255, 0, 0));
  MemoryCanvas canvas(target);
  EXPECT_EQ(canvas.TakeChangedRect(), Rect{});
  const Rect none{};
  struct Case {
    const char* what;
    std::function<void()> draw;
    Rect changed;
  } cases[] = {
      {"pixel", [&] { canvas.SetPixel(3, 4, kBlack); }, Rect{3, 4, 4, 5}},
      {"pixel outside", [&] { canvas.SetPixel(-1, 4, kBlack); }, none},
      {"copy, clipped", [&] { canvas.CopyBitmap(18, 8, src); }, Rect{18, 8, 20, 10}},
      {"stretch", [&] { canvas.StretchBitmap(Rect{2, 2, 6, 4}, src); }, Rect{2, 2, 6, 4}},
      // Row 1 is black throughout; row 2 holds the stretched red from x 2 to 5.
      {"scroll", [&] { canvas.ScrollHorizontally(Rect{0, 1, 20, 3}, -1); }, Rect{1, 2, 6, 3}},
      {"fill and line",
       [&] {
         canvas.FillRect(Rect{5, 5, 7, 6});
         canvas.MoveTo(0, 9);
         canvas.LineTo(3, 9);
       },
       Rect{0, 5, 7, 10}},
  };
  for (const Case& c : cases) {
    c.draw();
    EXPECT_EQ(canvas.TakeChangedRect(), c.changed) << c.what;
    EXPECT_EQ(canvas.TakeChangedRect(), none) << c.what << ", taken twice";
  }
}

}  // namespace
}  // namespace kv
