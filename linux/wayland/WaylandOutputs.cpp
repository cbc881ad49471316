#include "linux/wayland/WaylandOutputs.h"

#include <algorithm>
#include <cstdio>

#include "fractional-scale-v1.h"
#include "linux/wayland/WaylandConnection.h"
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

constexpr char kProgram[] = "kestrano-vexa";

const wl_output_listener kOutputListener = {
    .geometry = [](void* data, wl_output*, int32_t x, int32_t y, int32_t, int32_t, int32_t, const char*, const char*,
                   int32_t) {
      auto* o = static_cast<Output*>(data);
      // The logical position, unless the output description gives it.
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
      o->owner->Described(*o);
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

const zwlr_layer_surface_v1_listener kLayerListener = {
    .configure = [](void* data, zwlr_layer_surface_v1* layer, uint32_t serial, uint32_t width, uint32_t height) {
      auto* s = static_cast<Surface*>(data);
      zwlr_layer_surface_v1_ack_configure(layer, serial);
      s->owner->Configured(*s, static_cast<int32_t>(width), static_cast<int32_t>(height));
    },
    .closed = [](void* data, zwlr_layer_surface_v1*) {
      auto* s = static_cast<Surface*>(data);
      s->owner->Closed(*s);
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
    .close = [](void* data, xdg_toplevel*) { static_cast<Surface*>(data)->owner->WindowCloseAsked(); },
    .configure_bounds = [](auto...) {},
    .wm_capabilities = [](auto...) {},
};

const xdg_surface_listener kXdgSurfaceListener = {
    .configure = [](void* data, xdg_surface* surface, uint32_t serial) {
      auto* s = static_cast<Surface*>(data);
      xdg_surface_ack_configure(surface, serial);
      s->owner->Configured(*s, s->logicalWidth, s->logicalHeight);
    },
};

const wp_fractional_scale_v1_listener kFractionalListener = {
    .preferred_scale = [](void* data, wp_fractional_scale_v1*, uint32_t scale) {
      auto* s = static_cast<Surface*>(data);
      s->owner->Rescaled(*s, static_cast<int32_t>(scale));
    },
};

void DescribeWith(zxdg_output_manager_v1* manager, Output& o) {
  if (!manager || o.xdgOutput) return;
  o.xdgOutput = zxdg_output_manager_v1_get_xdg_output(manager, o.output);
  zxdg_output_v1_add_listener(o.xdgOutput, &kXdgOutputListener, &o);
}

}  // namespace

WaylandOutputs::WaylandOutputs(WaylandConnection& connection, bool tell) : connection_(connection), tell_(tell) {}

WaylandOutputs::~WaylandOutputs() {
  while (!surfaces_.empty()) DestroySurface(*surfaces_.back());
  for (auto& o : outputs_) {
    if (o->xdgOutput) zxdg_output_v1_destroy(o->xdgOutput);
    wl_output_destroy(o->output);
  }
}

void WaylandOutputs::Add(uint32_t name, uint32_t version) {
  auto o = std::make_unique<Output>();
  o->owner = this;
  o->globalName = name;
  o->version = std::min(version, 4u);
  o->output = connection_.Bind<wl_output>(name, wl_output_interface, version, 4);
  wl_output_add_listener(o->output, &kOutputListener, o.get());
  DescribeWith(connection_.XdgOutputManager(), *o);
  outputs_.push_back(std::move(o));
}

bool WaylandOutputs::Remove(uint32_t name) {
  for (size_t i = 0; i < outputs_.size(); ++i) {
    Output& o = *outputs_[i];
    if (o.globalName != name) continue;
    if (Surface* s = SurfaceOf(o)) DestroySurface(*s);
    if (o.xdgOutput) zxdg_output_v1_destroy(o.xdgOutput);
    if (o.version >= WL_OUTPUT_RELEASE_SINCE_VERSION)
      wl_output_release(o.output);
    else
      wl_output_destroy(o.output);
    outputs_.erase(outputs_.begin() + static_cast<long>(i));
    layoutChanged_ = true;
    return true;
  }
  return false;
}

void WaylandOutputs::Described(Output& output) {
  output.done = true;
  // A new place, scale or mode: the layout and the frame rate follow.
  layoutChanged_ = true;
  rateChanged_ = true;
}

void WaylandOutputs::CreateSurfaces() {
  for (auto& o : outputs_)
    if (o->done && !SurfaceOf(*o)) {
      CreateSurface(*o);
      layoutChanged_ = true;
    }
}

Surface* WaylandOutputs::SurfaceOf(const Output& output) const {
  for (auto& s : surfaces_)
    if (s->output == &output) return s.get();
  return nullptr;
}

const Output* WaylandOutputs::OutputOf(const wl_surface* surface) const {
  for (auto& s : surfaces_)
    if (s->surface == surface) return s->output;
  return nullptr;
}

std::optional<std::vector<Surface*>> WaylandOutputs::ReadyForLayout() const {
  for (auto& o : outputs_)
    if (o->done && (!SurfaceOf(*o) || !SurfaceOf(*o)->configured)) return std::nullopt;
  std::vector<Surface*> ready;
  for (auto& s : surfaces_)
    if (s->configured) ready.push_back(s.get());
  return ready;
}

void WaylandOutputs::CreateSurface(Output& output) {
  auto s = std::make_unique<Surface>();
  s->owner = this;
  s->output = &output;
  s->surface = wl_compositor_create_surface(connection_.Compositor());
  if (connection_.FractionalScale() && connection_.Viewporter()) {
    s->fractional = wp_fractional_scale_manager_v1_get_fractional_scale(connection_.FractionalScale(), s->surface);
    wp_fractional_scale_v1_add_listener(s->fractional, &kFractionalListener, s.get());
    s->viewport = wp_viewporter_get_viewport(connection_.Viewporter(), s->surface);
  }
  if (connection_.LayerShell()) {
    s->layer = zwlr_layer_shell_v1_get_layer_surface(connection_.LayerShell(), s->surface, output.output,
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
    s->xdgSurface = xdg_wm_base_get_xdg_surface(connection_.WmBase(), s->surface);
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

void WaylandOutputs::DestroySurface(Surface& surface) {
  if (surface.frameCallback) wl_callback_destroy(surface.frameCallback);
  if (surface.feedback) wp_presentation_feedback_destroy(surface.feedback);
  for (auto& b : surface.buffers) b.reset();
  if (surface.fractional) wp_fractional_scale_v1_destroy(surface.fractional);
  if (surface.viewport) wp_viewport_destroy(surface.viewport);
  if (surface.layer) zwlr_layer_surface_v1_destroy(surface.layer);
  if (surface.toplevel) xdg_toplevel_destroy(surface.toplevel);
  if (surface.xdgSurface) xdg_surface_destroy(surface.xdgSurface);
  wl_surface_destroy(surface.surface);
  std::erase_if(surfaces_, [&surface](const std::unique_ptr<Surface>& s) { return s.get() == &surface; });
  layoutChanged_ = true;
}

void WaylandOutputs::Configured(Surface& surface, int32_t width, int32_t height) {
  // A size of 0 leaves it to us: the output's.
  if (width <= 0) width = surface.output->logicalWidth > 0 ? surface.output->logicalWidth : surface.output->modeWidth;
  if (height <= 0)
    height = surface.output->logicalHeight > 0 ? surface.output->logicalHeight : surface.output->modeHeight;
  if (!surface.configured || width != surface.logicalWidth || height != surface.logicalHeight) layoutChanged_ = true;
  if (surface.toplevel && tell_ && surface.fullscreen != surface.fullscreenTold) {
    std::printf("window on %s: %s, %dx%d\n", surface.output->name.c_str(),
                surface.fullscreen ? "fullscreen" : "not fullscreen", width, height);
    surface.fullscreenTold = surface.fullscreen;
  }
  surface.configured = true;
  surface.logicalWidth = width;
  surface.logicalHeight = height;
}

void WaylandOutputs::Closed(Surface& surface) { DestroySurface(surface); }

void WaylandOutputs::Rescaled(Surface& surface, int32_t scale120) {
  if (scale120 == surface.fractionalScale120) return;
  surface.fractionalScale120 = scale120;
  layoutChanged_ = true;
}

DisplayTiming WaylandOutputs::Timing() const {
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

bool WaylandOutputs::TakeLayoutChange() {
  const bool changed = layoutChanged_;
  layoutChanged_ = false;
  return changed;
}

bool WaylandOutputs::TakeRateChange() {
  const bool changed = rateChanged_;
  rateChanged_ = false;
  return changed;
}

}  // namespace kv
