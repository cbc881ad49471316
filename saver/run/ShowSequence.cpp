#include "saver/run/ShowSequence.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

#include "saver/graphics/FadeLogo.h"
#include "saver/graphics/Pictures.h"
#include "saver/graphics/Tracks.h"
#include "saver/graphics/Train.h"
#include "saver/run/CategoryChoice.h"
#include "saver/run/Random.h"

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

// A w x h picture 10 pixels from both edges of its corner of a W x H window.
Rect PlaceInCorner(Corner corner, int w, int h, int W, int H) {
  switch (corner) {
    case Corner::TopLeft: return Rect{kCornerMargin, kCornerMargin, kCornerMargin + w, kCornerMargin + h};
    case Corner::TopRight: return Rect{W - w - kCornerMargin, kCornerMargin, W - kCornerMargin, h + kCornerMargin};
    case Corner::BottomLeft: return Rect{kCornerMargin, H - h - kCornerMargin, w + kCornerMargin, H - kCornerMargin};
    case Corner::BottomRight:
      return Rect{W - w - kCornerMargin, H - h - kCornerMargin, W - kCornerMargin, H - kCornerMargin};
  }
  return Rect{};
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

const char* ShowModeName(ShowMode mode) {
  switch (mode) {
    case ShowMode::DarknessBeforeLogo: return "DarknessBeforeLogo";
    case ShowMode::LogoIn: return "LogoIn";
    case ShowMode::LogoHold: return "LogoHold";
    case ShowMode::LogoOut: return "LogoOut";
    case ShowMode::Darkness: return "Darkness";
    case ShowMode::TracksIn: return "TracksIn";
    case ShowMode::TrainRun: return "TrainRun";
    case ShowMode::TracksOut: return "TracksOut";
    case ShowMode::Stopped: return "Stopped";
  }
  return "?";
}

ShowSequence::ShowSequence(Canvas& canvas, const SaverSettings& settings) : canvas_(canvas), settings_(settings) {
  orderPosition_ = 0;
  logoCount_ = 0;
  ChooseNextCategory();
}

ShowSequence::~ShowSequence() = default;

void ShowSequence::ChooseNextCategory() { category_ = kv::ChooseNextCategory(settings_, orderPosition_); }

void ShowSequence::DropActions() {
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
    logo_ = std::make_unique<TFadeLogo>(canvas_, static_cast<uint8_t>(picture));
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

void ShowSequence::TracksInStep() {
  if (!actionCreated_) {
    const int32_t height = canvas_.ClipRect().bottom;
    trackY_ = kLowestTrackRow + static_cast<int32_t>(Random(static_cast<uint32_t>(std::max(0, height - kLowestTrackRow))));
    direction_ = RandomReal() <= 0.5;
    const auto row = static_cast<uint16_t>(trackY_);
    tracks_ = std::make_unique<TTracks>(canvas_, settings_.TrackMethod, kRailLevel, direction_, row);
    if (settings_.ShowCatenary && category_ == 1)
      wireTracks_ = std::make_unique<TTracks>(canvas_, settings_.TrackMethod, kWireLevel, direction_,
                                              static_cast<uint16_t>(trackY_ - kWireAbove));
    actionCreated_ = true;
  }
  if (!tracks_) throw std::logic_error("track laying without tracks");
  tracks_->Step();
  if (wireTracks_) wireTracks_->Step();
  if (tracks_->CheckFinished()) SetNextMode();
}

void ShowSequence::StartTrainRun() {
  train_ = std::make_unique<TTrain>(canvas_, category_, direction_, static_cast<uint16_t>(trackY_),
                                    settings_.TrainType != 0);
  const Rect clip = canvas_.ClipRect();
  const int W = clip.right, H = clip.bottom;
  cornerLogo_ = std::make_unique<Bitmap>();
  plate_.reset();
  cornerLogoNumber_ = 0;
  plateNumber_ = 0;
  if (settings_.ShowTrain) {
    LoadPicture(*cornerLogo_, kCornerLogoWithPlate);
    cornerLogoNumber_ = kCornerLogoWithPlate;
    plate_ = std::make_unique<Bitmap>();
    // A description that is no number, or a plate the set lacks, only
    // leaves the plate out.
    const int plateNumber = PlatePictureNumber(train_->GetDescription(), W);
    if (plateNumber != 0) {
      try {
        LoadPicture(*plate_, plateNumber);
        plateNumber_ = plateNumber;
      } catch (const std::exception&) {
        plate_ = std::make_unique<Bitmap>();
      }
    }
  } else {
    LoadPicture(*cornerLogo_, kCornerLogoAlone);
    cornerLogoNumber_ = kCornerLogoAlone;
  }

  // The pictures go to the half of the screen away from the track, the logo
  // and the plate to opposite sides.
  const bool trackLow = trackY_ > H / 2.0 + 61;
  const bool logoLeft = RandomReal() < 0.5;
  const Corner logoCorner = trackLow ? (logoLeft ? Corner::TopLeft : Corner::TopRight)
                                     : (logoLeft ? Corner::BottomLeft : Corner::BottomRight);
  const Corner plateCorner = trackLow ? (logoLeft ? Corner::TopRight : Corner::TopLeft)
                                      : (logoLeft ? Corner::BottomRight : Corner::BottomLeft);
  cornerLogoRect_ = PlaceInCorner(logoCorner, cornerLogo_->Width(), cornerLogo_->Height(), W, H);
  if (plate_) {
    plateRect_ = PlaceInCorner(plateCorner, plate_->Width(), plate_->Height(), W, H);
    canvas_.CopyBitmap(plateRect_.left, plateRect_.top, *plate_);
  } else {
    plateRect_ = Rect{};
  }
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
  tracks_->Step();
  if (wireTracks_) wireTracks_->Step();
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
