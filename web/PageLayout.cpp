#include "web/PageLayout.h"

#include <algorithm>

namespace kv::page {
namespace {

std::string Size(int width, int height) { return std::to_string(width) + " \xC3\x97 " + std::to_string(height); }

ScreenLayout LayOut(int width, int height, int32_t pixelSize) {
  return LayoutScreens({MonitorArea{Rect{0, 0, std::max(1, width), std::max(1, height)}, true}},
                       static_cast<int32_t>(MonitorMode::EachMonitor), pixelSize);
}

bool FitsACanvas(const ShowPlacement& show) {
  return show.width <= kLargestCanvasSide && show.height <= kLargestCanvasSide &&
         static_cast<long long>(show.width) * show.height <= kLargestCanvasArea;
}

}  // namespace

PageLayout LayOutPage(int width, int height, const SaverSettings& settings, bool acrossTheRoom, bool german) {
  width = std::max(1, width);
  height = std::max(1, height);
  PageLayout page;
  int32_t pixelSize = SensiblePixelSize(settings.PixelSize);
  for (;;) {
    const int w = width / page.extra, h = height / page.extra;
    if (acrossTheRoom && settings.PixelSize == 0 && LargestPixelSize(w, h) > PixelFactorFor(0, w, h))
      pixelSize = LargestPixelSize(w, h);
    page.layout = LayOut(w, h, pixelSize);
    page.pixelSize = pixelSize;
    if (FitsACanvas(page.layout.shows.front())) break;
    ++page.extra;
  }
  const ShowPlacement& show = page.layout.shows.front();
  if (settings.PixelSize >= 1 && settings.PixelSize <= 4 && show.factor * page.extra < settings.PixelSize) {
    page.notes.push_back(
        german ? "Pixelgr\xC3\xB6\xC3\x9F" "e " + std::to_string(settings.PixelSize) + " passt nicht: bei " +
                     Size(width, height) + " Bildpunkten blieben weniger als " +
                     Size(kMinimumShowWidth, kMinimumShowHeight) + " Punkte f\xC3\xBCr die Vorf\xC3\xBChrung; es gilt " +
                     std::to_string(show.factor * page.extra) + " \xC3\x97."
               : "Pixel size " + std::to_string(settings.PixelSize) + " does not fit: " + Size(width, height) +
                     " device pixels would leave less than " + Size(kMinimumShowWidth, kMinimumShowHeight) +
                     " show pixels; the show uses " + std::to_string(show.factor * page.extra) + " \xC3\x97.");
  }
  if (page.extra > 1) {
    page.notes.push_back(
        german ? "Die Seite ist " + Size(width, height) + " Bildpunkte gro\xC3\x9F: mehr, als der Browser in einem "
                     "Bild zeichnen kann. Jeder Punkt der Vorf\xC3\xBChrung wird " +
                     Size(show.factor * page.extra, show.factor * page.extra) + " Bildpunkte gro\xC3\x9F."
               : "The page is " + Size(width, height) + " device pixels: more than the browser can draw in one "
                     "picture. Every show pixel becomes " +
                     Size(show.factor * page.extra, show.factor * page.extra) + " device pixels.");
  }
  return page;
}

}  // namespace kv::page
