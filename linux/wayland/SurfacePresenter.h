// The session's frames on the Wayland surfaces. Each surface has two
// shared-memory buffers in its output's device pixels that take turns: the
// compositor reads one until it releases it while the other is drawn, and
// each redraws what changed since it was last drawn. A surface commits only
// after the frame callback of its last commit (the compositor asks for
// frames at its own pace, and for none of a surface nobody sees), damaging
// only the changed boxes. Now and then it asks when a frame reached the
// screen: the compositor's refresh period and vertical blank, for the
// frame grid.
#pragma once

#include <functional>

#include "linux/FrameMeter.h"
#include "linux/wayland/WaylandOutputs.h"
#include "saver/run/FrameDriver.h"
#include "saver/run/ShowSession.h"

namespace kv {

class WaylandConnection;

class SurfacePresenter : public FramePresenter {
 public:
  // Frames are counted on `meter`.
  SurfacePresenter(WaylandConnection& connection, WaylandOutputs& outputs, FrameMeter& meter);

  // The session whose pictures the buffers show (nullptr: none yet).
  void SetSession(const ShowSession* session) { session_ = session; }

  // FramePresenter: the changed part goes to the surfaces it lies on.
  void Present(const Stage::Frame& frame) override;
  void FillBlack(const Rect& area) override;
  void FrameDone() override;

  // Puts the surface's top left corner at (left, top) on the desktop of
  // device pixels, with buffers of its size in device pixels: a whole scale
  // through the buffer scale, a fractional one through the viewport. New
  // buffers start black and are drawn whole with the next frame.
  void Place(Surface& surface, int left, int top);
  // Commits what waits on every surface that may take a frame now.
  void FlushAll();
  // Whether every surface has waited `after` or longer for the frame
  // callback of its last commit: nobody sees the show.
  bool Unseen(Micros now, Micros after) const;
  // Called when a frame callback comes, before that surface commits again.
  std::function<void()> onFrameAsked;
  // Whether the compositor's refresh period changed since the last call.
  bool TakeRateChange();

  // The compositor's answers (for the listeners).
  void FrameAsked(wl_callback* callback);
  void Presented(struct wp_presentation_feedback* feedback, Micros when, uint32_t refreshNanos);
  void Discarded(struct wp_presentation_feedback* feedback);

 private:
  void Flush(Surface& surface);
  void Refill(Surface& surface);
  void Draw(Surface& surface, ShmBuffer& buffer, const Rect& screenRect);
  void AddChange(const Rect& area);

  WaylandConnection& connection_;
  WaylandOutputs& outputs_;
  FrameMeter& meter_;
  const ShowSession* session_ = nullptr;
  bool rateChanged_ = false;
};

}  // namespace kv
