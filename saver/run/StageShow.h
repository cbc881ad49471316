// What the stage runs on each of its pictures: the saver's show
// (ShowSequence) or the preview's small show (PreviewShow). The stage paces
// each by the clock and the frame driver presents what it drew; the show
// itself only draws on its canvas and says how long to its next step.
//
// Threading: none of the calls may overlap.
#pragma once

#include <cstdint>
#include <string>

#include "saver/base/Bitmap.h"
#include "saver/trains/ShowChance.h"

namespace kv {

class TTrain;

struct CornerPlaces {
  Rect logo, plate;
};

// The phases of the saver's show, in the order one cycle runs through them.
// The preview's show is always running a train.
enum class ShowMode : uint8_t {
  DarknessBeforeLogo,  // dark pause, the logo comes next
  LogoIn,              // the logo grows
  LogoHold,            // the logo stays
  LogoOut,             // the logo shrinks
  Darkness,            // dark pause, the tracks come next
  TracksIn,            // tracks are laid or faded in
  TrainRun,            // the train drives across
  TracksOut,           // the tracks are removed
  Stopped,             // the show has ended; no more ticks
};

const char* ShowModeName(ShowMode mode);

class StageShow {
 public:
  virtual ~StageShow() = default;

  // The show is about to appear; returns the first interval (>= 1 ms).
  virtual uint32_t Start() = 0;
  // One step; returns the interval to the next (>= 1 ms), or 0 once the
  // show has stopped (Stop was called, or the step failed).
  virtual uint32_t Tick() = 0;
  // Ends the show; Tick does nothing more and answers 0.
  virtual void Stop() = 0;
  // The window disappears: whatever the show holds for repainting goes.
  virtual void Hide() {}
  // Does the costly part of the next train ahead of its turn, in the dark
  // pause before the tracks (ShowSequence::PrepareNextTrain).
  virtual void PrepareNextTrain() {}
  // Where the show's generator starts again before it places a logo
  // (ShowSequence::SetLogoReseed).
  virtual void SetLogoReseed(uint32_t (*)()) {}

  virtual ShowMode Mode() const = 0;
  // The interval the last Start or Tick answered.
  virtual uint32_t Interval() const = 0;
  // The train running now (nullptr when none, and in the preview).
  virtual const TTrain* Train() const { return nullptr; }
  // Where the corner logo and the description plate stand on the show's
  // canvas (empty where there is none): what an overlay keeps clear of.
  virtual CornerPlaces Corners() const { return {}; }
  // What made the show stop, when a step failed; empty otherwise.
  virtual const std::string& FailureText() const = 0;
  // The chance a show that takes this one's place goes on with (the screen
  // was laid out anew).
  virtual ShowChance ChanceToHandOn() const = 0;
};

}  // namespace kv
