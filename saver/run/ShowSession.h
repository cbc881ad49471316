// One front end's shows from start to end: the layout of its monitors, the
// frame driver, the desktop the shows start on, the one rule for when a
// changed screen starts them afresh, the seeding, and one count of show
// time and steps.
//
// A front end keeps only what is its own: the clock, the wait, the
// presenter and its events. Its loop is
//
//   ShowSession session(settings, SessionSeed::FromClock(), screen);
//   session.Start(clock(), &desktop);  // desktop: a DesktopSource, or nullptr
//   for (;;) {
//     const Micros wake = session.Wake(clock(), presenter);
//     if (session.Stopped()) break;
//     wait until `wake` or an event:
//       the screen changed (monitors, the window's size or place, the rate):
//           session.Reshape(screen, clock(), &desktop);
//       the window lost what it showed:  session.Repaint(presenter);
//       nobody can see it / again:       session.Pause(clock()) / session.Resume(clock());
//   }
//
// Threading: none; everything is called from the front end's one thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "saver/base/Random.h"
#include "saver/config/Settings.h"
#include "saver/run/FrameDriver.h"
#include "saver/run/FrameGrid.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/Stage.h"
#include "saver/run/StepPacer.h"

namespace kv {

// Where a session's random choices start (ShowChance: show 0 draws from
// `value` itself, every other show from a seed of its own).
struct SessionSeed {
  uint32_t value = 1;
  // Seeded from the clock: every show also places each logo anew from the
  // time of day. A given seed never reseeds, so that it reproduces a whole
  // show (the player, the page's ?seed=N, tests).
  bool fromClock = false;

  static SessionSeed Given(uint32_t value) { return SessionSeed{value, false}; }
  static SessionSeed FromClock() { return SessionSeed{ClockSeed(), true}; }
};

// What a front end shows on.
struct ShowScreen {
  // The monitors, in the coordinates the presenter takes (a preview: its
  // area, from 0, 0).
  std::vector<MonitorArea> monitors;
  // What the front end covers (its window or canvas) in those coordinates;
  // empty: the monitors' bounding rectangle. Whatever of it no show covers
  // is kept black.
  Rect surface;
  RefreshRate rate = kFallbackRefreshRate;  // kEveryWake: no display, every wake-up presents
  std::optional<Micros> vblank;             // a vertical blank of the display, on the front end's clock
};

// Where shows that run over the desktop (Clear Screen off) find it.
class DesktopSource {
 public:
  virtual ~DesktopSource() = default;
  // Calls `seed` with what the screen shows now, unless it cannot be read.
  virtual void ReadDesktop(const std::function<void(const DesktopPixels&)>& seed) = 0;
};

// What the shows have done since they started (afresh), counted by their
// steps: the same figures for every front end (the player's output, the
// X11 program's --fps line, the page's counters, the saver's soak log).
struct ShowCounts {
  long steps = 0;              // of every show
  long trainsDone = 0;         // trains whose tracks are gone, of every show
  long firstShowRunSteps = 0;  // steps of the first show's train runs
  Micros lastStepDue = 0;      // when the last counted step was due, from the start
};

class ShowSession {
 public:
  // The shows of `screen` with `settings` (copied), laid out but not yet
  // started: the saver's (each monitor as the Monitors and Pixel Size
  // settings say), or the preview's one show over the first monitor's area.
  ShowSession(const SaverSettings& settings, SessionSeed seed, const ShowScreen& screen,
              ShowKind kind = ShowKind::Saver);
  ~ShowSession();
  ShowSession(const ShowSession&) = delete;
  ShowSession& operator=(const ShowSession&) = delete;

  // Told of every step and preparation as it happens (not owned; nullptr:
  // none), for a front end that times them.
  void SetObserver(FrameObserver* observer) { observer_ = observer; }

  // Starts the shows at `now`, over what `desktop` reads when Clear Screen is
  // off (else, or without a source, on black). The first Wake presents
  // every picture whole and the parts no show covers black.
  void Start(Micros now, DesktopSource* desktop = nullptr);

  // The screen changed. The one rule: the shows go on when every show keeps
  // its place, size and pixel size (a moved window that keeps its layout
  // keeps its shows; a new rate or window size is taken in passing);
  // otherwise they start afresh at `now`, in the dark, over what `desktop`
  // reads as Start does, each going on with the chance of the show it
  // replaces (the fixed order continues). Either way whatever changed is
  // presented whole with the next frame. A paused session stays paused.
  // Returns true when the shows started afresh.
  bool Reshape(const ShowScreen& screen, Micros now, DesktopSource* desktop = nullptr);
  // Whether Reshape(screen) would let the shows go on.
  bool KeepsShows(const ShowScreen& screen) const;

  // What is due at `now`: the due steps, a frame to `presenter`, a train
  // made ahead. Returns when to call again (FrameDriver::Wake).
  Micros Wake(Micros now, FramePresenter& presenter);
  // The screen lost what it showed: every picture whole and the parts no
  // show covers black, now.
  void Repaint(FramePresenter& presenter);

  // No steps while nobody can see them; afterwards the shows go on where
  // they stood, with no burst of what they missed.
  void Pause(Micros now);
  void Resume(Micros now);
  bool Paused() const { return paused_; }
  // The window disappears: the shows release what they keep for repainting.
  void Hide();
  // Ends every show; Wake does nothing more.
  void Stop();
  bool Stopped() const { return driver_->Stopped(); }
  // What made the first failing show stop; empty otherwise.
  std::string FailureText() const { return driver_->GetStage().FailureText(); }
  // The time the last Wake returned.
  Micros NextWake() const { return driver_->NextWake(); }

  const ScreenLayout& Layout() const { return driver_->GetStage().Layout(); }
  const Stage& GetStage() const { return driver_->GetStage(); }
  // The front end's window and what of it no show covers.
  const Rect& Surface() const { return surface_; }
  const std::vector<Rect>& Uncovered() const { return uncovered_; }
  // The rate the frames follow (kEveryWake: every wake-up presents).
  RefreshRate Rate() const { return rate_; }

  // The count since the shows last started.
  const ShowCounts& Counts() const { return counts_; }
  // The first show's own time at `now`: the time since the start while
  // every step runs when due; behind it after a dropped backlog or while a
  // due step waits.
  Micros ShowTime(Micros now) const;
  // Counts no step past `steps` steps or `trains` trains (-1: no limit),
  // for a front end that runs a given number of them (the player, the
  // page's still picture).
  void SetCountLimit(long steps, long trains);
  bool CountComplete() const;

 private:
  class Counter;
  ScreenLayout LayoutFor(const ShowScreen& screen) const;
  void Build(const ScreenLayout& layout, const ShowScreen& screen, std::vector<ShowChance> chances);
  void TakeScreen(const ShowScreen& screen, const ScreenLayout& layout);

  SaverSettings settings_;
  SessionSeed seed_;
  ShowKind kind_;
  FrameObserver* observer_ = nullptr;
  std::unique_ptr<Counter> counter_;
  std::unique_ptr<FrameDriver> driver_;
  Rect surface_;
  std::vector<Rect> uncovered_;
  RefreshRate rate_;
  std::optional<Micros> vblank_;
  bool paused_ = false;
  ShowCounts counts_;
  long stepLimit_ = -1, trainLimit_ = -1;
  Micros startedAt_ = 0;
  Micros firstShowTime_ = 0;  // the first show's steps' intervals, from the start
};

}  // namespace kv
