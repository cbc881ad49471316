#include "saver/run/OverlayPlace.h"

namespace kv {

Rect PlaceOverlay(const Rect& area, int width, int height, const std::vector<Rect>& avoid) {
  const auto at = [&](int left, int top) { return Rect{left, top, left + width, top + height}; };
  const int leftX = area.left + kOverlayMargin;
  const int rightX = area.right - kOverlayMargin - width;
  const int middleX = area.left + (area.Width() - width) / 2;
  const int topY = area.top + kOverlayMargin;
  const int bottomY = area.bottom - kOverlayMargin - height;
  const Rect lowerLeft = at(leftX, bottomY);

  const Rect* pictures = nullptr;
  for (const Rect& r : avoid)
    if (!r.Empty()) {
      pictures = &r;
      break;
    }
  if (!pictures) return lowerLeft;
  const bool picturesAtTop = pictures->top + pictures->bottom < area.top + area.bottom;
  const int pictureEdge = picturesAtTop ? topY : bottomY;
  const int otherEdge = picturesAtTop ? bottomY : topY;
  for (const Rect& candidate : {at(middleX, pictureEdge), at(leftX, otherEdge), at(rightX, otherEdge),
                                at(middleX, otherEdge), at(leftX, pictureEdge), at(rightX, pictureEdge)}) {
    if (candidate.left < area.left || candidate.right > area.right || candidate.top < area.top ||
        candidate.bottom > area.bottom)
      continue;
    bool free = true;
    for (const Rect& r : avoid) free = free && Intersection(candidate, r).Empty();
    if (free) return candidate;
  }
  return lowerLeft;
}

}  // namespace kv
