// The show on a Wayland desktop: a native client of the compositor with
// shared-memory buffers, one surface per output.
//
// Where the compositor offers the layer-shell (sway, Hyprland, KDE Plasma),
// each output gets a surface on the overlay layer, above every window,
// anchored to every edge and taking the keyboard; elsewhere (GNOME, Weston)
// a fullscreen window on each output. Each surface's buffer is in the
// output's device pixels, so a scaled output shows the show's pixels as
// crisp blocks. Frames go out when the compositor asks for them (frame
// callbacks), only the changed boxes are damaged, two buffers per surface
// take turns. A key, a button, a pointer moved beyond a small allowance,
// SIGTERM or SIGINT end the show; outputs come and go during it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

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

// Runs the show until it ends; returns the exit code (1 with a message on
// stderr when the compositor cannot be reached or goes away).
int RunWaylandShow(const HackOptions& options, const WaylandTestSwitches& switches);

}  // namespace kv
