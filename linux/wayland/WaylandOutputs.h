// The desktop's outputs and the show's surface on each: a layer-shell
// surface on the overlay layer (above every window, anchored to every edge,
// the keyboard its own) where the compositor offers the layer-shell, else a
// fullscreen window on that output. What the compositor tells of them
// (place, logical size, scale, mode) is kept here for the layout; their
// buffers and frames are the presenter's (SurfacePresenter.h).
#pragma once

#include <wayland-client.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "linux/wayland/OutputPlacement.h"
#include "linux/wayland/ShmBuffer.h"
#include "saver/base/Bitmap.h"
#include "saver/run/DisplayRate.h"
#include "saver/run/StepPacer.h"

struct zxdg_output_v1;
struct zwlr_layer_surface_v1;
struct xdg_surface;
struct xdg_toplevel;
struct wp_viewport;
struct wp_fractional_scale_v1;
struct wp_presentation_feedback;

namespace kv {

class WaylandConnection;
class WaylandOutputs;

struct Output {
  WaylandOutputs* owner = nullptr;
  uint32_t globalName = 0;
  wl_output* output = nullptr;
  uint32_t version = 0;
  zxdg_output_v1* xdgOutput = nullptr;
  std::string name;
  int32_t x = 0, y = 0;  // logical position
  int32_t logicalWidth = 0, logicalHeight = 0;
  int32_t modeWidth = 0, modeHeight = 0;
  int32_t refreshMilliHz = 0;
  int32_t scale = 1;
  bool done = false;  // its first description is complete
};

struct Surface {
  WaylandOutputs* owner = nullptr;
  Output* output = nullptr;
  wl_surface* surface = nullptr;
  zwlr_layer_surface_v1* layer = nullptr;
  xdg_surface* xdgSurface = nullptr;
  xdg_toplevel* toplevel = nullptr;
  wp_viewport* viewport = nullptr;
  wp_fractional_scale_v1* fractional = nullptr;
  int32_t fractionalScale120 = 0;  // 0: none offered
  bool configured = false;
  int32_t logicalWidth = 0, logicalHeight = 0;
  bool fullscreen = false;  // a window the compositor made fullscreen
  bool fullscreenTold = false;

  // The presenter's: where the surface lies on the desktop of device
  // pixels, its two buffers, and the frame it waits for.
  Rect device;
  std::unique_ptr<ShmBuffer> buffers[2];
  wl_callback* frameCallback = nullptr;  // until it fires, no new commit
  Micros committedAt = 0;                // when the frame it waits for went out
  std::vector<Rect> damage;              // changed since the last commit, desktop pixels
  struct wp_presentation_feedback* feedback = nullptr;
  Micros lastFeedbackRequest = 0;
  std::optional<RefreshRate> compositorRate;
  std::optional<Micros> vblank;

  int32_t Scale120() const {
    return fractionalScale120 > 0 ? fractionalScale120 : output->scale * kScaleUnit;
  }
};

class WaylandOutputs {
 public:
  // `tell`: say on stdout how the fullscreen windows came out (--fps).
  WaylandOutputs(WaylandConnection& connection, bool tell);
  ~WaylandOutputs();
  WaylandOutputs(const WaylandOutputs&) = delete;
  WaylandOutputs& operator=(const WaylandOutputs&) = delete;

  // The output global `name` appeared; it gets a surface once it has
  // described itself (CreateSurfaces).
  void Add(uint32_t name, uint32_t version);
  // Returns false when `name` was no output of ours.
  bool Remove(uint32_t name);
  // A surface on each output that has described itself and has none.
  void CreateSurfaces();

  const std::vector<std::unique_ptr<Surface>>& Surfaces() const { return surfaces_; }
  // The surfaces the compositor has configured; nothing while an output
  // still waits for its surface (a layout without it would soon change).
  std::optional<std::vector<Surface*>> ReadyForLayout() const;
  // The output a surface of ours covers; nullptr for another surface.
  const Output* OutputOf(const wl_surface* surface) const;
  // The frame rate: the fastest of the outputs with a show, from the
  // compositor's presentation times or else the output's mode.
  DisplayTiming Timing() const;

  // What changed since the loop last asked (asking clears it): a place,
  // size or scale (the layout follows), a mode (the rate follows).
  bool TakeLayoutChange();
  bool TakeRateChange();
  // The compositor closed a window of ours (fullscreen windows only).
  bool WindowClosed() const { return windowClosed_; }

  // What the compositor tells (for the listeners).
  void Described(Output& output);
  void Configured(Surface& surface, int32_t width, int32_t height);
  void Closed(Surface& surface);
  void Rescaled(Surface& surface, int32_t scale120);
  void WindowCloseAsked() { windowClosed_ = true; }

 private:
  Surface* SurfaceOf(const Output& output) const;
  void CreateSurface(Output& output);
  void DestroySurface(Surface& surface);

  WaylandConnection& connection_;
  bool tell_;
  std::vector<std::unique_ptr<Output>> outputs_;
  std::vector<std::unique_ptr<Surface>> surfaces_;
  bool layoutChanged_ = false;
  bool rateChanged_ = false;
  bool windowClosed_ = false;
};

}  // namespace kv
