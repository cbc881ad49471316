#include "linux/wayland/SurfacePresenter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "linux/wayland/WaylandConnection.h"
#include "presentation-time.h"
#include "saver/graphics/EnlargePixels.h"
#include "viewporter.h"

namespace kv {

namespace {

// Rectangle lists stay short: past this many, a list becomes its bounding box.
constexpr size_t kMostRects = 24;

// How often a surface asks when its frame reached the screen.
constexpr Micros kFeedbackEvery = 1'000'000;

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

const wl_callback_listener kFrameListener = {
    .done = [](void* data, wl_callback* callback, uint32_t) {
      static_cast<SurfacePresenter*>(data)->FrameAsked(callback);
    },
};

const wp_presentation_feedback_listener kFeedbackListener = {
    .sync_output = [](auto...) {},
    .presented = [](void* data, struct wp_presentation_feedback* feedback, uint32_t secondsHigh, uint32_t secondsLow,
                    uint32_t nanos, uint32_t refresh, uint32_t, uint32_t, uint32_t) {
      const int64_t seconds = (static_cast<int64_t>(secondsHigh) << 32) | secondsLow;
      static_cast<SurfacePresenter*>(data)->Presented(feedback, seconds * 1000000 + nanos / 1000, refresh);
    },
    .discarded = [](void* data, struct wp_presentation_feedback* feedback) {
      static_cast<SurfacePresenter*>(data)->Discarded(feedback);
    },
};

}  // namespace

SurfacePresenter::SurfacePresenter(WaylandConnection& connection, WaylandOutputs& outputs, FrameMeter& meter)
    : connection_(connection), outputs_(outputs), meter_(meter) {}

void SurfacePresenter::Present(const Stage::Frame& frame) { AddChange(frame.ScreenRect()); }

void SurfacePresenter::FillBlack(const Rect& area) { AddChange(area); }

// Each surface under the change commits it with its next frame; each buffer
// draws it before it is attached again.
void SurfacePresenter::AddChange(const Rect& area) {
  for (auto& s : outputs_.Surfaces()) {
    const Rect part = Intersection(area, s->device);
    if (part.Empty()) continue;
    AddRect(s->damage, part);
    for (auto& b : s->buffers)
      if (b) AddRect(b->Missing(), part);
  }
}

void SurfacePresenter::FrameDone() {
  meter_.CountFrame();
  FlushAll();
}

void SurfacePresenter::FlushAll() {
  for (auto& s : outputs_.Surfaces())
    if (!s->damage.empty()) Flush(*s);
}

void SurfacePresenter::Place(Surface& s, int left, int top) {
  const int32_t scale120 = s.Scale120();
  const int32_t width = DeviceLength(s.logicalWidth, scale120), height = DeviceLength(s.logicalHeight, scale120);
  const bool whole = scale120 % kScaleUnit == 0 && !s.viewport;
  const Rect device{left, top, left + width, top + height};
  if (s.buffers[0] && s.buffers[0]->Width() == width && s.buffers[0]->Height() == height && s.device == device) return;
  s.device = device;
  for (auto& b : s.buffers) b = std::make_unique<ShmBuffer>(connection_.Shm(), width, height);
  if (s.viewport) {
    wl_surface_set_buffer_scale(s.surface, 1);
    wp_viewport_set_destination(s.viewport, s.logicalWidth, s.logicalHeight);
  } else {
    wl_surface_set_buffer_scale(s.surface, whole ? scale120 / kScaleUnit : 1);
  }
  Refill(s);
}

// Black, and everything the shows hold still to be drawn.
void SurfacePresenter::Refill(Surface& surface) {
  for (auto& b : surface.buffers) {
    if (!b) continue;
    std::fill(b->Pixels(), b->Pixels() + static_cast<size_t>(b->Width()) * b->Height(), kBlack);
    b->Missing().assign(1, surface.device);
  }
  surface.damage.assign(1, surface.device);
}

bool SurfacePresenter::Unseen(Micros now, Micros after) const {
  if (outputs_.Surfaces().empty()) return false;
  for (auto& s : outputs_.Surfaces())
    if (!s->frameCallback || now - s->committedAt < after) return false;
  return true;
}

bool SurfacePresenter::TakeRateChange() {
  const bool changed = rateChanged_;
  rateChanged_ = false;
  return changed;
}

void SurfacePresenter::FrameAsked(wl_callback* callback) {
  wl_callback_destroy(callback);
  for (auto& s : outputs_.Surfaces()) {
    if (s->frameCallback != callback) continue;
    s->frameCallback = nullptr;
    if (onFrameAsked) onFrameAsked();
    if (!s->damage.empty()) Flush(*s);
    return;
  }
}

void SurfacePresenter::Presented(struct wp_presentation_feedback* feedback, Micros when, uint32_t refreshNanos) {
  wp_presentation_feedback_destroy(feedback);
  for (auto& s : outputs_.Surfaces()) {
    if (s->feedback != feedback) continue;
    s->feedback = nullptr;
    std::optional<RefreshRate> rate;
    if (refreshNanos > 0) rate = MakeRefreshRate(1000000000ull, refreshNanos);
    if (rate != s->compositorRate) rateChanged_ = true;
    s->compositorRate = rate;
    if (connection_.PresentationMonotonic()) s->vblank = when;
    return;
  }
}

void SurfacePresenter::Discarded(struct wp_presentation_feedback* feedback) {
  wp_presentation_feedback_destroy(feedback);
  for (auto& s : outputs_.Surfaces())
    if (s->feedback == feedback) s->feedback = nullptr;
}

// Commits what changed when the compositor wants a frame and a buffer is free.
void SurfacePresenter::Flush(Surface& surface) {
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
  wl_callback_add_listener(surface.frameCallback, &kFrameListener, this);
  // Now and then the compositor tells when a frame reached the screen and
  // its refresh period: the frames then fall on its vertical blanks.
  const Micros now = MonotonicMicros();
  if (connection_.Presentation() && !surface.feedback && now - surface.lastFeedbackRequest >= kFeedbackEvery) {
    surface.lastFeedbackRequest = now;
    surface.feedback = wp_presentation_feedback(connection_.Presentation(), surface.surface);
    wp_presentation_feedback_add_listener(surface.feedback, &kFeedbackListener, this);
  }
  wl_surface_commit(surface.surface);
}

// Draws what the shows hold in `screenRect` (desktop pixels) into the buffer.
void SurfacePresenter::Draw(Surface& surface, ShmBuffer& buffer, const Rect& screenRect) {
  if (!session_) return;
  const Stage& stage = session_->GetStage();
  const size_t stride = static_cast<size_t>(buffer.Width());
  // What no show covers is black (a layout that no longer puts a show there).
  for (const Rect& uncovered : session_->Uncovered()) {
    const Rect r = Intersection(Intersection(screenRect, uncovered), surface.device);
    for (int y = r.top; y < r.bottom; ++y) {
      uint32_t* row =
          buffer.Pixels() + static_cast<size_t>(y - surface.device.top) * stride + (r.left - surface.device.left);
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
      EnlargePart(picture, Rect{part.left, py, part.right, py + 1}, f, strip.data(),
                  static_cast<size_t>(part.Width()) * f);
      for (int k = 0; k < f; ++k) {
        const int y = show.destination.top + py * f + k;
        if (y < r.top || y >= r.bottom) continue;
        std::memcpy(
            buffer.Pixels() + static_cast<size_t>(y - surface.device.top) * stride + (r.left - surface.device.left),
            strip.data() + static_cast<size_t>(k) * part.Width() * f + (r.left - blockLeft),
            static_cast<size_t>(r.Width()) * sizeof(uint32_t));
      }
    }
  }
}

}  // namespace kv
