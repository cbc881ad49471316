// Where the shows go on a desktop of one or more monitors, and how large
// their pixels are.
//
// The saver covers the whole virtual screen (the rectangle holding every
// monitor, in the coordinates the system reports them in): each monitor
// either shows a show or stays black, none keeps the desktop. The
// "Monitors" setting decides how the monitors share the shows, "Pixel Size"
// how many screen pixels one show pixel takes. A show runs on a logical
// screen of its destination's size divided by its factor; whoever puts it
// on the screen enlarges every show pixel to a factor x factor block.
//
// The layout is pure arithmetic on rectangles, so the Windows window, the
// X11 front end and the headless player all place their shows alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "saver/base/Bitmap.h"
#include "saver/config/Settings.h"

namespace kv {

// One monitor as the system reports it.
struct MonitorArea {
  Rect area;             // on the virtual screen
  bool primary = false;  // the main monitor
};

// The values of the "Monitors" setting.
enum class MonitorMode : int32_t {
  EachMonitor = 0,  // each monitor its own show, placed within it
  Span = 1,         // one show across side-by-side monitors
  MainOnly = 2,     // the show on the main monitor, the others black
};

// What a show must respect beyond the size of its canvas, in the show's own
// (logical) pixels. An empty rectangle stands for the whole canvas, so a
// show with the default geometry runs exactly as on a single screen.
struct ShowGeometry {
  // The rows the train may use: its track lies at least 124 rows below the
  // band's top (the train picture and the overhead wire fit above it) and
  // above the band's bottom. Only the rows count; the train crosses the
  // whole width of the canvas.
  Rect trackBand;
  // Where the corner pictures on the left (top left, bottom left) and on the
  // right go: each picture is placed 10 pixels from two edges of its area.
  // Each area lies within one monitor.
  Rect leftCorners;
  Rect rightCorners;
  bool operator==(const ShowGeometry&) const = default;
};

// One show of a layout.
struct ShowPlacement {
  Rect destination;  // on the virtual screen; exactly width x factor by height x factor
  int factor = 1;    // screen pixels per show pixel, in each direction
  int width = 0;     // the logical screen the show runs on
  int height = 0;
  ShowGeometry geometry;
  // The monitors the show covers, in the show's logical pixels (whole
  // pixels inside each monitor), left to right.
  std::vector<Rect> monitors;
  bool operator==(const ShowPlacement&) const = default;
};

struct ScreenLayout {
  Rect virtualScreen;  // the bounding rectangle of every monitor
  std::vector<ShowPlacement> shows;
  // The parts of the monitors that no show covers: they are kept black.
  std::vector<Rect> black;
  // Settings or monitors the layout could not follow as given, and what it
  // did instead, one sentence each (for the player's output and logs).
  std::vector<std::string> notes;
};

// The fewest logical rows a show needs for a train on its track.
constexpr int kMinimumShowRows = 125;

// The smallest show a pixel size may leave: there the description plate and
// the corner logo still stand side by side, and the plate's text is whole.
constexpr int kMinimumShowWidth = 640;
constexpr int kMinimumShowHeight = 480;

// The "Pixel Size" 0 (automatic) factor for a monitor `rows` pixels high:
// the largest whole factor that leaves at least 720 rows, and 1 below that.
int AutomaticPixelFactor(int rows);

// The factor a monitor of width x height pixels gets for the "Pixel Size"
// setting (0 automatic, 1..4; others as the nearest of these): the wanted
// factor, lowered until the show has at least kMinimumShowWidth x
// kMinimumShowHeight pixels, and never below 1.
int PixelFactorFor(int32_t pixelSize, int width, int height);

// The largest fixed "Pixel Size" (1..4) that a monitor of width x height
// pixels shows as asked; a larger one is lowered to this.
int LargestPixelSize(int width, int height);

// The shows for these monitors under the settings "Monitors" (monitorMode)
// and "Pixel Size" (pixelSize). Values out of range are replaced by the
// nearest sensible one and noted: a mode other than 0, 1 or 2 by 0, a
// negative pixel size by automatic, one above 4 by 4; a factor that leaves a
// monitor a show smaller than kMinimumShowWidth x kMinimumShowHeight is
// lowered (PixelFactorFor) and noted too.
// Identical monitor rectangles (mirrored monitors) count once; empty ones
// are left out. No monitor gives no show.
ScreenLayout LayoutScreens(const std::vector<MonitorArea>& monitors, int32_t monitorMode, int32_t pixelSize);

// The parts of `area` (a front end's window, say) that no show of the
// layout covers.
std::vector<Rect> UncoveredParts(const Rect& area, const ScreenLayout& layout);

}  // namespace kv
