#include "saver/run/ShowSession.h"

#include <algorithm>

#include "saver/run/PreviewShow.h"

namespace kv {

// The session's own observer of the driver: counts, then tells the front
// end's observer.
class ShowSession::Counter : public FrameObserver {
 public:
  explicit Counter(ShowSession& session) : session_(session) {}

  void StepRan(size_t show, Micros due, ShowMode before) override {
    ShowSession& s = session_;
    if (!s.CountComplete()) {
      const ShowMode mode = s.GetStage().Show(show).Mode();
      ++s.counts_.steps;
      s.counts_.lastStepDue = due - s.startedAt_;
      if (before == ShowMode::TracksOut && (mode == ShowMode::Darkness || mode == ShowMode::DarknessBeforeLogo))
        ++s.counts_.trainsDone;
      if (show == 0) {
        s.firstShowTime_ += static_cast<Micros>(s.GetStage().Show(0).Interval()) * 1000;
        if (before == ShowMode::TrainRun) ++s.counts_.firstShowRunSteps;
      }
    }
    if (s.observer_) s.observer_->StepRan(show, due, before);
  }
  void PreparationBegins(size_t show) override {
    if (session_.observer_) session_.observer_->PreparationBegins(show);
  }
  void PreparationEnds(size_t show) override {
    if (session_.observer_) session_.observer_->PreparationEnds(show);
  }

 private:
  ShowSession& session_;
};

ShowSession::ShowSession(const SaverSettings& settings, SessionSeed seed, const ShowScreen& screen, ShowKind kind)
    : settings_(settings), seed_(seed), kind_(kind), counter_(std::make_unique<Counter>(*this)) {
  const ScreenLayout layout = LayoutFor(screen);
  Build(layout, screen, SessionChances(seed_.value, layout.shows.size()));
}

ShowSession::~ShowSession() = default;

ScreenLayout ShowSession::LayoutFor(const ShowScreen& screen) const {
  if (kind_ == ShowKind::Preview) {
    const Rect area = screen.monitors.empty() ? screen.surface : screen.monitors.front().area;
    return PreviewLayout(area.Width(), area.Height());
  }
  return LayoutScreens(screen.monitors, settings_.Monitors, settings_.PixelSize);
}

void ShowSession::Build(const ScreenLayout& layout, const ShowScreen& screen, std::vector<ShowChance> chances) {
  // Made whole before it replaces the old one: a failure leaves the
  // session as it was.
  auto driver = std::make_unique<FrameDriver>(layout, settings_, std::move(chances), screen.rate, kind_);
  driver->SetObserver(counter_.get());
  if (seed_.fromClock) driver->GetStage().SetLogoReseed(TimeOfDaySeed);
  driver_ = std::move(driver);
  rate_ = screen.rate;
  vblank_.reset();
  TakeScreen(screen, layout);
}

void ShowSession::TakeScreen(const ShowScreen& screen, const ScreenLayout& layout) {
  surface_ = screen.surface.Empty() ? layout.virtualScreen : screen.surface;
  uncovered_ = UncoveredParts(surface_, layout);
  driver_->SetUncovered(uncovered_);
  if (!(screen.rate == rate_)) {
    driver_->SetRefreshRate(screen.rate);  // also lets go of the old display's blank
    rate_ = screen.rate;
    vblank_.reset();
  }
  if (screen.vblank && screen.vblank != vblank_) driver_->LockToVerticalBlank(*screen.vblank);
  vblank_ = screen.vblank;
}

void ShowSession::Start(Micros now, DesktopSource* desktop) {
  if (desktop && !settings_.ClearScreen)
    desktop->ReadDesktop([this](const DesktopPixels& pixels) { driver_->SeedFromDesktop(pixels); });
  counts_ = ShowCounts{};
  startedAt_ = now;
  driver_->Start(now);
  const Stage& stage = driver_->GetStage();
  firstShowTime_ = stage.ShowCount() > 0 ? stage.Pacer(0).NextDue() - now : 0;
  if (paused_) driver_->Pause(now);
}

bool ShowSession::KeepsShows(const ShowScreen& screen) const { return LayoutFor(screen).shows == Layout().shows; }

bool ShowSession::Reshape(const ShowScreen& screen, Micros now, DesktopSource* desktop) {
  const ScreenLayout layout = LayoutFor(screen);
  if (layout.shows == Layout().shows) {
    const Rect surface = screen.surface.Empty() ? layout.virtualScreen : screen.surface;
    const bool surfaceChanged = !(surface == surface_);
    driver_->GetStage().TakeLayout(layout);
    TakeScreen(screen, layout);
    if (surfaceChanged) driver_->RepaintAll();
    return false;
  }
  Build(layout, screen, SessionChances(seed_.value, layout.shows.size(), driver_->GetStage().ChancesToHandOn()));
  Start(now, desktop);
  return true;
}

Micros ShowSession::Wake(Micros now, FramePresenter& presenter) { return driver_->Wake(now, presenter); }

void ShowSession::Repaint(FramePresenter& presenter) { driver_->PresentAll(presenter); }

void ShowSession::Pause(Micros now) {
  paused_ = true;
  driver_->Pause(now);
}

void ShowSession::Resume(Micros now) {
  paused_ = false;
  driver_->Resume(now);
}

void ShowSession::Hide() { driver_->GetStage().Hide(); }

void ShowSession::Stop() { driver_->GetStage().Stop(); }

Micros ShowSession::ShowTime(Micros now) const {
  const Stage& stage = driver_->GetStage();
  if (stage.ShowCount() == 0) return 0;
  return firstShowTime_ - std::max<Micros>(0, stage.Pacer(0).NextDue() - now);
}

void ShowSession::SetCountLimit(long steps, long trains) {
  stepLimit_ = steps;
  trainLimit_ = trains;
}

bool ShowSession::CountComplete() const {
  return (stepLimit_ >= 0 && counts_.steps >= stepLimit_) || (trainLimit_ >= 0 && counts_.trainsDone >= trainLimit_);
}

}  // namespace kv
