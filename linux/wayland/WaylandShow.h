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
//
// The parts: WaylandConnection (the globals and the wait), WaylandOutputs
// (outputs and their surfaces), SurfacePresenter (buffers and frames),
// WaylandSeat (input); WaylandShow.cpp holds the session and the loop.
#pragma once

#include <optional>
#include <string>

#include "linux/HackOptions.h"
#include "linux/wayland/WaylandSwitches.h"

namespace kv {

// Runs the show until it ends and returns the exit code (1 with a message
// on stderr when the compositor lacks what the show needs or goes away).
// When no compositor answers, nothing has been shown or said: it returns
// nothing and the reason in `unreachable`.
std::optional<int> RunWaylandShow(const HackOptions& options, const WaylandTestSwitches& switches,
                                  std::string& unreachable);

}  // namespace kv
