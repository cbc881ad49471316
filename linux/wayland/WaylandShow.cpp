#include "linux/wayland/WaylandShow.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "fractional-scale-v1.h"
#include "linux/FrameMeter.h"
#include "linux/wayland/OutputPlacement.h"
#include "linux/wayland/ShmBuffer.h"
#include "presentation-time.h"
#include "saver/graphics/EnlargePixels.h"
#include "saver/run/DisplayRate.h"
#include "saver/run/FrameDriver.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/ShowSession.h"
#include "viewporter.h"
// The header names a parameter "namespace", a word C++ keeps for itself.
#define namespace namespace_
#include "wlr-layer-shell-unstable-v1.h"
#undef namespace
#include "xdg-output-unstable-v1.h"
#include "xdg-shell.h"

namespace kv {

class WaylandShow;

namespace {

constexpr char kProgram[] = "kestrano-vexa";

volatile sig_atomic_t g_stopSignal = 0;
void OnStopSignal(int) { g_stopSignal = 1; }

bool StopSignalPending() {
  sigset_t pending;
  sigpending(&pending);
  return sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1;
}

// How long every surface may wait for the compositor's next frame callback
// before the show counts as unseen and pauses.
constexpr Micros kUnseenAfter = 1'000'000;

// Rectangle lists stay short: past this many, a list becomes its bounding box.
constexpr size_t kMostRects = 24;

void AddRect(std::vector<Rect>& rects, const Rect& r) {
  if (r.Empty()) return;
  for (const Rect& old : rects)
    if (Intersection(old, r) == r) return;  // already covered
  rects.push_back(r);
  if (rects.size() > kMostRects) {
    Rect all;
    for (const Rect& old : rects) all = Union(all, old);
    rects.assign(1, all);
  }
}

struct Output {
  WaylandShow* show = nullptr;
  uint32_t globalName = 0;
  wl_output* output = nullptr;
  uint32_t version = 0;
  zxdg_output_v1* xdgOutput = nullptr;
  std::string name;
  int32_t x = 0, y = 0;                  // logical position
  int32_t logicalWidth = 0, logicalHeight = 0;
  int32_t modeWidth = 0, modeHeight = 0;
  int32_t refreshMilliHz = 0;
  int32_t scale = 1;
  bool done = false;  // its first description is complete
};

struct Surface;
struct Seat;

}  // namespace

// The show on every output: the connection, its globals, the surfaces and
// input, and the frames the session presents.
class WaylandShow : public FramePresenter {
 public:
  WaylandShow(const HackOptions& options, const WaylandTestSwitches& switches);
  ~WaylandShow() override;
  WaylandShow(const WaylandShow&) = delete;
  WaylandShow& operator=(const WaylandShow&) = delete;

  int Run();

  // FramePresenter: the changed part goes to the surfaces it lies on.
  void Present(const Stage::Frame& frame) override;
  void FillBlack(const Rect& area) override;
  void FrameDone() override;

  // Listener entry points (public for the C callbacks).
  void Global(wl_registry* registry, uint32_t name, const char* interface, uint32_t version);
  void GlobalRemoved(uint32_t name);
  void OutputDone(Output& output);
  void OutputChanged() {
    layoutWanted_ = true;
    rateWanted_ = true;
  }
  void SurfaceConfigured(Surface& surface, int32_t width, int32_t height);
  void SurfaceClosed(Surface& surface);
  void SurfaceScale(Surface& surface, int32_t scale120);
  void FrameCallbackDone(Surface& surface);
  void PauseWhileUnseen(Micros now);
  void Presented(Surface& surface, Micros when, uint32_t refreshNanos);
  void SeatCapabilities(Seat& seat, uint32_t capabilities);
  void PointerAt(wl_surface* surface, double x, double y);
  void PointerEntered(Seat& seat, uint32_t serial, wl_surface* surface, double x, double y);
  void EndByInput(const char* what);
  void WindowClosed() { quit_ = true; }
  void Pong(uint32_t serial);
  void PresentationClock(uint32_t clock) { presentationMonotonic_ = clock == CLOCK_MONOTONIC; }

 private:
  Surface* SurfaceOf(Output& output);
  Output* OutputOf(wl_surface* surface);
  void CreateSurface(Output& output);
  void DestroySurface(Surface& surface);
  void Relayout(Micros now);
  DisplayTiming OutputTiming() const;
  void FollowRate(Micros now);
  void Draw(Surface& surface, ShmBuffer& buffer, const Rect& screenRect);
  void Flush(Surface& surface);
  void Refill(Surface& surface);
  int Fail(const std::string& message);

  const HackOptions& options_;
  WaylandTestSwitches switches_;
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
  std::vector<std::unique_ptr<Output>> outputs_;
  std::vector<std::unique_ptr<Surface>> surfaces_;
  std::vector<std::unique_ptr<Seat>> seats_;

  std::unique_ptr<ShowSession> session_;
  ShowScreen screen_;  // the outputs as the session last got them
  FrameMeter meter_{0};     // --fps
  long stepsCounted_ = 0;   // by the meter
  bool unseenPause_ = false;  // paused because no output asks for frames
  bool layoutWanted_ = false;
  bool rateWanted_ = false;
  Micros wake_ = FrameDriver::kNever;
  PointerTravel pointerTravel_;
  bool quit_ = false;
  std::string endReason_;
};

namespace {

struct Surface {
  WaylandShow* show = nullptr;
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
  Rect device;                     // on the device-pixel desktop
  std::unique_ptr<ShmBuffer> buffers[2];
  wl_callback* frameCallback = nullptr;  // until it fires, no new commit
  Micros committedAt = 0;                // when the frame it waits for went out
  std::vector<Rect> damage;              // changed since the last commit, desktop pixels
  // (struct: the request that makes one has the same name)
  struct wp_presentation_feedback* feedback = nullptr;
  Micros lastFeedbackRequest = 0;
  std::optional<RefreshRate> compositorRate;
  std::optional<Micros> vblank;

  int32_t Scale120() const {
    return fractionalScale120 > 0 ? fractionalScale120 : output->scale * kScaleUnit;
  }
};

struct Seat {
  WaylandShow* show = nullptr;
  uint32_t globalName = 0;
  wl_seat* seat = nullptr;
  uint32_t version = 0;
  wl_keyboard* keyboard = nullptr;
  wl_pointer* pointer = nullptr;
  wl_surface* pointerSurface = nullptr;
};

}  // namespace

namespace {

// --- Listeners: C callbacks that hand over to the show. ---

const wl_output_listener kOutputListener = {
    .geometry = [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                   int32_t) {
      auto* o = static_cast<Output*>(data);
      if (!o->xdgOutput) {
        o->x = x;
        o->y = y;
      }
    },
    .mode = [](void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t refresh) {
      if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
      auto* o = static_cast<Output*>(data);
      o->modeWidth = width;
      o->modeHeight = height;
      o->refreshMilliHz = refresh;
    },
    .done = [](void* data, wl_output*) {
      auto* o = static_cast<Output*>(data);
      o->done = true;
      // A new place, scale or mode: the layout and the frame rate follow.
      o->show->OutputChanged();
    },
    .scale = [](void* data, wl_output*, int32_t factor) { static_cast<Output*>(data)->scale = std::max(1, factor); },
    .name = [](void* data, wl_output*, const char* name) { static_cast<Output*>(data)->name = name ? name : ""; },
    .description = [](auto...) {},
};

const zxdg_output_v1_listener kXdgOutputListener = {
    .logical_position = [](void* data, zxdg_output_v1*, int32_t x, int32_t y) {
      auto* o = static_cast<Output*>(data);
      o->x = x;
      o->y = y;
    },
    .logical_size = [](void* data, zxdg_output_v1*, int32_t width, int32_t height) {
      auto* o = static_cast<Output*>(data);
      o->logicalWidth = width;
      o->logicalHeight = height;
    },
    .done = [](auto...) {},
    .name = [](void* data, zxdg_output_v1*, const char* name) {
      auto* o = static_cast<Output*>(data);
      if (o->name.empty() && name) o->name = name;
    },
    .description = [](auto...) {},
};

const wl_callback_listener kFrameListener = {
    .done = [](void* data, wl_callback* callback, uint32_t) {
      auto* s = static_cast<Surface*>(data);
      wl_callback_destroy(callback);
      s->frameCallback = nullptr;
      s->show->FrameCallbackDone(*s);
    },
};

const wp_presentation_feedback_listener kFeedbackListener = {
    .sync_output = [](auto...) {},
    .presented = [](void* data, struct wp_presentation_feedback* feedback, uint32_t secondsHigh, uint32_t secondsLow,
                    uint32_t nanos, uint32_t refresh, uint32_t, uint32_t, uint32_t) {
      auto* s = static_cast<Surface*>(data);
      wp_presentation_feedback_destroy(feedback);
      s->feedback = nullptr;
      const int64_t seconds = (static_cast<int64_t>(secondsHigh) << 32) | secondsLow;
      s->show->Presented(*s, seconds * 1000000 + nanos / 1000, refresh);
    },
    .discarded = [](void* data, struct wp_presentation_feedback* feedback) {
      auto* s = static_cast<Surface*>(data);
      wp_presentation_feedback_destroy(feedback);
      s->feedback = nullptr;
    },
};

const zwlr_layer_surface_v1_listener kLayerListener = {
    .configure = [](void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
      auto* s = static_cast<Surface*>(data);
      zwlr_layer_surface_v1_ack_configure(layer, serial);
      s->show->SurfaceConfigured(*s, static_cast<int32_t>(width), static_cast<int32_t>(height));
    },
    .closed = [](void* data, zwlr_layer_surface_v1*) {
      auto* s = static_cast<Surface*>(data);
      s->show->SurfaceClosed(*s);
    },
};

// The toplevel's size comes first, the surface's configure (to acknowledge) after it.
const xdg_toplevel_listener kToplevelListener = {
    .configure = [](void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array* states) {
      auto* s = static_cast<Surface*>(data);
      s->logicalWidth = width;
      s->logicalHeight = height;
      s->fullscreen = false;
      for (const auto* state = static_cast<const uint32_t*>(states->data);
           reinterpret_cast<const char*>(state) < static_cast<const char*>(states->data) + states->size; ++state)
        s->fullscreen = s->fullscreen || *state == XDG_TOPLEVEL_STATE_FULLSCREEN;
    },
    .close = [](void* data, xdg_toplevel*) { static_cast<Surface*>(data)->show->WindowClosed(); },
    .configure_bounds = [](auto...) {},
    .wm_capabilities = [](auto...) {},
};

const xdg_surface_listener kXdgSurfaceListener = {
    .configure = [](void* data, xdg_surface* surface, uint32_t serial) {
      auto* s = static_cast<Surface*>(data);
      xdg_surface_ack_configure(surface, serial);
      s->show->SurfaceConfigured(*s, s->logicalWidth, s->logicalHeight);
    },
};

const wp_fractional_scale_v1_listener kFractionalListener = {
    .preferred_scale = [](void* data, wp_fractional_scale_v1*, uint32_t scale) {
      auto* s = static_cast<Surface*>(data);
      s->show->SurfaceScale(*s, static_cast<int32_t>(scale));
    },
};

const xdg_wm_base_listener kWmBaseListener = {
    .ping = [](void* data, xdg_wm_base*, uint32_t serial) { static_cast<WaylandShow*>(data)->Pong(serial); },
};

const wp_presentation_listener kPresentationListener = {
    .clock_id = [](void* data, wp_presentation*, uint32_t clock) {
      static_cast<WaylandShow*>(data)->PresentationClock(clock);
    },
};

const wl_keyboard_listener kKeyboardListener = {
    .keymap = [](void*, wl_keyboard*, uint32_t, int32_t fd, uint32_t) { close(fd); },
    .enter = [](auto...) {},
    .leave = [](auto...) {},
    .key = [](void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t, uint32_t state) {
      if (state == WL_KEYBOARD_KEY_STATE_PRESSED) static_cast<Seat*>(data)->show->EndByInput("a key");
    },
    .modifiers = [](auto...) {},
    .repeat_info = [](auto...) {},
};

const wl_pointer_listener kPointerListener = {
    .enter = [](void* data, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
      auto* seat = static_cast<Seat*>(data);
      seat->show->PointerEntered(*seat, serial, surface, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    .leave = [](void* data, wl_pointer*, uint32_t, wl_surface*) { static_cast<Seat*>(data)->pointerSurface = nullptr; },
    .motion = [](void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
      auto* seat = static_cast<Seat*>(data);
      seat->show->PointerAt(seat->pointerSurface, wl_fixed_to_double(x), wl_fixed_to_double(y));
    },
    .button = [](void* data, wl_pointer*, uint32_t, uint32_t, uint32_t, uint32_t state) {
      if (state == WL_POINTER_BUTTON_STATE_PRESSED) static_cast<Seat*>(data)->show->EndByInput("a button");
    },
    .axis = [](void* data, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {
      static_cast<Seat*>(data)->show->EndByInput("the wheel");
    },
    .frame = [](auto...) {},
    .axis_source = [](auto...) {},
    .axis_stop = [](auto...) {},
    .axis_discrete = [](auto...) {},
    .axis_value120 = [](auto...) {},
};

const wl_seat_listener kSeatListener = {
    .capabilities = [](void* data, wl_seat*, uint32_t capabilities) {
      auto* seat = static_cast<Seat*>(data);
      seat->show->SeatCapabilities(*seat, capabilities);
    },
    .name = [](auto...) {},
};

const wl_registry_listener kRegistryListener = {
    .global = [](void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
      static_cast<WaylandShow*>(data)->Global(registry, name, interface, version);
    },
    .global_remove = [](void* data, wl_registry*, uint32_t name) {
      static_cast<WaylandShow*>(data)->GlobalRemoved(name);
    },
};

template <class T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t offered, uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, &interface, std::min(offered, wanted)));
}

}  // namespace

WaylandShow::WaylandShow(const HackOptions& options, const WaylandTestSwitches& switches)
    : options_(options), switches_(switches) {}

WaylandShow::~WaylandShow() {
  session_.reset();
  while (!surfaces_.empty()) DestroySurface(*surfaces_.back());
  for (auto& seat : seats_) {
    if (seat->keyboard) wl_keyboard_destroy(seat->keyboard);
    if (seat->pointer) wl_pointer_destroy(seat->pointer);
    wl_seat_destroy(seat->seat);
  }
  for (auto& o : outputs_) {
    if (o->xdgOutput) zxdg_output_v1_destroy(o->xdgOutput);
    wl_output_destroy(o->output);
  }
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

int WaylandShow::Fail(const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return 1;
}

void WaylandShow::Global(wl_registry* registry, uint32_t name, const char* interface, uint32_t version) {
  const std::string i = interface;
  if (i == wl_compositor_interface.name) {
    compositor_ = Bind<wl_compositor>(registry, name, wl_compositor_interface, version, 4);
  } else if (i == wl_shm_interface.name) {
    shm_ = Bind<wl_shm>(registry, name, wl_shm_interface, version, 1);
  } else if (i == zwlr_layer_shell_v1_interface.name && !switches_.hideLayerShell) {
    layerShell_ = Bind<zwlr_layer_shell_v1>(registry, name, zwlr_layer_shell_v1_interface, version, 4);
  } else if (i == xdg_wm_base_interface.name) {
    wmBase_ = Bind<xdg_wm_base>(registry, name, xdg_wm_base_interface, version, 2);
    xdg_wm_base_add_listener(wmBase_, &kWmBaseListener, this);
  } else if (i == wp_viewporter_interface.name) {
    viewporter_ = Bind<wp_viewporter>(registry, name, wp_viewporter_interface, version, 1);
  } else if (i == wp_presentation_interface.name) {
    presentation_ = Bind<wp_presentation>(registry, name, wp_presentation_interface, version, 1);
    wp_presentation_add_listener(presentation_, &kPresentationListener, this);
  } else if (i == wp_fractional_scale_manager_v1_interface.name) {
    fractionalScale_ =
        Bind<wp_fractional_scale_manager_v1>(registry, name, wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (i == zxdg_output_manager_v1_interface.name) {
    xdgOutputManager_ = Bind<zxdg_output_manager_v1>(registry, name, zxdg_output_manager_v1_interface, version, 3);
    for (auto& o : outputs_)
      if (!o->xdgOutput) {
        o->xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputManager_, o->output);
        zxdg_output_v1_add_listener(o->xdgOutput, &kXdgOutputListener, o.get());
      }
  } else if (i == wl_output_interface.name) {
    auto o = std::make_unique<Output>();
    o->show = this;
    o->globalName = name;
    o->version = std::min(version, 4u);
    o->output = Bind<wl_output>(registry, name, wl_output_interface, version, 4);
    wl_output_add_listener(o->output, &kOutputListener, o.get());
    if (xdgOutputManager_) {
      o->xdgOutput = zxdg_output_manager_v1_get_xdg_output(xdgOutputManager_, o->output);
      zxdg_output_v1_add_listener(o->xdgOutput, &kXdgOutputListener, o.get());
    }
    outputs_.push_back(std::move(o));
  } else if (i == wl_seat_interface.name) {
    auto seat = std::make_unique<Seat>();
    seat->show = this;
    seat->globalName = name;
    seat->version = std::min(version, 5u);
    seat->seat = Bind<wl_seat>(registry, name, wl_seat_interface, version, 5);
    wl_seat_add_listener(seat->seat, &kSeatListener, seat.get());
    seats_.push_back(std::move(seat));
  }
}

void WaylandShow::GlobalRemoved(uint32_t name) {
  for (size_t i = 0; i < outputs_.size(); ++i) {
    if (outputs_[i]->globalName != name) continue;
    if (Surface* s = SurfaceOf(*outputs_[i])) DestroySurface(*s);
    if (outputs_[i]->xdgOutput) zxdg_output_v1_destroy(outputs_[i]->xdgOutput);
    if (outputs_[i]->version >= WL_OUTPUT_RELEASE_SINCE_VERSION)
      wl_output_release(outputs_[i]->output);
    else
      wl_output_destroy(outputs_[i]->output);
    outputs_.erase(outputs_.begin() + static_cast<long>(i));
    layoutWanted_ = true;
    return;
  }
  for (size_t i = 0; i < seats_.size(); ++i) {
    if (seats_[i]->globalName != name) continue;
    SeatCapabilities(*seats_[i], 0);
    if (seats_[i]->version >= WL_SEAT_RELEASE_SINCE_VERSION)
      wl_seat_release(seats_[i]->seat);
    else
      wl_seat_destroy(seats_[i]->seat);
    seats_.erase(seats_.begin() + static_cast<long>(i));
    return;
  }
}

void WaylandShow::OutputDone(Output& output) {
  if (!SurfaceOf(output)) CreateSurface(output);
  layoutWanted_ = true;
}

Surface* WaylandShow::SurfaceOf(Output& output) {
  for (auto& s : surfaces_)
    if (s->output == &output) return s.get();
  return nullptr;
}

Output* WaylandShow::OutputOf(wl_surface* surface) {
  for (auto& s : surfaces_)
    if (s->surface == surface) return s->output;
  return nullptr;
}

void WaylandShow::CreateSurface(Output& output) {
  auto s = std::make_unique<Surface>();
  s->show = this;
  s->output = &output;
  s->surface = wl_compositor_create_surface(compositor_);
  if (fractionalScale_ && viewporter_) {
    s->fractional = wp_fractional_scale_manager_v1_get_fractional_scale(fractionalScale_, s->surface);
    wp_fractional_scale_v1_add_listener(s->fractional, &kFractionalListener, s.get());
    s->viewport = wp_viewporter_get_viewport(viewporter_, s->surface);
  }
  if (layerShell_) {
    s->layer = zwlr_layer_shell_v1_get_layer_surface(layerShell_, s->surface, output.output,
                                                     ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, kProgram);
    zwlr_layer_surface_v1_add_listener(s->layer, &kLayerListener, s.get());
    zwlr_layer_surface_v1_set_anchor(s->layer, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT |
                                                   ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    // Over panels and bars too, and every key is ours.
    zwlr_layer_surface_v1_set_exclusive_zone(s->layer, -1);
    zwlr_layer_surface_v1_set_keyboard_interactivity(s->layer,
                                                     ZWLR_LAYER_SURFACE_V1_KEYBOARD_INTERACTIVITY_EXCLUSIVE);
    zwlr_layer_surface_v1_set_size(s->layer, 0, 0);
  } else {
    s->xdgSurface = xdg_wm_base_get_xdg_surface(wmBase_, s->surface);
    xdg_surface_add_listener(s->xdgSurface, &kXdgSurfaceListener, s.get());
    s->toplevel = xdg_surface_get_toplevel(s->xdgSurface);
    xdg_toplevel_add_listener(s->toplevel, &kToplevelListener, s.get());
    xdg_toplevel_set_title(s->toplevel, "Kestrano Vexa");
    xdg_toplevel_set_app_id(s->toplevel, kProgram);
    xdg_toplevel_set_fullscreen(s->toplevel, output.output);
  }
  wl_surface_commit(s->surface);
  surfaces_.push_back(std::move(s));
}

void WaylandShow::DestroySurface(Surface& surface) {
  if (surface.frameCallback) wl_callback_destroy(surface.frameCallback);
  if (surface.feedback) wp_presentation_feedback_destroy(surface.feedback);
  for (auto& b : surface.buffers) b.reset();
  if (surface.fractional) wp_fractional_scale_v1_destroy(surface.fractional);
  if (surface.viewport) wp_viewport_destroy(surface.viewport);
  if (surface.layer) zwlr_layer_surface_v1_destroy(surface.layer);
  if (surface.toplevel) xdg_toplevel_destroy(surface.toplevel);
  if (surface.xdgSurface) xdg_surface_destroy(surface.xdgSurface);
  wl_surface_destroy(surface.surface);
  for (size_t i = 0; i < surfaces_.size(); ++i)
    if (surfaces_[i].get() == &surface) {
      surfaces_.erase(surfaces_.begin() + static_cast<long>(i));
      break;
    }
  layoutWanted_ = true;
}

void WaylandShow::SurfaceConfigured(Surface& surface, int32_t width, int32_t height) {
  // A size of 0 leaves it to us: the output's.
  if (width <= 0) width = surface.output->logicalWidth > 0 ? surface.output->logicalWidth : surface.output->modeWidth;
  if (height <= 0)
    height = surface.output->logicalHeight > 0 ? surface.output->logicalHeight : surface.output->modeHeight;
  if (!surface.configured || width != surface.logicalWidth || height != surface.logicalHeight) layoutWanted_ = true;
  if (surface.toplevel && options_.fps && surface.fullscreen != surface.fullscreenTold) {
    std::printf("window on %s: %s, %dx%d\n", surface.output->name.c_str(),
                surface.fullscreen ? "fullscreen" : "not fullscreen", width, height);
    surface.fullscreenTold = surface.fullscreen;
  }
  surface.configured = true;
  surface.logicalWidth = width;
  surface.logicalHeight = height;
}

void WaylandShow::SurfaceClosed(Surface& surface) { DestroySurface(surface); }

void WaylandShow::SurfaceScale(Surface& surface, int32_t scale120) {
  if (scale120 == surface.fractionalScale120) return;
  surface.fractionalScale120 = scale120;
  layoutWanted_ = true;
}

void WaylandShow::Pong(uint32_t serial) { xdg_wm_base_pong(wmBase_, serial); }

void WaylandShow::SeatCapabilities(Seat& seat, uint32_t capabilities) {
  const bool keyboard = capabilities & WL_SEAT_CAPABILITY_KEYBOARD;
  const bool pointer = capabilities & WL_SEAT_CAPABILITY_POINTER;
  if (keyboard && !seat.keyboard) {
    seat.keyboard = wl_seat_get_keyboard(seat.seat);
    wl_keyboard_add_listener(seat.keyboard, &kKeyboardListener, &seat);
  } else if (!keyboard && seat.keyboard) {
    if (seat.version >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
      wl_keyboard_release(seat.keyboard);
    else
      wl_keyboard_destroy(seat.keyboard);
    seat.keyboard = nullptr;
  }
  if (pointer && !seat.pointer) {
    seat.pointer = wl_seat_get_pointer(seat.seat);
    wl_pointer_add_listener(seat.pointer, &kPointerListener, &seat);
  } else if (!pointer && seat.pointer) {
    if (seat.version >= WL_POINTER_RELEASE_SINCE_VERSION)
      wl_pointer_release(seat.pointer);
    else
      wl_pointer_destroy(seat.pointer);
    seat.pointer = nullptr;
    seat.pointerSurface = nullptr;
  }
}

void WaylandShow::PointerEntered(Seat& seat, uint32_t serial, wl_surface* surface, double x, double y) {
  seat.pointerSurface = surface;
  // No cursor over the show.
  wl_pointer_set_cursor(seat.pointer, serial, nullptr, 0, 0);
  PointerAt(surface, x, y);
}

void WaylandShow::PointerAt(wl_surface* surface, double x, double y) {
  const Output* output = OutputOf(surface);
  if (!output) return;
  // Surface coordinates are the output's logical ones: the surface covers it.
  if (pointerTravel_.MovedTooFar(output->x + x, output->y + y)) EndByInput("a pointer move");
}

void WaylandShow::EndByInput(const char* what) {
  if (quit_) return;
  quit_ = true;
  endReason_ = what;
}

void WaylandShow::FrameCallbackDone(Surface& surface) {
  if (session_ && unseenPause_) {
    // Seen again: the show goes on where it stopped.
    unseenPause_ = false;
    session_->Resume(MonotonicMicros());
    wake_ = MonotonicMicros();
  }
  if (!surface.damage.empty()) Flush(surface);
}

// A compositor asks for no frames of a surface nobody sees (an output
// switched off, a hidden window). When no surface has been asked for a frame
// for a while, the show pauses: no steps, no frames, no wake-ups; the next
// frame callback goes on with it.
void WaylandShow::PauseWhileUnseen(Micros now) {
  if (!session_ || session_->Paused() || session_->Rate() == kEveryWake || surfaces_.empty()) return;
  for (auto& s : surfaces_)
    if (!s->frameCallback || now - s->committedAt < kUnseenAfter) return;
  session_->Pause(now);
  unseenPause_ = true;
  wake_ = FrameDriver::kNever;
  if (options_.fps) std::printf("no output shows the show: paused\n");
}

void WaylandShow::Presented(Surface& surface, Micros when, uint32_t refreshNanos) {
  std::optional<RefreshRate> rate;
  if (refreshNanos > 0) rate = MakeRefreshRate(1000000000ull, refreshNanos);
  if (rate != surface.compositorRate) rateWanted_ = true;
  surface.compositorRate = rate;
  if (presentationMonotonic_) surface.vblank = when;
}

// --- Frames ---

void WaylandShow::Present(const Stage::Frame& frame) {
  const Rect changed = frame.ScreenRect();
  for (auto& s : surfaces_) {
    const Rect part = Intersection(changed, s->device);
    if (part.Empty()) continue;
    AddRect(s->damage, part);
    for (auto& b : s->buffers)
      if (b) AddRect(b->Missing(), part);
  }
}

void WaylandShow::FillBlack(const Rect& area) {
  for (auto& s : surfaces_) {
    const Rect part = Intersection(area, s->device);
    if (part.Empty()) continue;
    AddRect(s->damage, part);
    for (auto& b : s->buffers)
      if (b) AddRect(b->Missing(), part);
  }
}

void WaylandShow::FrameDone() {
  meter_.CountFrame();
  for (auto& s : surfaces_)
    if (!s->damage.empty()) Flush(*s);
}

// Draws what the shows hold in `screenRect` (desktop pixels) into the buffer.
void WaylandShow::Draw(Surface& surface, ShmBuffer& buffer, const Rect& screenRect) {
  if (!session_) return;
  const Stage& stage = session_->GetStage();
  const size_t stride = static_cast<size_t>(buffer.Width());
  // What no show covers is black (a layout that no longer puts a show there).
  for (const Rect& uncovered : session_->Uncovered()) {
    const Rect r = Intersection(Intersection(screenRect, uncovered), surface.device);
    for (int y = r.top; y < r.bottom; ++y) {
      uint32_t* row = buffer.Pixels() + static_cast<size_t>(y - surface.device.top) * stride + (r.left - surface.device.left);
      std::fill(row, row + r.Width(), kBlack);
    }
  }
  for (size_t i = 0; i < stage.ShowCount(); ++i) {
    const ShowPlacement& show = stage.Layout().shows[i];
    const Rect r = Intersection(Intersection(screenRect, show.destination), surface.device);
    if (r.Empty()) continue;
    const int f = show.factor;
    const Bitmap& picture = stage.Picture(i);
    // The picture pixels whose blocks meet r.
    const Rect part{(r.left - show.destination.left) / f, (r.top - show.destination.top) / f,
                    (r.right - show.destination.left + f - 1) / f, (r.bottom - show.destination.top + f - 1) / f};
    const int blockLeft = show.destination.left + part.left * f, blockTop = show.destination.top + part.top * f;
    if (blockLeft == r.left && blockTop == r.top && blockLeft + part.Width() * f == r.right &&
        blockTop + part.Height() * f == r.bottom) {
      // Whole blocks: straight into the buffer.
      EnlargePart(picture, part, f,
                  buffer.Pixels() + static_cast<size_t>(r.top - surface.device.top) * stride +
                      (r.left - surface.device.left),
                  stride);
      continue;
    }
    // Blocks cut by the surface's edge (a show across outputs): row by row
    // through a strip of whole blocks.
    std::vector<uint32_t> strip(static_cast<size_t>(part.Width()) * f * f);
    for (int py = part.top; py < part.bottom; ++py) {
      EnlargePart(picture, Rect{part.left, py, part.right, py + 1}, f, strip.data(), static_cast<size_t>(part.Width()) * f);
      for (int k = 0; k < f; ++k) {
        const int y = show.destination.top + py * f + k;
        if (y < r.top || y >= r.bottom) continue;
        std::memcpy(buffer.Pixels() + static_cast<size_t>(y - surface.device.top) * stride + (r.left - surface.device.left),
                    strip.data() + static_cast<size_t>(k) * part.Width() * f + (r.left - blockLeft),
                    static_cast<size_t>(r.Width()) * sizeof(uint32_t));
      }
    }
  }
}

// Black, and everything the shows hold still to be drawn.
void WaylandShow::Refill(Surface& surface) {
  for (auto& b : surface.buffers) {
    if (!b) continue;
    std::fill(b->Pixels(), b->Pixels() + static_cast<size_t>(b->Width()) * b->Height(), kBlack);
    b->Missing().assign(1, surface.device);
  }
  surface.damage.assign(1, surface.device);
}

// Commits what changed when the compositor wants a frame and a buffer is free.
void WaylandShow::Flush(Surface& surface) {
  if (!surface.configured || surface.frameCallback || surface.damage.empty() || !surface.buffers[0]) return;
  ShmBuffer* buffer = nullptr;
  for (auto& b : surface.buffers)
    if (!b->Busy()) {
      buffer = b.get();
      break;
    }
  if (!buffer) return;  // both with the compositor: the release brings the next chance
  for (const Rect& r : buffer->Missing()) Draw(surface, *buffer, r);
  buffer->Missing().clear();
  wl_surface_attach(surface.surface, buffer->Buffer(), 0, 0);
  buffer->Attached();
  for (const Rect& r : surface.damage)
    wl_surface_damage_buffer(surface.surface, r.left - surface.device.left, r.top - surface.device.top, r.Width(),
                             r.Height());
  surface.damage.clear();
  surface.frameCallback = wl_surface_frame(surface.surface);
  surface.committedAt = MonotonicMicros();
  wl_callback_add_listener(surface.frameCallback, &kFrameListener, &surface);
  // Now and then the compositor tells when a frame reached the screen and
  // its refresh period: the frames then fall on its vertical blanks.
  const Micros now = MonotonicMicros();
  if (presentation_ && !surface.feedback && now - surface.lastFeedbackRequest >= 1000000) {
    surface.lastFeedbackRequest = now;
    surface.feedback = wp_presentation_feedback(presentation_, surface.surface);
    wp_presentation_feedback_add_listener(surface.feedback, &kFeedbackListener, &surface);
  }
  wl_surface_commit(surface.surface);
}

// The frame rate: the fastest of the outputs with a show, from the
// compositor's presentation times or else the output's mode.
DisplayTiming WaylandShow::OutputTiming() const {
  std::optional<DisplayTiming> fastest;
  for (auto& s : surfaces_) {
    if (!s->configured) continue;
    DisplayRateAnswers answers;
    answers.compositor = s->compositorRate;
    if (s->compositorRate) answers.compositorVBlank = s->vblank;
    if (s->output->refreshMilliHz > 0)
      answers.displayPath = MakeRefreshRate(static_cast<uint64_t>(s->output->refreshMilliHz), 1000);
    const DisplayTiming timing = ChooseDisplayTiming(answers);
    if (!fastest || Faster(timing.rate, fastest->rate)) fastest = timing;
  }
  return fastest.value_or(DisplayTiming{kFallbackRefreshRate, RateSource::Default, std::nullopt});
}

void WaylandShow::FollowRate(Micros now) {
  rateWanted_ = false;
  if (!session_ || session_->Rate() == kEveryWake) return;
  const DisplayTiming timing = OutputTiming();
  if (!(timing.rate == screen_.rate) && options_.fps)
    std::printf("frames at %.2f Hz (%s)\n", RefreshHz(timing.rate), RateSourceName(timing.source));
  screen_.rate = timing.rate;
  screen_.vblank = timing.vblank;
  // A new rate keeps the shows (the session's rule).
  session_->Reshape(screen_, now);
}

// The outputs as they are now; the session's rule decides whether the
// shows go on or start afresh.
void WaylandShow::Relayout(Micros now) {
  layoutWanted_ = false;
  std::vector<Surface*> ready;
  for (auto& s : surfaces_)
    if (s->configured) ready.push_back(s.get());
  // Every output's surface first: a layout without one would soon change again.
  for (auto& o : outputs_)
    if (o->done && (!SurfaceOf(*o) || !SurfaceOf(*o)->configured)) return;
  if (ready.empty()) {
    // No output: the shows wait for one.
    if (session_) session_->Pause(now);
    wake_ = FrameDriver::kNever;
    return;
  }
  std::vector<OutputPlace> places;
  for (Surface* s : ready)
    places.push_back({Rect{s->output->x, s->output->y, s->output->x + s->logicalWidth, s->output->y + s->logicalHeight},
                      s->Scale120()});
  const std::vector<MonitorArea> monitors = DevicePixelDesktop(places);

  // Buffers in device pixels: a whole scale through the buffer scale, a
  // fractional one through the viewport.
  for (size_t i = 0; i < ready.size(); ++i) {
    Surface& s = *ready[i];
    const int32_t scale120 = s.Scale120();
    const int32_t width = DeviceLength(s.logicalWidth, scale120), height = DeviceLength(s.logicalHeight, scale120);
    const bool whole = scale120 % kScaleUnit == 0 && !s.viewport;
    const Rect device{monitors[i].area.left, monitors[i].area.top, monitors[i].area.left + width,
                      monitors[i].area.top + height};
    if (s.buffers[0] && s.buffers[0]->Width() == width && s.buffers[0]->Height() == height && s.device == device)
      continue;
    s.device = device;
    for (auto& b : s.buffers) b = std::make_unique<ShmBuffer>(shm_, width, height);
    if (s.viewport) {
      wl_surface_set_buffer_scale(s.surface, 1);
      wp_viewport_set_destination(s.viewport, s.logicalWidth, s.logicalHeight);
    } else {
      wl_surface_set_buffer_scale(s.surface, whole ? scale120 / kScaleUnit : 1);
    }
    Refill(s);
  }

  const bool stillPicture = switches_.steps >= 0;
  const DisplayTiming timing = OutputTiming();
  // The player's run has no display: every wake-up presents, as in the player.
  screen_ = ShowScreen{monitors, Rect{}, stillPicture ? kEveryWake : timing.rate,
                       stillPicture ? std::nullopt : timing.vblank};
  rateWanted_ = false;
  bool afresh = true, created = false;
  if (session_ && !stillPicture) {
    afresh = session_->Reshape(screen_, now);
    if (session_->Paused() && !surfaces_.empty()) session_->Resume(now);
  } else {
    // A given seed starts the player's run for this desktop: a new session.
    session_.reset();
    session_ = std::make_unique<ShowSession>(
        options_.settings, switches_.seed ? SessionSeed::Given(*switches_.seed) : SessionSeed::FromClock(), screen_);
    created = true;
  }
  if (afresh) {
    for (const std::string& note : session_->Layout().notes) std::fprintf(stderr, "%s: %s\n", kProgram, note.c_str());
    if (options_.fps)
      for (size_t i = 0; i < ready.size(); ++i) {
        const Rect& d = monitors[i].area;
        std::printf("output %s: %dx%d device pixels at %d,%d%s\n", ready[i]->output->name.c_str(), d.Width(),
                    d.Height(), d.left, d.top, monitors[i].primary ? ", the main one" : "");
      }
  }
  if (stillPicture) {
    // The headless player's run: simulated time, each wake-up when the next
    // step falls due, then still.
    session_->SetCountLimit(switches_.steps, -1);
    session_->Start(0);
    session_->Wake(0, *this);
    while (!session_->CountComplete() && !session_->Stopped()) session_->Wake(session_->NextWake(), *this);
    wake_ = FrameDriver::kNever;
    return;
  }
  if (created) session_->Start(now);
  if (afresh) {
    meter_ = FrameMeter(now);  // the pace is measured against the new shows' start
    stepsCounted_ = 0;
  }
  wake_ = now;
}

// --- The loop ---

constexpr Micros kEventDelay = 50'000;

int WaylandShow::Run() {
  display_ = wl_display_connect(nullptr);
  if (!display_) {
    const char* name = std::getenv("WAYLAND_DISPLAY");
    return Fail(std::string("cannot reach the Wayland compositor '") + (name ? name : "wayland-0") +
                "': " + std::strerror(errno));
  }
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &kRegistryListener, this);
  // The globals, then what each announces of itself.
  if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0)
    return Fail("the Wayland compositor closed the connection at the start");
  if (!compositor_ || !shm_) return Fail("the Wayland compositor offers no wl_compositor or wl_shm");
  if (!layerShell_ && !wmBase_) return Fail("the Wayland compositor offers neither the layer-shell nor xdg-shell");
  if (!layerShell_ && options_.fps)
    std::printf("no layer-shell: a fullscreen window on each output\n");

  bool slept = true;
  int status = 0;
  while (true) {
    // New outputs get their surface once they have described themselves.
    for (auto& o : outputs_)
      if (o->done && !SurfaceOf(*o)) OutputDone(*o);
    if (quit_ || g_stopSignal || (!slept && StopSignalPending())) break;
    const Micros now = MonotonicMicros();
    if (layoutWanted_) Relayout(now);
    if (rateWanted_) FollowRate(now);
    PauseWhileUnseen(now);
    if (session_ && now >= wake_) {
      wake_ = session_->Wake(now, *this);
      if (options_.fps && session_->Rate() != kEveryWake) {
        meter_.CountSteps(static_cast<int>(session_->Counts().steps - stepsCounted_));
        stepsCounted_ = session_->Counts().steps;
        // Paused, it sleeps: no line until the show goes on.
        if (!session_->Paused()) {
          if (meter_.Due(now)) std::printf("%s\n", meter_.Report(now, session_->ShowTime(now)).c_str());
          wake_ = std::min(wake_, meter_.NextReport());
        }
      }
      if (session_->Stopped()) {
        const std::string why = session_->FailureText();
        status = Fail("the show stopped: " + (why.empty() ? std::string("no reason given") : why));
        break;
      }
    }

    // A surface that was not ready at its frame goes out once it is.
    for (auto& surface : surfaces_)
      if (!surface->damage.empty()) Flush(*surface);

    // Wait for the next wake-up, an event from the compositor or a signal.
    // A short wait (frames going out) does not watch the connection: the
    // compositor answers every frame (its callback, the buffer's release),
    // and waking for those would triple the wake-ups. What came meanwhile is
    // read after the wait, kEventDelay later at most.
    while (wl_display_prepare_read(display_) != 0) wl_display_dispatch_pending(display_);
    short events = POLLIN;
    if (wl_display_flush(display_) < 0) {
      if (errno != EAGAIN) {
        wl_display_cancel_read(display_);
        status = Fail("the Wayland compositor went away");
        break;
      }
      events |= POLLOUT;  // the rest goes when the socket takes it
    }
    pollfd fd{wl_display_get_fd(display_), events, 0};
    const Micros wait = wake_ == FrameDriver::kNever || !session_ ? -1 : std::max<Micros>(0, wake_ - MonotonicMicros());
    const bool watch = wait < 0 || wait > kEventDelay || (events & POLLOUT);
    const timespec timeout{static_cast<time_t>(std::max<Micros>(0, wait) / 1000000),
                           static_cast<long>(std::max<Micros>(0, wait) % 1000000) * 1000};
    sigset_t unblocked;
    sigemptyset(&unblocked);
    slept = wait != 0;
    int ready = ppoll(watch ? &fd : nullptr, watch ? 1 : 0, wait < 0 ? nullptr : &timeout, &unblocked);
    if (!watch) {
      fd.revents = 0;
      ready = poll(&fd, 1, 0);
    }
    if (ready > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR))) {
      if (wl_display_read_events(display_) < 0) {
        status = Fail("the Wayland compositor went away (" + std::string(std::strerror(errno)) + ")");
        break;
      }
    } else {
      wl_display_cancel_read(display_);
    }
    if (wl_display_dispatch_pending(display_) < 0) {
      const int error = wl_display_get_error(display_);
      status = Fail(error == EPROTO ? std::string("the Wayland compositor ended the connection: protocol error")
                                    : "the Wayland compositor went away (" + std::string(std::strerror(error)) + ")");
      break;
    }
  }
  if (status == 0 && options_.fps && !endReason_.empty()) std::printf("ended by %s\n", endReason_.c_str());
  return status;
}

int RunWaylandShow(const HackOptions& options, const WaylandTestSwitches& switches) {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // Blocked but while waiting: a signal that comes while awake ends the next wait.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
  // A compositor that goes away must not kill us with SIGPIPE before we can say so.
  signal(SIGPIPE, SIG_IGN);
  // What --fps tells goes out line by line, also into a file or a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    WaylandShow show(options, switches);
    return show.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    return 1;
  }
}

}  // namespace kv
