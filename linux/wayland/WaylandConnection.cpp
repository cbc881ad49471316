#include "linux/wayland/WaylandConnection.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <time.h>

#include <cstdlib>
#include <cstring>

#include "fractional-scale-v1.h"
#include "presentation-time.h"
#include "viewporter.h"
// The header names a parameter "namespace", a word C++ keeps for itself.
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1.h"
#undef namespace
#include "xdg-output-unstable-v1.h"
#include "xdg-shell.h"

namespace kv {

namespace {

const wl_registry_listener kRegistryListener = {
    .global = [](void* data, wl_registry*, uint32_t name, const char* interface, uint32_t version) {
      static_cast<WaylandConnection*>(data)->Global(name, interface, version);
    },
    .global_remove = [](void* data, wl_registry*, uint32_t name) {
      static_cast<WaylandConnection*>(data)->GlobalRemoved(name);
    },
};

// A window manager's "are you alive?": answered at once.
const xdg_wm_base_listener kWmBaseListener = {
    .ping = [](void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wp_presentation_listener kPresentationListener = {
    .clock_id = [](void* data, wp_presentation*, uint32_t clock) {
      *static_cast<bool*>(data) = clock == CLOCK_MONOTONIC;
    },
};

// Waits shorter than this do not watch the connection: the compositor
// answers every frame (its callback, the buffer's release), and waking for
// those would triple the wake-ups. What came meanwhile is read after the
// wait, this long later at most.
constexpr Micros kEventDelay = 50'000;

}  // namespace

std::unique_ptr<WaylandConnection> WaylandConnection::Open(bool hideLayerShell, std::string& error) {
  std::unique_ptr<WaylandConnection> c(new WaylandConnection);
  c->hideLayerShell_ = hideLayerShell;
  c->display_ = wl_display_connect(nullptr);
  if (!c->display_) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    error = std::string("cannot reach the Wayland compositor '") + (name && *name ? name : "wayland-0") +
            "': " + std::strerror(errno);
    return nullptr;
  }
  c->registry_ = wl_display_get_registry(c->display_);
  wl_registry_add_listener(c->registry_, &kRegistryListener, c.get());
  // The globals, then what the bound ones tell of themselves.
  if (wl_display_roundtrip(c->display_) < 0 || wl_display_roundtrip(c->display_) < 0) {
    error = "the Wayland compositor closed the connection at the start";
    return nullptr;
  }
  return c;
}

WaylandConnection::~WaylandConnection() {
  if (xdgOutputManager_) zxdg_output_manager_v1_destroy(xdgOutputManager_);
  if (fractionalScale_) wp_fractional_scale_manager_v1_destroy(fractionalScale_);
  if (presentation_) wp_presentation_destroy(presentation_);
  if (viewporter_) wp_viewporter_destroy(viewporter_);
  if (wmBase_) xdg_wm_base_destroy(wmBase_);
  if (layerShell_) zwlr_layer_shell_v1_destroy(layerShell_);
  if (shm_) wl_shm_destroy(shm_);
  if (compositor_) wl_compositor_destroy(compositor_);
  if (registry_) wl_registry_destroy(registry_);
  if (display_) {
    wl_display_flush(display_);
    wl_display_disconnect(display_);
  }
}

std::string WaylandConnection::Missing() const {
  if (!compositor_ || !shm_) return "the Wayland compositor offers no wl_compositor or wl_shm";
  if (!layerShell_ && !wmBase_) return "the Wayland compositor offers neither the layer-shell nor xdg-shell";
  return "";
}

void WaylandConnection::Global(uint32_t name, const char* interface, uint32_t version) {
  const std::string i = interface;
  if (i == wl_compositor_interface.name) {
    compositor_ = Bind<wl_compositor>(name, wl_compositor_interface, version, 4);
  } else if (i == wl_shm_interface.name) {
    shm_ = Bind<wl_shm>(name, wl_shm_interface, version, 1);
  } else if (i == zwlr_layer_shell_v1_interface.name && !hideLayerShell_) {
    layerShell_ = Bind<zwlr_layer_shell_v1>(name, zwlr_layer_shell_v1_interface, version, 4);
  } else if (i == xdg_wm_base_interface.name) {
    wmBase_ = Bind<xdg_wm_base>(name, xdg_wm_base_interface, version, 2);
    xdg_wm_base_add_listener(wmBase_, &kWmBaseListener, nullptr);
  } else if (i == wp_viewporter_interface.name) {
    viewporter_ = Bind<wp_viewporter>(name, wp_viewporter_interface, version, 1);
  } else if (i == wp_presentation_interface.name) {
    presentation_ = Bind<wp_presentation>(name, wp_presentation_interface, version, 1);
    wp_presentation_add_listener(presentation_, &kPresentationListener, &presentationMonotonic_);
  } else if (i == wp_fractional_scale_manager_v1_interface.name) {
    fractionalScale_ =
        Bind<wp_fractional_scale_manager_v1>(name, wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (i == zxdg_output_manager_v1_interface.name) {
    xdgOutputManager_ = Bind<zxdg_output_manager_v1>(name, zxdg_output_manager_v1_interface, version, 3);
  } else if (i == wl_output_interface.name || i == wl_seat_interface.name) {
    const bool output = i == wl_output_interface.name;
    // Outputs and seats are their listener's; the ones of the first answer
    // wait for it, so that it meets them with every other global bound.
    if (!listener_)
      announced_.push_back({name, output, version});
    else if (output)
      listener_->OutputAdded(name, version);
    else
      listener_->SeatAdded(name, version);
  }
}

void WaylandConnection::GlobalRemoved(uint32_t name) {
  if (listener_) {
    listener_->GlobalRemoved(name);
    return;
  }
  std::erase_if(announced_, [name](const Announced& a) { return a.name == name; });
}

bool WaylandConnection::Listen(GlobalsListener& listener) {
  listener_ = &listener;
  for (const Announced& a : announced_) {
    if (a.output)
      listener.OutputAdded(a.name, a.version);
    else
      listener.SeatAdded(a.name, a.version);
  }
  announced_.clear();
  return wl_display_roundtrip(display_) >= 0;
}

bool WaylandConnection::Wait(Micros wait, std::string& error) {
  while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
  short events = POLLIN;
  if (wl_display_flush(display_) < 0) {
    if (errno != EAGAIN) {
      wl_display_cancel_read(display_);
      error = "the Wayland compositor went away";
      return false;
    }
    events |= POLLOUT;  // the rest goes when the socket takes it
  }
  pollfd fd{wl_display_get_fd(display_), events, 0};
  const bool watch = wait < 0 || wait > kEventDelay || (events & POLLOUT);
  const timespec timeout{static_cast<time_t>(std::max<Micros>(0, wait) / 1000000),
                         static_cast<long>(std::max<Micros>(0, wait) % 1000000) * 1000};
  sigset_t unblocked;
  sigemptyset(&unblocked);
  int ready = ppoll(watch ? &fd : nullptr, watch ? 1 : 0, wait < 0 ? nullptr : &timeout, &unblocked);
  if (!watch) {
    fd.revents = 0;
    ready = poll(&fd, 1, 0);
  }
  if (ready > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR))) {
    if (wl_display_read_events(display_) < 0) {
      error = "the Wayland compositor went away (" + std::string(std::strerror(errno)) + ")";
      return false;
    }
  } else {
    wl_display_cancel_read(display_);
  }
  if (wl_display_dispatch_pending(display_) < 0) {
    const int code = wl_display_get_error(display_);
    error = code == EPROTO ? std::string("the Wayland compositor ended the connection: protocol error")
                           : "the Wayland compositor went away (" + std::string(std::strerror(code)) + ")";
    return false;
  }
  return true;
}

}  // namespace kv
