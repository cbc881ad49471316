#include "saver/graphics/MemoryCanvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace kv {
namespace {

// Moves a part of a row onto itself, shifted by a few pixels. glibc's
// memmove copies a long part moved to the left with rep movsb, which is slow
// while source and destination lie a few bytes apart (2.4 times slower for
// a 600-pixel train): such a move goes in pieces below that length.
void MoveInRow(uint32_t* to, const uint32_t* from, size_t count) {
  constexpr size_t kPiece = 256;
  if (to > from || count <= kPiece) {
    std::memmove(to, from, sizeof(uint32_t) * count);
    return;
  }
  // Left to right: each piece reads only pixels no earlier piece has written.
  for (size_t done = 0; done < count; done += kPiece)
    std::memmove(to + done, from + done, sizeof(uint32_t) * std::min(kPiece, count - done));
}

}  // namespace

MemoryCanvas::MemoryCanvas(Bitmap& target) : target_(target) {}

Rect MemoryCanvas::ClipRect() const { return Rect{0, 0, target_.Width(), target_.Height()}; }

void MemoryCanvas::Put(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= target_.Width() || y >= target_.Height()) return;
  target_.SetPixel(x, y, c);
  MarkChanged(Rect{x, y, x + 1, y + 1});
}

void MemoryCanvas::MarkChanged(const Rect& r) {
  changed_ = Union(changed_, r);
}

Rect MemoryCanvas::TakeChangedRect() {
  const Rect r = changed_;
  changed_ = Rect{};
  return r;
}

void MemoryCanvas::CopyBitmapPart(int dx, int dy, int w, int h, const Bitmap& src, int sx, int sy) {
  const Rect dest = Intersection(Rect{dx, dy, dx + w, dy + h}, ClipRect());
  if (dest.Width() <= 0 || dest.Height() <= 0) return;
  MarkChanged(dest);
  uint32_t* out = target_.MutablePixels();
  const int tw = target_.Width();
  // The columns whose source lies inside src; black on either side of them.
  const int inLeft = std::clamp(dx - sx, dest.left, dest.right);
  const int inRight = std::clamp(dx - sx + src.Width(), inLeft, dest.right);
  for (int y = dest.top; y < dest.bottom; ++y) {
    const int srcY = sy + (y - dy);
    uint32_t* row = out + static_cast<size_t>(y) * tw;
    if (srcY < 0 || srcY >= src.Height()) {
      std::fill(row + dest.left, row + dest.right, kBlack);
      continue;
    }
    std::fill(row + dest.left, row + inLeft, kBlack);
    std::copy(src.Row(srcY) + (sx + inLeft - dx), src.Row(srcY) + (sx + inRight - dx), row + inLeft);
    std::fill(row + inRight, row + dest.right, kBlack);
  }
}

void MemoryCanvas::StretchBitmap(const Rect& dest, const Bitmap& src) {
  const int dw = dest.Width(), dh = dest.Height();
  if (dw <= 0 || dh <= 0 || src.Empty()) return;
  const Rect clipped = Intersection(dest, ClipRect());
  MarkChanged(clipped);
  uint32_t* out = target_.MutablePixels();
  const int tw = target_.Width();
  // Nearest neighbour, sampling each destination pixel at its centre.
  for (int y = clipped.top; y < clipped.bottom; ++y) {
    const int64_t fromTop = 2 * (y - dest.top) + 1;  // in half pixels
    const int srcY = static_cast<int>(fromTop * src.Height() / (int64_t{2} * dh));
    const uint32_t* srow = src.Row(srcY);
    uint32_t* row = out + static_cast<size_t>(y) * tw;
    for (int x = clipped.left; x < clipped.right; ++x) {
      const int64_t fromLeft = 2 * (x - dest.left) + 1;
      const int srcX = static_cast<int>(fromLeft * src.Width() / (int64_t{2} * dw));
      row[x] = srow[srcX];
    }
  }
}

Rect MemoryCanvas::ScrollHorizontally(const Rect& r, int dx) {
  const Rect area = Intersection(r, ClipRect());
  const int w = area.Width() - std::abs(dx);
  if (w <= 0 || area.Height() <= 0 || dx == 0) return Rect{};
  uint32_t* out = target_.MutablePixels();
  const int tw = target_.Width();
  // Only what differs from the pixel dx to its left (right) changes: a train
  // band scrolls while the train covers a part of it, and the rest of the
  // band is black. Marking only the changed part keeps each frame's copy to
  // the screen small.
  const int first = dx > 0 ? area.left + dx : area.left;  // the columns written
  Rect changed{first + w, area.bottom, first, area.top};
  for (int y = area.top; y < area.bottom; ++y) {
    const uint32_t* row = out + static_cast<size_t>(y) * tw;
    int x = first;
    while (x < first + w && row[x] == row[x - dx]) ++x;
    if (x == first + w) continue;
    int last = first + w - 1;
    while (row[last] == row[last - dx]) --last;
    changed = Rect{std::min(changed.left, x), std::min(changed.top, y), std::max(changed.right, last + 1),
                   std::max(changed.bottom, y + 1)};
  }
  if (changed.left >= changed.right) return Rect{};
  MarkChanged(changed);
  // Outside the changed columns every pixel equals the one that would move
  // onto it: moving the changed part alone gives the same picture.
  for (int y = changed.top; y < changed.bottom; ++y) {
    uint32_t* row = out + static_cast<size_t>(y) * tw;
    MoveInRow(row + changed.left, row + changed.left - dx, static_cast<size_t>(changed.Width()));
  }
  return changed;
}

void MemoryCanvas::MoveHorizontally(const Rect& r, int dx) {
  const Rect area = Intersection(r, ClipRect());
  const int w = area.Width() - std::abs(dx);
  if (w <= 0 || area.Height() <= 0 || dx == 0) return;
  const int first = dx > 0 ? area.left + dx : area.left;  // the columns written
  MarkChanged(Rect{first, area.top, first + w, area.bottom});
  uint32_t* out = target_.MutablePixels();
  for (int y = area.top; y < area.bottom; ++y) {
    uint32_t* row = out + static_cast<size_t>(y) * target_.Width();
    MoveInRow(row + first, row + first - dx, static_cast<size_t>(w));
  }
}

void MemoryCanvas::FillRect(const Rect& r) {
  const Rect area = Intersection(r, ClipRect());
  if (area.Width() <= 0) return;
  MarkChanged(area);
  uint32_t* out = target_.MutablePixels();
  for (int y = area.top; y < area.bottom; ++y) {
    uint32_t* row = out + static_cast<size_t>(y) * target_.Width();
    std::fill(row + area.left, row + area.right, ColorOnly(brush_));
  }
}

void MemoryCanvas::Rectangle(const Rect& r) {
  if (r.Width() <= 0 || r.Height() <= 0) return;
  FillRect(r);
  for (int x = r.left; x < r.right; ++x) {
    Put(x, r.top, pen_);
    Put(x, r.bottom - 1, pen_);
  }
  for (int y = r.top; y < r.bottom; ++y) {
    Put(r.left, y, pen_);
    Put(r.right - 1, y, pen_);
  }
}

void MemoryCanvas::SetPixel(int x, int y, Color c) { Put(x, y, c); }

void MemoryCanvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void MemoryCanvas::LineTo(int x, int y) {
  // Bresenham from the current position, the end point left out.
  int x0 = penX_, y0 = penY_;
  const int ddx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
  const int ddy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
  int err = ddx + ddy;
  while (!(x0 == x && y0 == y)) {
    Put(x0, y0, pen_);
    const int e2 = 2 * err;
    if (e2 >= ddy) { err += ddy; x0 += sx; }
    if (e2 <= ddx) { err += ddx; y0 += sy; }
  }
  penX_ = x;
  penY_ = y;
}

PaletteToken MemoryCanvas::SelectBackgroundPalette(const Bitmap& picture) {
  const PaletteToken previous = selected_;
  selected_ = reinterpret_cast<PaletteToken>(&picture);
  paletteLog_.push_back("select " + std::to_string(previous));
  return previous;
}

void MemoryCanvas::RestoreBackgroundPalette(PaletteToken previous) {
  selected_ = previous;
  paletteLog_.push_back("restore " + std::to_string(previous));
}

}  // namespace kv
