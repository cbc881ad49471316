// The connection to the Wayland compositor: the globals the show binds once
// (compositor, shared memory, the shells, viewports, presentation times,
// fractional scales, output descriptions), the outputs and seats as the
// compositor announces and withdraws them, and the wait between frames.
#pragma once

#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "saver/run/StepPacer.h"

struct zwlr_layer_shell_v1;
struct xdg_wm_base;
struct wp_viewporter;
struct wp_presentation;
struct wp_fractional_scale_manager_v1;
struct zxdg_output_manager_v1;

namespace kv {

// Told of the compositor's outputs and seats as they come and go.
class GlobalsListener {
 public:
  virtual ~GlobalsListener() = default;
  virtual void OutputAdded(uint32_t name, uint32_t version) = 0;
  virtual void SeatAdded(uint32_t name, uint32_t version) = 0;
  // An output or a seat (or another global) went away.
  virtual void GlobalRemoved(uint32_t name) = 0;
};

class WaylandConnection {
 public:
  // Connects to the compositor WAYLAND_DISPLAY names and binds its globals;
  // nullptr, with the reason in `error`, when no compositor answers there.
  // `hideLayerShell`: behave as if the compositor did not offer it.
  static std::unique_ptr<WaylandConnection> Open(bool hideLayerShell, std::string& error);
  ~WaylandConnection();
  WaylandConnection(const WaylandConnection&) = delete;
  WaylandConnection& operator=(const WaylandConnection&) = delete;

  // What is missing for a show (wl_compositor, wl_shm, a shell); empty when nothing is.
  std::string Missing() const;

  // Hands `listener` the outputs and seats announced so far, then every
  // later change; returns once the compositor has answered what the
  // listener asked of them.
  bool Listen(GlobalsListener& listener);

  // Binds a global the listener was told of, at the version wanted or the
  // compositor's, whichever is lower.
  template <class T>
  T* Bind(uint32_t name, const wl_interface& interface, uint32_t offered, uint32_t wanted) {
    return static_cast<T*>(wl_registry_bind(registry_, name, &interface, std::min(offered, wanted)));
  }

  wl_display* Display() const { return display_; }
  wl_compositor* Compositor() const { return compositor_; }
  wl_shm* Shm() const { return shm_; }
  zwlr_layer_shell_v1* LayerShell() const { return layerShell_; }
  xdg_wm_base* WmBase() const { return wmBase_; }
  wp_viewporter* Viewporter() const { return viewporter_; }
  wp_presentation* Presentation() const { return presentation_; }
  // Whether the presentation times are on the monotonic clock (ours).
  bool PresentationMonotonic() const { return presentationMonotonic_; }
  wp_fractional_scale_manager_v1* FractionalScale() const { return fractionalScale_; }
  zxdg_output_manager_v1* XdgOutputManager() const { return xdgOutputManager_; }

  // Sends what is queued and waits: `wait` microseconds (forever when
  // negative), less when a stop signal comes (it is unblocked only here) or,
  // for a long wait, when the compositor sends something; then hands on
  // whatever the compositor sent. False, with the reason in `error`, when
  // the compositor went away.
  bool Wait(Micros wait, std::string& error);

  // The registry's news (for its listener).
  void Global(uint32_t name, const char* interface, uint32_t version);
  void GlobalRemoved(uint32_t name);

 private:
  WaylandConnection() = default;

  struct Announced {
    uint32_t name;
    bool output;  // else a seat
    uint32_t version;
  };

  bool hideLayerShell_ = false;
  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  wl_compositor* compositor_ = nullptr;
  wl_shm* shm_ = nullptr;
  zwlr_layer_shell_v1* layerShell_ = nullptr;
  xdg_wm_base* wmBase_ = nullptr;
  wp_viewporter* viewporter_ = nullptr;
  wp_presentation* presentation_ = nullptr;
  bool presentationMonotonic_ = false;
  wp_fractional_scale_manager_v1* fractionalScale_ = nullptr;
  zxdg_output_manager_v1* xdgOutputManager_ = nullptr;
  GlobalsListener* listener_ = nullptr;
  std::vector<Announced> announced_;  // until there is a listener
};

}  // namespace kv
