// Whether kestrano-vexa shows on Wayland, and what its tests may ask of the
// Wayland front end: decisions without a connection, tried by a table test.
#pragma once

#include <cstdint>
#include <optional>

#include "linux/HackOptions.h"

namespace kv {

// What the tests may ask of the Wayland front end, from the environment
// variable KV_WAYLAND_TEST: a comma-separated list of
//   no-layer-shell   behave as on a compositor without the layer-shell
//   seed=N           start every layout from the headless player's seed N
//   steps=K          run K steps at once after each layout and stay still
struct WaylandTestSwitches {
  bool hideLayerShell = false;
  std::optional<uint32_t> seed;
  long steps = -1;
};
// Raises OptionError for an item it does not know.
WaylandTestSwitches ParseWaylandTestSwitches(const char* text);

// Whether the program shows on Wayland: asked for with --wayland, or on a
// Wayland desktop (WAYLAND_DISPLAY set) when no X window was asked for.
bool ShowsOnWayland(const HackOptions& options, const char* waylandDisplay);

// Whether a show that finds no Wayland compositor runs on X11 instead: when
// only WAYLAND_DISPLAY chose Wayland (a variable left behind, say, in a
// session of another kind) and an X display is named. One asked for with
// --wayland fails.
bool FallsBackToX11(const HackOptions& options, const char* xDisplay);

}  // namespace kv
