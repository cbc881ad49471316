// The shows of one screen layout, each drawing into a picture of its own and
// paced by the clock.
//
// Each show of the layout runs a ShowSequence (or, on a preview's stage, the
// PreviewShow) on a MemoryCanvas over its own picture, at its logical size,
// with a StepPacer. Every front end drives the stage through its
// ShowSession's FrameDriver, which wakes when a step falls due or a frame
// comes, lets Advance run every step that is due and then presents: for
// each show the part of the picture that changed since the last present
// goes to the show's destination, every pixel a factor x factor block.
//
// Threading: none; the front end calls everything from one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "saver/config/Settings.h"
#include "saver/base/Bitmap.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/ShowSequence.h"
#include "saver/run/StageShow.h"
#include "saver/run/StepPacer.h"

namespace kv {

// What a stage runs on each show of its layout.
enum class ShowKind {
  Saver,    // the saver's show (ShowSequence)
  Preview,  // the preview's small show (PreviewShow; its layout from PreviewLayout)
};

class Stage {
 public:
  // What one show has to put on the screen.
  struct Frame {
    const Bitmap* picture = nullptr;  // the show's logical screen
    Rect changed;                     // picture pixels drawn since the last present; empty: none
    Rect destination;                 // the show's rectangle on the virtual screen
    int factor = 1;
    // Where `changed` lands on the virtual screen.
    Rect ScreenRect() const;
  };

  // A show for every show of the layout, each with its own copy of the
  // settings, its picture black and its own chance: show i of a session
  // seeded with `seed` (ShowChance).
  Stage(const ScreenLayout& layout, const SaverSettings& settings, uint32_t seed);
  // The same with each show's chance given, one for each show of the layout
  // (a show without one gets the chance of show i of seed 1), running shows
  // of `kind`.
  Stage(const ScreenLayout& layout, const SaverSettings& settings, std::vector<ShowChance> chances,
        ShowKind kind = ShowKind::Saver);
  ~Stage();
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  // Told after each step: which show, the time the step was due (its show
  // time, whenever it actually ran) and the phase it ran in.
  using StepObserver = std::function<void(size_t show, Micros due, ShowMode before)>;

  // Starts every show at `now` (the first dark pause begins).
  void Start(Micros now);
  // Runs every step that is due by `now` in every show; returns how many
  // ran in all. A show that stops (it failed, or Stop was called) stops the
  // stage: the front end should close.
  int Advance(Micros now, const StepObserver& observer = nullptr);
  // Until the next step of any show falls due; 0 when one is due already
  // (and once the stage has stopped).
  Micros TimeUntilNextStep(Micros now) const;
  bool Stopped() const;
  // What made the first show stop, when it failed; empty otherwise.
  std::string FailureText() const;
  // Where every show's generator starts again before it places a logo
  // (ShowSequence::SetLogoReseed); each show reseeds its own.
  void SetLogoReseed(uint32_t (*seed)());
  // Every show's next step falls due `by` later: time that passed without
  // the show (a pause) is not made up.
  void Delay(Micros by);
  // Ends every show; Advance does nothing more.
  void Stop();
  // The window disappears: every show releases its tracks.
  void Hide();
  // Show i makes its next train ahead if it is in the dark pause before the
  // tracks (ShowSequence::PrepareNextTrain).
  void PrepareNextTrain(size_t i);

  // The screen lost what was on it: the next present copies every picture
  // whole. (The pictures keep everything drawn, so nothing is redrawn.)
  void RepaintAll();
  // For each show, what to copy now; collecting starts afresh. The list is
  // the stage's own, kept from frame to frame, good until the next call.
  const std::vector<Frame>& TakeFrames();
  // For each show, its whole picture; what changed is still collected (a
  // repaint may be clipped to part of the screen).
  std::vector<Frame> WholeFrames() const;

  // Every show's ShowSequence::ChanceToHandOn, for the stage of a new layout.
  std::vector<ShowChance> ChancesToHandOn() const;

  const ScreenLayout& Layout() const { return layout_; }
  // The same shows on a changed screen: the rest of the layout (the virtual
  // screen, the black parts, the notes) is taken from `layout`, whose shows
  // must be this one's (std::logic_error otherwise).
  void TakeLayout(const ScreenLayout& layout);
  size_t ShowCount() const { return shows_.size(); }
  const StageShow& Show(size_t i) const;
  // Show i as the saver's show, for what only that one has (std::logic_error
  // on a preview's stage).
  const ShowSequence& Sequence(size_t i) const;
  const StepPacer& Pacer(size_t i) const;
  // A front end that shows the desktop behind the show (ClearScreen off)
  // copies it into the pictures before Start.
  Bitmap& Picture(size_t i);
  const Bitmap& Picture(size_t i) const;

 private:
  struct Slot;
  ScreenLayout layout_;
  std::vector<std::unique_ptr<Slot>> shows_;
  std::vector<Frame> frames_;  // what TakeFrames gave last
};

}  // namespace kv
