#include "saver/run/ShowSequence.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "saver/graphics/FadeLogo.h"
#include "saver/graphics/Pictures.h"
#include "saver/graphics/Tracks.h"
#include "saver/graphics/Train.h"
#include "saver/run/CategoryChoice.h"
#include "saver/trains/CreateTrain.h"

namespace kv {
namespace {

constexpr int kRailLevel = 255;
constexpr int kWireLevel = 96;
constexpr int kWireAbove = 123;       // rows between the track and the overhead wire
constexpr int kLowestTrackRow = 124;  // the train picture must fit above the track
constexpr int kCornerLogoWithPlate = 9102;
constexpr int kCornerLogoAlone = 9101;
constexpr int kPlateBase = 9000;
constexpr int kWidePlateOffset = 20;  // larger plates for screens wider than 800
constexpr int kEveryFifthLogo = 10;
constexpr int kCornerMargin = 10;

// The description text as a whole number; false when it is none.
bool ParseNumber(const std::string& text, int& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  const auto [ptr, ec] = std::from_chars(begin, end, value);
  return ec == std::errc() && ptr == end && begin != end;
}

enum class Corner { TopLeft, TopRight, BottomLeft, BottomRight };

// A w x h picture 10 pixels from both edges of its corner of area `a` (the
// whole window on a single screen).
Rect PlaceInCorner(Corner corner, int w, int h, const Rect& a) {
  const int L = a.left + kCornerMargin, T = a.top + kCornerMargin;
  const int R = a.right - kCornerMargin, B = a.bottom - kCornerMargin;
  switch (corner) {
    case Corner::TopLeft: return Rect{L, T, L + w, T + h};
    case Corner::TopRight: return Rect{R - w, T, R, T + h};
    case Corner::BottomLeft: return Rect{L, B - h, L + w, B};
    case Corner::BottomRight: return Rect{R - w, B - h, R, B};
  }
  return Rect{};
}

// The geometry's rectangle, or the whole canvas where it gives none.
Rect OrWholeCanvas(const Rect& r, const Canvas& canvas) {
  return r.Width() <= 0 || r.Height() <= 0 ? canvas.ClipRect() : r;
}

}  // namespace

uint32_t ClampShowInterval(int64_t ms) { return static_cast<uint32_t>(std::clamp<int64_t>(ms, 1, kMaxShowIntervalMs)); }

uint32_t PauseInterval(int32_t seconds) { return ClampShowInterval(static_cast<int64_t>(seconds) * 1000 + 1); }
uint32_t LogoStepInterval(int32_t speed) { return ClampShowInterval(51 - 10 * static_cast<int64_t>(speed)); }
uint32_t MoveStepInterval(int32_t speed) { return ClampShowInterval(7 - static_cast<int64_t>(speed)); }

int PlatePictureNumber(const std::string& description, int windowWidth) {
  int number = 0;
  if (!ParseNumber(description, number)) return 0;
  const int64_t sum = static_cast<int64_t>(number) + (windowWidth > 800 ? kWidePlateOffset : 0);
  if (sum < 0 || sum > 255) return 0;
  return kPlateBase + static_cast<int>(sum);
}

// What a train run holds from its first tick on.
struct ShowSequence::TrainRunParts {
  std::unique_ptr<TTrain> train;
  std::unique_ptr<Bitmap> cornerLogo;
  std::unique_ptr<Bitmap> plate;
  int cornerLogoNumber = 0;
  int plateNumber = 0;
  Rect cornerLogoRect;
  Rect plateRect;
};

// The next train run once its track is chosen.
struct ShowSequence::NextRun {
  int32_t trackY = 0;
  bool direction = false;
  RandomGenerator layingRandom;  // what the laying of its tracks draws
  uint8_t orderBefore = 0;       // the fixed order's place before its train
  TrainRunParts parts;           // made ahead, or empty until the run starts
};

ShowSequence::ShowSequence(Canvas& canvas, const SaverSettings& settings, const ShowChance& chance,
                           const ShowGeometry& geometry)
    : canvas_(canvas), settings_(settings), geometry_(geometry), chance_(chance) {
  logoCount_ = 0;
  ChooseNextCategory();
}

ShowSequence::~ShowSequence() = default;

void ShowSequence::ChooseNextCategory() {
  positionBefore_ = chance_.orderPosition;
  category_ = kv::ChooseNextCategory(settings_, chance_.orderPosition, chance_.random);
}

ShowChance ShowSequence::ChanceToHandOn() const {
  ShowChance chance = chance_;
  // Until its run begins, the chosen category's train is still to come.
  const bool runBegun = (mode_ == ShowMode::TrainRun && actionCreated_) || mode_ == ShowMode::TracksOut;
  if (!runBegun) chance.orderPosition = positionBefore_;
  if (next_) chance.categoryTrainCounter = next_->orderBefore;
  return chance;
}

bool ShowSequence::TrainPrepared() const { return next_ && next_->parts.train; }

void ShowSequence::DropActions() {
  // A train made ahead that will not run gives its place in the order back.
  if (next_) chance_.categoryTrainCounter = next_->orderBefore;
  next_.reset();
  tracks_.reset();
  wireTracks_.reset();
  logo_.reset();
  train_.reset();
  cornerLogo_.reset();
  plate_.reset();
}

uint32_t ShowSequence::Start() {
  // A show that is shown again begins afresh; what an earlier run still
  // held is dropped without drawing.
  DropActions();
  actionCreated_ = false;
  mode_ = settings_.ShowLogo ? ShowMode::DarknessBeforeLogo : ShowMode::Darkness;
  eraseBackground_ = settings_.ClearScreen;
  interval_ = PauseInterval(settings_.PauseDarkness);
  return interval_;
}

void ShowSequence::SetNextMode() {
  actionCreated_ = false;
  switch (mode_) {
    case ShowMode::DarknessBeforeLogo:
      mode_ = ShowMode::LogoIn;
      interval_ = LogoStepInterval(settings_.SpeedFadeLogo);
      break;
    case ShowMode::LogoIn:
      mode_ = ShowMode::LogoHold;
      interval_ = PauseInterval(settings_.PauseShowLogo);
      break;
    case ShowMode::LogoHold:
      mode_ = ShowMode::LogoOut;
      interval_ = LogoStepInterval(settings_.SpeedFadeLogo);
      break;
    case ShowMode::LogoOut:
      mode_ = ShowMode::Darkness;
      interval_ = PauseInterval(settings_.PauseDarkness);
      break;
    case ShowMode::Darkness:
      mode_ = ShowMode::TracksIn;
      interval_ = MoveStepInterval(settings_.SpeedTrainMove);
      break;
    case ShowMode::TracksIn:
      mode_ = ShowMode::TrainRun;
      interval_ = MoveStepInterval(settings_.SpeedTrainMove);
      break;
    case ShowMode::TrainRun:
      mode_ = ShowMode::TracksOut;
      interval_ = MoveStepInterval(settings_.SpeedTrainMove);
      break;
    case ShowMode::TracksOut:
      ChooseNextCategory();
      mode_ = settings_.ShowLogo ? ShowMode::DarknessBeforeLogo : ShowMode::Darkness;
      interval_ = PauseInterval(settings_.PauseDarkness);
      break;
    case ShowMode::Stopped:
      break;
  }
}

uint32_t ShowSequence::Tick() {
  if (mode_ == ShowMode::Stopped) return 0;
  try {
    DoTick();
  } catch (const std::exception& e) {
    // Any failure ends the show quietly; the window closes.
    Fail(e.what());
  } catch (...) {
    Fail("unknown failure");
  }
  return mode_ == ShowMode::Stopped ? 0 : interval_;
}

void ShowSequence::DoTick() {
  switch (mode_) {
    case ShowMode::DarknessBeforeLogo:
    case ShowMode::LogoHold:
    case ShowMode::Darkness:
      SetNextMode();
      break;
    case ShowMode::LogoIn: LogoInStep(); break;
    case ShowMode::LogoOut: LogoOutStep(); break;
    case ShowMode::TracksIn: TracksInStep(); break;
    case ShowMode::TrainRun: TrainRunStep(); break;
    case ShowMode::TracksOut: TracksOutStep(); break;
    case ShowMode::Stopped: break;
  }
}

void ShowSequence::LogoInStep() {
  if (!actionCreated_) {
    ++logoCount_;
    int picture = category_;
    if (logoCount_ > 4) {
      logoCount_ = 0;
      picture = kEveryFifthLogo;
    }
    logoNumber_ = picture;
    if (logoReseed_) chance_.Reseed(logoReseed_());
    logo_ = std::make_unique<TFadeLogo>(canvas_, chance_.random, static_cast<uint8_t>(picture));
    actionCreated_ = true;
  }
  logo_->Step();
  if (logo_->CheckFinished()) SetNextMode();
}

void ShowSequence::LogoOutStep() {
  if (!logo_) throw std::logic_error("logo phase without a logo");
  logo_->Step();
  if (logo_->CheckFinished()) {
    logo_->Release();
    logo_.reset();
    SetNextMode();
  }
}

std::unique_ptr<ShowSequence::NextRun> ShowSequence::PlanNextRun() {
  auto run = std::make_unique<NextRun>();
  run->orderBefore = chance_.categoryTrainCounter;
  RandomGenerator& random = chance_.random;
  const Rect band = OrWholeCanvas(geometry_.trackBand, canvas_);
  run->trackY = band.top + kLowestTrackRow +
                static_cast<int32_t>(random.Random(static_cast<uint32_t>(std::max(0, band.Height() - kLowestTrackRow))));
  run->direction = random.RandomReal() <= 0.5;
  // The laying's draws come next; the train's follow them.
  run->layingRandom = random;
  uint32_t layingDraws = TTracks::RandomDrawsToLay(settings_.TrackMethod, canvas_.ClipRect());
  if (HasWire()) layingDraws *= 2;
  random.Discard(layingDraws);
  return run;
}

bool ShowSequence::HasWire() const { return settings_.ShowCatenary && category_ == 1; }

void ShowSequence::TracksInStep() {
  if (!actionCreated_) {
    if (!next_) next_ = PlanNextRun();
    trackY_ = next_->trackY;
    direction_ = next_->direction;
    layingRandom_ = next_->layingRandom;
    const auto row = static_cast<uint16_t>(trackY_);
    tracks_ = std::make_unique<TTracks>(canvas_, settings_.TrackMethod, kRailLevel, direction_, row);
    if (HasWire())
      wireTracks_ = std::make_unique<TTracks>(canvas_, settings_.TrackMethod, kWireLevel, direction_,
                                              static_cast<uint16_t>(trackY_ - kWireAbove));
    actionCreated_ = true;
  }
  if (!tracks_) throw std::logic_error("track laying without tracks");
  tracks_->Step(layingRandom_);
  if (wireTracks_) wireTracks_->Step(layingRandom_);
  if (tracks_->CheckFinished()) SetNextMode();
}

ShowSequence::TrainRunParts ShowSequence::ComposeTrainRun(int32_t trackY, bool direction) {
  TrainRunParts run;
  run.train = std::make_unique<TTrain>(canvas_, chance_, category_, direction, static_cast<uint16_t>(trackY),
                                       settings_.TrainType != 0);
  const Rect leftArea = OrWholeCanvas(geometry_.leftCorners, canvas_);
  const Rect rightArea = OrWholeCanvas(geometry_.rightCorners, canvas_);
  const Rect band = OrWholeCanvas(geometry_.trackBand, canvas_);
  run.cornerLogo = std::make_unique<Bitmap>();
  if (settings_.ShowTrain) {
    LoadPicture(*run.cornerLogo, kCornerLogoWithPlate);
    run.cornerLogoNumber = kCornerLogoWithPlate;
    run.plate = std::make_unique<Bitmap>();
    // A description that is no number, or a plate the set lacks, only
    // leaves the plate out. The plate must fit whichever side it goes to.
    const int plateNumber =
        PlatePictureNumber(run.train->GetDescription(), std::min(leftArea.Width(), rightArea.Width()));
    if (plateNumber != 0) {
      try {
        LoadPicture(*run.plate, plateNumber);
        run.plateNumber = plateNumber;
      } catch (const std::exception&) {
        run.plate = std::make_unique<Bitmap>();
      }
    }
  } else {
    LoadPicture(*run.cornerLogo, kCornerLogoAlone);
    run.cornerLogoNumber = kCornerLogoAlone;
  }

  // The pictures go to the half of the screen away from the track, the logo
  // and the plate to opposite sides.
  const bool trackLow = trackY > (band.top + band.bottom) / 2.0 + 61;
  const bool logoLeft = chance_.random.RandomReal() < 0.5;
  const Corner logoCorner = trackLow ? (logoLeft ? Corner::TopLeft : Corner::TopRight)
                                     : (logoLeft ? Corner::BottomLeft : Corner::BottomRight);
  const Corner plateCorner = trackLow ? (logoLeft ? Corner::TopRight : Corner::TopLeft)
                                      : (logoLeft ? Corner::BottomRight : Corner::BottomLeft);
  const auto areaOf = [&](Corner c) { return c == Corner::TopLeft || c == Corner::BottomLeft ? leftArea : rightArea; };
  run.cornerLogoRect =
      PlaceInCorner(logoCorner, run.cornerLogo->Width(), run.cornerLogo->Height(), areaOf(logoCorner));
  if (run.plate) run.plateRect = PlaceInCorner(plateCorner, run.plate->Width(), run.plate->Height(), areaOf(plateCorner));
  return run;
}

void ShowSequence::PrepareNextTrain() {
  if (mode_ != ShowMode::Darkness || next_) return;
  next_ = PlanNextRun();
  try {
    next_->parts = ComposeTrainRun(next_->trackY, next_->direction);
  } catch (...) {
    // The run's start tries again and fails there, as it would have.
  }
}

const TTrain* ShowSequence::PreparedTrainRun() const { return next_ ? next_->parts.train.get() : nullptr; }

void ShowSequence::StartTrainRun() {
  TrainRunParts run;
  if (next_) run = std::move(next_->parts);
  next_.reset();
  if (!run.train) run = ComposeTrainRun(trackY_, direction_);
  train_ = std::move(run.train);
  cornerLogo_ = std::move(run.cornerLogo);
  plate_ = std::move(run.plate);
  cornerLogoNumber_ = run.cornerLogoNumber;
  plateNumber_ = run.plateNumber;
  cornerLogoRect_ = run.cornerLogoRect;
  plateRect_ = plate_ ? run.plateRect : Rect{};
  if (plate_) canvas_.CopyBitmap(plateRect_.left, plateRect_.top, *plate_);
  if (!settings_.ShowCompany) canvas_.CopyBitmap(cornerLogoRect_.left, cornerLogoRect_.top, *cornerLogo_);
}

void ShowSequence::TrainRunStep() {
  if (!actionCreated_) {
    StartTrainRun();
    actionCreated_ = true;
  }
  train_->Step();
  if (train_->CheckFinished()) {
    train_->Release();
    train_.reset();
    SetNextMode();
    canvas_.SetPenColor(kBlack);
    canvas_.SetBrushColor(kBlack);
    // Blacked even when ShowCompany kept the logo from being drawn.
    canvas_.FillRect(cornerLogoRect_);
    cornerLogo_.reset();
    if (plate_) {
      canvas_.FillRect(plateRect_);
      plate_.reset();
    }
  }
}

void ShowSequence::TracksOutStep() {
  if (!tracks_) throw std::logic_error("track removal without tracks");
  tracks_->Step(chance_.random);
  if (wireTracks_) wireTracks_->Step(chance_.random);
  if (tracks_->CheckFinished()) {
    tracks_->Release();
    tracks_.reset();
    if (wireTracks_) {
      wireTracks_->Release();
      wireTracks_.reset();
    }
    SetNextMode();
  }
}

void ShowSequence::Paint() {
  if (mode_ == ShowMode::Stopped) return;
  try {
    if (tracks_) tracks_->Paint();
    if (logo_) logo_->Paint();
    if (train_) train_->Paint();
  } catch (const std::exception& e) {
    Fail(e.what());
  } catch (...) {
    Fail("unknown failure");
  }
}

void ShowSequence::Hide() {
  if (tracks_) {
    tracks_->Release();
    tracks_.reset();
  }
}

void ShowSequence::Stop() { mode_ = ShowMode::Stopped; }

void ShowSequence::Fail(const char* what) {
  failureText_ = std::string(ShowModeName(mode_)) + ": " + what;
  mode_ = ShowMode::Stopped;
}

}  // namespace kv
