#include "saver/graphics/win32/EnlargedCopy.h"

#include <algorithm>

#include "common/win32/Gdi.h"
#include "saver/graphics/EnlargePixels.h"

namespace kv {
namespace {

int FloorDiv(int a, int b) { return a / b - (a % b != 0 && a < 0); }
int CeilDiv(int a, int b) { return -FloorDiv(-a, b); }

}  // namespace

void EnlargedCopy::Copy(HDC dc, const Bitmap& picture, const Rect& part, int factor, POINT origin) {
  RECT clip;
  const int region = GetClipBox(dc, &clip);
  if (region == NULLREGION || region == ERROR || factor < 1) return;
  const int f = factor;
  // The picture pixels whose blocks reach into the clip box.
  const Rect seen{FloorDiv(clip.left - origin.x, f), FloorDiv(clip.top - origin.y, f),
                  CeilDiv(clip.right - origin.x, f), CeilDiv(clip.bottom - origin.y, f)};
  const Rect r = Intersection(Intersection(part, seen), Rect{0, 0, picture.Width(), picture.Height()});
  if (r.Empty()) return;
  const int x = origin.x + r.left * f;
  const int y = origin.y + r.top * f;
  if (f == 1) {
    // A DIB of exactly the rows needed, starting at the first of them:
    // top-down DIBs read their start row in ways that differ between systems
    // otherwise.
    const BITMAPINFO info = TopDownDib32(picture.Width(), r.Height());
    SetDIBitsToDevice(dc, x, y, r.Width(), r.Height(), r.left, 0, 0, r.Height(), picture.Row(r.top), &info,
                      DIB_RGB_COLORS);
    return;
  }
  const int w = r.Width() * f;
  const size_t screenRow = static_cast<size_t>(w) * f;  // screen pixels of one picture row
  const int pieceRows = static_cast<int>(std::clamp<size_t>(kPiecePixels / screenRow, 1, r.Height()));
  for (int top = r.top; top < r.bottom; top += pieceRows) {
    const int rows = std::min(pieceRows, r.bottom - top);
    const size_t pixels = screenRow * rows;
    if (pieces_.size() < pixels) pieces_.resize(pixels);
    EnlargePart(picture, Rect{r.left, top, r.right, top + rows}, f, pieces_.data(), static_cast<size_t>(w));
    const int h = rows * f;
    const BITMAPINFO info = TopDownDib32(w, h);
    SetDIBitsToDevice(dc, x, y + (top - r.top) * f, w, h, 0, 0, 0, h, pieces_.data(), &info, DIB_RGB_COLORS);
  }
}

}  // namespace kv
