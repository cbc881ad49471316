// The page's layout: one show over the whole page, its pixel size from the
// settings and the viewing distance, and within what a browser can hold in
// one canvas. Portable: no browser in it.
#pragma once

#include <string>
#include <vector>

#include "saver/config/Settings.h"
#include "saver/run/ScreenLayout.h"

namespace kv::page {

// Beyond these a browser draws no canvas at all (Chromium: 32767 a side,
// and every browser has a limit of area) and the module would hold
// hundreds of megabytes; a show larger than this gets larger pixels.
constexpr int kLargestCanvasSide = 16384;
constexpr long long kLargestCanvasArea = 4096LL * 4096;

struct PageLayout {
  // The layout of the page's device pixels divided by `extra`.
  ScreenLayout layout;
  // The "Pixel Size" the layout follows: the setting's, or across the
  // room the larger one chosen for it.
  int32_t pixelSize = 0;
  // Device pixels per layout pixel, in each direction: 1 unless the page
  // is larger than the largest canvas allows. A show pixel is then
  // factor x extra device pixels wide.
  int extra = 1;
  // What the page could not do as asked, one sentence each, in the page's
  // language.
  std::vector<std::string> notes;
};

// The layout for a page of `width` x `height` device pixels. Across the
// room (`acrossTheRoom`), an automatic pixel size is the largest that still
// leaves the smallest show (kMinimumShowWidth x kMinimumShowHeight); at a
// desk it is the saver's (at least 720 rows).
PageLayout LayOutPage(int width, int height, const SaverSettings& settings, bool acrossTheRoom, bool german);

}  // namespace kv::page
