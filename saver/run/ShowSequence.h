// The show the saver window runs: dark pause, optional logo, tracks laid,
// a train across the screen with its corner logo and description plate,
// tracks removed, and again from the start.
//
// ShowSequence is the window-independent part of the saver window: it owns
// the phase (Mode), the scene actions of the current phase, the corner
// pictures, the category state and its chance (its random generator and its
// place in the fixed order: no other show draws from them), and does one
// timer tick's work on a Canvas. Every front end runs it through its
// ShowSession, whose FrameDriver runs the ticks of the Stage that are due by
// the clock and presents once per display frame.
//
// Threading: none of the calls may overlap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "saver/base/Bitmap.h"
#include "saver/config/Settings.h"
#include "saver/graphics/Canvas.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/StageShow.h"
#include "saver/trains/ShowChance.h"

namespace kv {

class TTracks;
class TFadeLogo;

// The longest wait between two steps, in ms. The stored settings are outside
// input and can ask for anything from 0 to about 2^32 ms, but a timer service
// refuses delays above its own maximum (65535 ms under Wine, the smallest
// there is; Windows tells its own through timeGetDevCaps), and a refused
// timer would end the show. So no interval of the show is longer, however
// the window waits. Every value the dialog can set lies far below it.
constexpr uint32_t kMaxShowIntervalMs = 65535;

// A wait from whatever the settings hold, kept within 1 .. kMaxShowIntervalMs.
uint32_t ClampShowInterval(int64_t ms);
// The pauses (dark pause, logo shown): seconds x 1000 + 1 ms.
uint32_t PauseInterval(int32_t seconds);
// A logo fade step: 51 - 10 x speed ms.
uint32_t LogoStepInterval(int32_t speed);
// A track or train step: 7 - speed ms.
uint32_t MoveStepInterval(int32_t speed);

// The picture number of the description plate for a train's description
// text on a window `windowWidth` pixels wide: 9000 + n, or 9000 + n + 20 (the
// larger plates) above 800 pixels. 0 when the text is no whole number or the
// sum n (+ 20) lies outside 0..255: the train then runs without a plate.
int PlatePictureNumber(const std::string& description, int windowWidth);

class ShowSequence : public StageShow {
 public:
  // The window's creation: order position and logo count 0, the first
  // train's category chosen, every random choice drawn from `chance` (the
  // show's own from now on). The canvas must outlive the show; the settings
  // are copied. The geometry keeps the track and the corner pictures where
  // every monitor of the show shows them; by default the whole canvas is one
  // screen.
  ShowSequence(Canvas& canvas, const SaverSettings& settings, const ShowChance& chance,
               const ShowGeometry& geometry = {});
  // Frees whatever is still held, without drawing.
  ~ShowSequence() override;
  ShowSequence(const ShowSequence&) = delete;
  ShowSequence& operator=(const ShowSequence&) = delete;

  // The window is about to appear: the first phase is the dark pause (before
  // the logo when logos are on). Returns the first timer interval (>= 1 ms).
  uint32_t Start() override;
  // One timer tick's work. Returns the interval until the next tick
  // (>= 1 ms), or 0 when the show has stopped, either because Stop was
  // called or because the tick failed; the window then closes.
  uint32_t Tick() override;
  // Redraws what the actions can redraw: the track line and the logo. A
  // failure here stops the show as a failing tick does (Mode() is then
  // Stopped and the window should close).
  void Paint();
  // The window disappears: the track action is released.
  void Hide() override;
  // Ends the show; Tick does nothing more and answers 0.
  void Stop() override;

  // Where the show's generator starts again just before it places a logo
  // (ShowChance::Reseed): nowhere unless asked, so that one seed reproduces
  // a whole show in the player and the tests. A session seeded from the
  // clock reseeds from the time of day.
  void SetLogoReseed(uint32_t (*seed)()) override { logoReseed_ = seed; }

  // Does the costly part of the next train run ahead of its turn: in the
  // dark pause before the tracks (Mode Darkness) it chooses the track row and
  // direction and composes, renders and loads the train, its plate and its
  // corner logo, so that the run's first tick only draws. Nothing is drawn.
  // The draws are the show's own and come in the order of a show that does
  // not prepare: the laying's draws, which come between the track choice
  // and the train, are counted ahead and handed to the tracks as a generator
  // of their own. So the prepared run is always the one the show runs, and a
  // show runs pixel for pixel the same with or without preparing. Does
  // nothing in any other phase or when the run is prepared already; a
  // failure only leaves the composition to the run's start.
  void PrepareNextTrain() override;
  bool TrainPrepared() const;
  // The train the preparation made (nullptr when none is waiting).
  const TTrain* PreparedTrainRun() const;

  // The show's chance as it stands.
  const ShowChance& Chance() const { return chance_; }
  // The chance a show that takes this one's place goes on with (the screen
  // was laid out anew): this show's, with the place in the fixed order of a
  // category chosen and a train made ahead that will not run now given
  // back, so that the new show runs the train this one would have run next.
  ShowChance ChanceToHandOn() const override;

  // Whether the window should erase its background (the ClearScreen setting,
  // decided by Start).
  bool EraseBackground() const { return eraseBackground_; }

  // State, for the window and for tests.
  ShowMode Mode() const override { return mode_; }
  uint8_t Category() const { return category_; }
  uint8_t OrderPosition() const { return chance_.orderPosition; }
  uint8_t LogoCount() const { return logoCount_; }
  int32_t TrackY() const { return trackY_; }
  bool Direction() const { return direction_; }
  uint32_t Interval() const override { return interval_; }
  const SaverSettings& Settings() const { return settings_; }
  const ShowGeometry& Geometry() const { return geometry_; }
  const TTracks* Tracks() const { return tracks_.get(); }
  const TTracks* WireTracks() const { return wireTracks_.get(); }
  const TTrain* Train() const override { return train_.get(); }
  const TFadeLogo* Logo() const { return logo_.get(); }
  const Bitmap* CornerLogoBitmap() const { return cornerLogo_.get(); }
  const Bitmap* PlateBitmap() const { return plate_.get(); }
  const Rect& CornerLogoRect() const { return cornerLogoRect_; }
  const Rect& PlateRect() const { return plateRect_; }
  CornerPlaces Corners() const override { return {cornerLogoRect_, plateRect_}; }
  // The picture number of the corner logo and of the plate of the current
  // run (0 when none was loaded).
  int CornerLogoNumber() const { return cornerLogoNumber_; }
  int PlateNumber() const { return plateNumber_; }
  // The picture number the last logo phase asked for (0 before the first).
  int LogoNumber() const { return logoNumber_; }
  // What made the show stop, when a tick or a repaint failed; empty otherwise.
  const std::string& FailureText() const override { return failureText_; }

 private:
  void SetNextMode();
  void DoTick();
  void LogoInStep();
  void LogoOutStep();
  void TracksInStep();
  void TrainRunStep();
  void TracksOutStep();
  struct TrainRunParts;
  struct NextRun;
  void StartTrainRun();
  std::unique_ptr<NextRun> PlanNextRun();
  bool HasWire() const;
  TrainRunParts ComposeTrainRun(int32_t trackY, bool direction);
  void ChooseNextCategory();
  void DropActions();
  void Fail(const char* what);

  Canvas& canvas_;
  SaverSettings settings_;
  ShowGeometry geometry_;
  ShowMode mode_ = ShowMode::Darkness;
  bool actionCreated_ = false;
  bool eraseBackground_ = false;
  uint32_t interval_ = 100;
  uint32_t (*logoReseed_)() = nullptr;
  ShowChance chance_;
  // What the tracks' laying draws from: split off the show's generator at
  // the track choice, which then moves on past these draws.
  RandomGenerator layingRandom_;
  std::unique_ptr<TTracks> tracks_;
  std::unique_ptr<TTracks> wireTracks_;
  std::unique_ptr<TFadeLogo> logo_;
  std::unique_ptr<TTrain> train_;
  std::unique_ptr<Bitmap> cornerLogo_;
  std::unique_ptr<Bitmap> plate_;
  Rect cornerLogoRect_;
  Rect plateRect_;
  int cornerLogoNumber_ = 0;
  int plateNumber_ = 0;
  int logoNumber_ = 0;
  int32_t trackY_ = 0;
  bool direction_ = false;
  uint8_t category_ = 1;
  uint8_t positionBefore_ = 0;  // the fixed order's place before category_ was chosen
  uint8_t logoCount_ = 0;
  std::string failureText_;
  // The next train run from the choice of its track on (the dark pause's
  // preparation, or the first tick of the tracks) until its first tick.
  std::unique_ptr<NextRun> next_;
};

}  // namespace kv
