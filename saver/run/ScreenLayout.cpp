#include "saver/run/ScreenLayout.h"

#include <algorithm>

namespace kv {
namespace {

constexpr int kAutomaticRows = 720;

// Division rounding towards minus or plus infinity (monitors may lie left of
// or above the origin of the virtual screen).
int FloorDiv(int a, int b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int CeilDiv(int a, int b) { return -FloorDiv(-a, b); }

// What of `from` lies outside `cut`: up to four pieces.
void Subtract(const Rect& from, const Rect& cut, std::vector<Rect>& out) {
  const Rect in = Intersection(from, cut);
  if (in.Empty()) {
    out.push_back(from);
    return;
  }
  const Rect pieces[] = {
      {from.left, from.top, from.right, in.top},         // above
      {from.left, in.bottom, from.right, from.bottom},   // below
      {from.left, in.top, in.left, in.bottom},           // left
      {in.right, in.top, from.right, in.bottom},         // right
  };
  for (const Rect& p : pieces)
    if (!p.Empty()) out.push_back(p);
}

// The largest factor up to `factor` that leaves a monitor at least the
// smallest show (1 when even that does not).
int FactorThatFits(int factor, int width, int height) {
  while (factor > 1 && (width / factor < kMinimumShowWidth || height / factor < kMinimumShowHeight)) --factor;
  return factor;
}

std::string RectText(const Rect& r) {
  return std::to_string(r.Width()) + "x" + std::to_string(r.Height()) + "+" + std::to_string(r.left) + "+" +
         std::to_string(r.top);
}

// A show over `area` of the virtual screen (one monitor or a row of them):
// the destination is cut to whole multiples of the factor at its right and
// bottom edges.
ShowPlacement PlaceShow(const Rect& area, int factor, const std::vector<Rect>& monitors) {
  ShowPlacement show;
  show.factor = factor;
  show.width = area.Width() / factor;
  show.height = area.Height() / factor;
  show.destination = Rect{area.left, area.top, area.left + show.width * factor, area.top + show.height * factor};
  const Rect canvas{0, 0, show.width, show.height};
  for (const Rect& m : monitors) {
    // Whole logical pixels inside the monitor.
    const Rect logical{CeilDiv(m.left - area.left, factor), CeilDiv(m.top - area.top, factor),
                       FloorDiv(m.right - area.left, factor), FloorDiv(m.bottom - area.top, factor)};
    show.monitors.push_back(Intersection(logical, canvas));
  }
  // The train must be visible on every monitor it crosses: its band is the
  // rows all of them show.
  Rect band = canvas;
  for (const Rect& m : show.monitors) {
    band.top = std::max(band.top, m.top);
    band.bottom = std::min(band.bottom, m.bottom);
  }
  show.geometry.trackBand = band;
  show.geometry.leftCorners = show.monitors.front();
  show.geometry.rightCorners = show.monitors.back();
  return show;
}

}  // namespace

int AutomaticPixelFactor(int rows) { return std::max(1, rows / kAutomaticRows); }

int PixelFactorFor(int32_t pixelSize, int width, int height) {
  const int32_t size = SensiblePixelSize(pixelSize);
  return FactorThatFits(size == 0 ? AutomaticPixelFactor(height) : size, width, height);
}

int LargestPixelSize(int width, int height) { return PixelFactorFor(4, width, height); }

ScreenLayout LayoutScreens(const std::vector<MonitorArea>& given, int32_t monitorMode, int32_t pixelSize) {
  ScreenLayout layout;

  std::vector<MonitorArea> monitors;
  for (const MonitorArea& m : given) {
    if (m.area.Empty()) {
      layout.notes.push_back("monitor " + RectText(m.area) + " is empty and left out");
      continue;
    }
    auto same = std::find_if(monitors.begin(), monitors.end(), [&](const MonitorArea& o) { return o.area == m.area; });
    if (same != monitors.end()) {
      same->primary = same->primary || m.primary;  // a mirror shows the same picture
      continue;
    }
    monitors.push_back(m);
  }
  if (monitors.empty()) return layout;

  layout.virtualScreen = monitors.front().area;
  for (const MonitorArea& m : monitors) layout.virtualScreen = Union(layout.virtualScreen, m.area);

  const auto mode = static_cast<MonitorMode>(SensibleMonitorMode(monitorMode));
  if (static_cast<int32_t>(mode) != monitorMode)
    layout.notes.push_back("Monitors " + std::to_string(monitorMode) + " is not 0, 1 or 2; using 0");
  const int32_t size = SensiblePixelSize(pixelSize);
  if (size != pixelSize)
    layout.notes.push_back("Pixel Size " + std::to_string(pixelSize) + " is out of range; using " +
                           (size == 0 ? std::string("automatic") : std::to_string(size)));

  // Each monitor's factor.
  std::vector<int> factors;
  for (const MonitorArea& m : monitors) {
    const int wanted = size == 0 ? AutomaticPixelFactor(m.area.Height()) : size;
    const int factor = PixelFactorFor(size, m.area.Width(), m.area.Height());
    if (factor != wanted)
      layout.notes.push_back("Pixel Size " + std::to_string(wanted) + " leaves monitor " + RectText(m.area) +
                             " less than " + std::to_string(kMinimumShowWidth) + "x" +
                             std::to_string(kMinimumShowHeight) + " show pixels; using " + std::to_string(factor));
    factors.push_back(factor);
  }

  switch (mode) {
    case MonitorMode::EachMonitor:
      for (size_t i = 0; i < monitors.size(); ++i)
        layout.shows.push_back(PlaceShow(monitors[i].area, factors[i], {monitors[i].area}));
      break;

    case MonitorMode::MainOnly: {
      auto main = std::find_if(monitors.begin(), monitors.end(), [](const MonitorArea& m) { return m.primary; });
      if (main == monitors.end()) {
        // Without a marked main monitor, the one at the origin is it, as on Windows.
        main = std::find_if(monitors.begin(), monitors.end(), [](const MonitorArea& m) {
          return m.area.left <= 0 && m.area.top <= 0 && m.area.right > 0 && m.area.bottom > 0;
        });
        if (main == monitors.end()) main = monitors.begin();
        layout.notes.push_back("no monitor is marked as the main one; using " + RectText(main->area));
      }
      const size_t i = static_cast<size_t>(main - monitors.begin());
      layout.shows.push_back(PlaceShow(monitors[i].area, factors[i], {monitors[i].area}));
      break;
    }

    case MonitorMode::Span: {
      // Rows of side-by-side monitors, left to right: a monitor joins a row
      // when it touches the row's right edge and the rows every monitor of
      // the row shows still hold a train at the row's factor. The others
      // start rows of their own.
      std::vector<size_t> order(monitors.size());
      for (size_t i = 0; i < order.size(); ++i) order[i] = i;
      std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return monitors[a].area.left < monitors[b].area.left;
      });
      std::vector<bool> placed(monitors.size(), false);
      for (size_t first : order) {
        if (placed[first]) continue;
        placed[first] = true;
        std::vector<Rect> row{monitors[first].area};
        Rect bounds = monitors[first].area;
        int top = bounds.top, bottom = bounds.bottom;
        int factor = factors[first];
        for (bool grew = true; grew;) {
          grew = false;
          for (size_t next : order) {
            const Rect& m = monitors[next].area;
            if (placed[next] || m.left != bounds.right) continue;
            const int f = std::min(factor, factors[next]);
            const int t = std::max(top, m.top), b = std::min(bottom, m.bottom);
            if ((b - t) / f < kMinimumShowRows + 1) continue;  // +1: whole pixels after rounding
            // The row's rectangle must not reach over a monitor outside it
            // (one below a lower neighbour, say): shows never overlap.
            const Rect grown = Union(bounds, m);
            bool overlaps = false;
            for (size_t other = 0; other < monitors.size(); ++other)
              overlaps = overlaps || (other != next && !Intersection(grown, monitors[other].area).Empty() &&
                                      std::find(row.begin(), row.end(), monitors[other].area) == row.end());
            if (overlaps) continue;
            placed[next] = true;
            row.push_back(m);
            bounds = grown;
            top = t;
            bottom = b;
            factor = f;
            grew = true;
            break;
          }
        }
        layout.shows.push_back(PlaceShow(bounds, factor, row));
      }
      break;
    }
  }

  for (const MonitorArea& m : monitors) {
    const std::vector<Rect> uncovered = UncoveredParts(m.area, layout);
    layout.black.insert(layout.black.end(), uncovered.begin(), uncovered.end());
  }
  return layout;
}

std::vector<Rect> UncoveredParts(const Rect& area, const ScreenLayout& layout) {
  std::vector<Rect> uncovered;
  if (!area.Empty()) uncovered.push_back(area);
  for (const ShowPlacement& show : layout.shows) {
    std::vector<Rect> rest;
    for (const Rect& r : uncovered) Subtract(r, show.destination, rest);
    uncovered.swap(rest);
  }
  return uncovered;
}

}  // namespace kv
