// The frame loop of every front end (the saver window, its preview, the X11
// program, the Wayland client, the web page, the player), run for it by its
// ShowSession: when to wake, which steps to run, what to present, and the
// next train made ahead in the dark pause.
//
// A front end owns the clock, the wait and the screen; the driver owns the
// rest. The loop its session runs is
//
//   driver.Start(clock());
//   for (;;) {
//     const Micros wake = driver.Wake(clock(), presenter);  // steps, a frame
//     if (driver.Stopped()) break;
//     wait until `wake` (or an event; calling Wake early does nothing);
//   }
//
// as an XScreenSaver hack's draw callback returns the time to its next frame.
//
// Wake runs every step that is due by the clock (Stage::Advance) and then,
// when a display frame has come, hands each show's changed part to the
// presenter. It returns the later of the next due step and the next frame:
// while something moves that is a frame of the display's grid (FrameGrid),
// and when nothing does (a dark pause, a logo or a plate standing still) it
// is only the next step, with no wake-up at the frame rate in between. A
// frame presented more than a period late (a stall, or after nothing moved
// for a while) starts a new grid rather than catching up with a burst; a
// grid locked to the display's vertical blank keeps its phase instead.
//
// In a show's dark pause before the tracks the driver makes the next train
// ahead (Stage::PrepareNextTrain) once the dark frame is on the screen; a
// pause too short to wait for (under two frames) gets it made at once. A
// show runs pixel for pixel the same with or without that.
//
// Threading: none; everything is called from the front end's one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "saver/base/Bitmap.h"
#include "saver/config/Settings.h"
#include "saver/run/FrameGrid.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/Stage.h"
#include "saver/run/StepPacer.h"

namespace kv {

// Where the shows' pictures go on the screen.
class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  // Copies frame.changed (never empty) of *frame.picture to the screen at
  // frame.ScreenRect(), each picture pixel a frame.factor square block.
  virtual void Present(const Stage::Frame& frame) = 0;
  // Fills `area` of the screen (in the layout's coordinates, never empty)
  // black: a part of the front end's window that no show covers.
  virtual void FillBlack(const Rect& area) = 0;
  // After the last Present of a frame (only when there was one): whatever
  // the front end does once per frame (release a DC, wait for the server).
  virtual void FrameDone() {}
};

// What a front end that counts wants to hear (soak log, --fps meter, the
// player's tally). Every call has a default that does nothing.
class FrameObserver {
 public:
  virtual ~FrameObserver() = default;
  // After each step: which show, when it was due (its show time) and the
  // phase it ran in (Stage::StepObserver).
  virtual void StepRan(size_t /*show*/, Micros /*due*/, ShowMode /*before*/) {}
  // Around making a show's next train ahead, which costs more than a frame:
  // a front end that times its frames can leave it out.
  virtual void PreparationBegins(size_t /*show*/) {}
  virtual void PreparationEnds(size_t /*show*/) {}
};

// A captured screen, for shows that run over what it showed (Clear Screen
// off).
struct DesktopPixels {
  const uint32_t* pixels = nullptr;  // 0x00RRGGBB; the top byte is ignored
  size_t stride = 0;                 // pixels from one row to the next
  Rect area;                         // what the pixels show, in the layout's coordinates
};

class FrameDriver {
 public:
  // The time Wake returns once the show has stopped or while it is paused.
  static constexpr Micros kNever = INT64_MAX;

  // A stage of `layout` running shows of `kind` with `settings` (its
  // pictures black, show i with chances[i]), framed at `rate` (kEveryWake: a
  // frame at every wake-up).
  FrameDriver(const ScreenLayout& layout, const SaverSettings& settings, std::vector<ShowChance> chances,
              RefreshRate rate = kFallbackRefreshRate, ShowKind kind = ShowKind::Saver);
  // The same with the chances of a session seeded with `seed`.
  FrameDriver(const ScreenLayout& layout, const SaverSettings& settings, uint32_t seed,
              RefreshRate rate = kFallbackRefreshRate);
  FrameDriver(const FrameDriver&) = delete;
  FrameDriver& operator=(const FrameDriver&) = delete;

  Stage& GetStage() { return stage_; }
  const Stage& GetStage() const { return stage_; }

  // Told of steps and preparations from now on (not owned; nullptr: none).
  void SetObserver(FrameObserver* observer) { observer_ = observer; }

  // The display's rate from its next frame on (a window moved to another
  // monitor). Unlocks the grid from any vertical blank.
  void SetRefreshRate(RefreshRate rate);
  // The display shows a new frame at `vblank` (any one, past or future):
  // frames fall on its vertical blanks from the next one on.
  void LockToVerticalBlank(Micros vblank);
  RefreshRate Rate() const { return grid_.Rate(); }
  bool EveryWake() const { return everyWake_; }

  // Before Start: each show pixel takes the desktop pixel at its block's top
  // left (a pixel outside the captured area stays as it was).
  void SeedFromDesktop(const DesktopPixels& desktop);
  // The parts of the front end's window that no show covers: they go out
  // black with the first frame after Start or RepaintAll and with every
  // PresentAll.
  void SetUncovered(std::vector<Rect> parts) { uncovered_ = std::move(parts); }

  // Starts every show at `now` and makes the first trains of the shows that
  // begin in the dark pause. The first Wake presents every picture whole.
  void Start(Micros now);
  // Does what is due at `now` (the due steps, a frame, a train made ahead)
  // and returns when to call again; kNever once the show has stopped (see
  // Stopped) and while paused. Before the time it last returned it does
  // nothing and returns that time again.
  Micros Wake(Micros now, FramePresenter& presenter);
  // The screen lost what it showed (an expose, WM_PAINT): presents every
  // picture whole and the uncovered parts black now, then FrameDone. What
  // changed since the last frame still goes out with the next one: a repaint
  // may be clipped to part of the screen.
  void PresentAll(FramePresenter& presenter);
  // The next frame presents everything whole, the uncovered parts black.
  void RepaintAll();

  // No steps from `now` until Resume (a hidden browser tab, the display
  // off). On Resume the show goes on where it stopped, at its own pace, with
  // no burst of the steps the pause would have held.
  void Pause(Micros now);
  void Resume(Micros now);
  bool Paused() const { return paused_; }

  // The show has stopped (a failure, or Stop): the front end should close.
  bool Stopped() const { return stage_.Stopped(); }
  // The time the last Wake returned.
  Micros NextWake() const { return nextWake_; }

 private:
  void PresentChanged(Micros now, FramePresenter& presenter);
  void AfterStep(size_t show, Micros due, ShowMode before);
  void PrepareAhead(size_t show);
  Micros WakeAfter(Micros now) const;

  Stage stage_;
  FrameGrid grid_;
  bool everyWake_ = false;
  bool locked_ = false;            // the grid's origin is a vertical blank
  FrameObserver* observer_ = nullptr;
  Micros nextFrame_ = 0;           // the next frame of the grid; may lie in the past
  Micros nextWake_ = 0;
  bool paused_ = false;
  Micros pausedAt_ = 0;
  std::vector<bool> prepareTried_;  // per show, in its current dark pause
  std::vector<Rect> uncovered_;
  bool blackPending_ = false;      // the next frame fills the uncovered parts
};

// The virtual screen kept in memory: what the headless player writes and
// what tests compare. Presenting copies the enlarged blocks.
class BitmapScreen : public FramePresenter {
 public:
  // Covers `virtualScreen` (the layout's), filled with `fill`.
  explicit BitmapScreen(const Rect& virtualScreen, Color fill = kBlack);
  void Present(const Stage::Frame& frame) override;
  void FillBlack(const Rect& area) override;
  const Bitmap& Pixels() const { return screen_; }

 private:
  Rect area_;
  Bitmap screen_;
};

}  // namespace kv
