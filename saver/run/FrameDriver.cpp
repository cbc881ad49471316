#include "saver/run/FrameDriver.h"

#include <algorithm>

#include "saver/graphics/EnlargePixels.h"

namespace kv {

FrameDriver::FrameDriver(const ScreenLayout& layout, const SaverSettings& settings, std::vector<ShowChance> chances,
                         RefreshRate rate, ShowKind kind)
    : stage_(layout, settings, std::move(chances), kind), prepareTried_(stage_.ShowCount(), false) {
  SetRefreshRate(rate);
}

FrameDriver::FrameDriver(const ScreenLayout& layout, const SaverSettings& settings, uint32_t seed, RefreshRate rate)
    : FrameDriver(layout, settings, SessionChances(seed, layout.shows.size()), rate) {}

void FrameDriver::SetRefreshRate(RefreshRate rate) {
  everyWake_ = rate.numerator == 0;
  locked_ = false;
  grid_ = FrameGrid(rate, grid_.Origin());
}

void FrameDriver::LockToVerticalBlank(Micros vblank) {
  locked_ = true;
  grid_.SetOrigin(vblank);
  // The frame already waited for moves to the first blank at or after it.
  nextFrame_ = grid_.NextAfter(nextFrame_ - 1);
}

void FrameDriver::SeedFromDesktop(const DesktopPixels& desktop) {
  if (!desktop.pixels) return;
  const Rect& area = desktop.area;
  for (size_t i = 0; i < stage_.ShowCount(); ++i) {
    const ShowPlacement& place = stage_.Layout().shows[i];
    Bitmap& picture = stage_.Picture(i);
    for (int y = 0; y < picture.Height(); ++y) {
      const int sy = place.destination.top + y * place.factor;
      if (sy < area.top || sy >= area.bottom) continue;
      const uint32_t* source = desktop.pixels + static_cast<size_t>(sy - area.top) * desktop.stride;
      uint32_t* row = picture.Row(y);
      for (int x = 0; x < picture.Width(); ++x) {
        const int sx = place.destination.left + x * place.factor;
        if (sx >= area.left && sx < area.right) row[x] = ColorOnly(source[sx - area.left]);
      }
    }
  }
}

void FrameDriver::Start(Micros now) {
  stage_.Start(now);
  blackPending_ = true;
  paused_ = false;
  std::fill(prepareTried_.begin(), prepareTried_.end(), false);
  // A dark pause of 0 seconds leaves no frame to make the first train in.
  for (size_t i = 0; i < stage_.ShowCount(); ++i)
    if (stage_.Show(i).Mode() == ShowMode::Darkness) PrepareAhead(i);
  if (!locked_) grid_.SetOrigin(now);
  nextFrame_ = now;
  nextWake_ = now;
}

Micros FrameDriver::Wake(Micros now, FramePresenter& presenter) {
  if (paused_ || Stopped()) return nextWake_ = kNever;
  if (now < nextWake_) return nextWake_;
  stage_.Advance(now, [this](size_t show, Micros due, ShowMode before) { AfterStep(show, due, before); });
  if (everyWake_ || now >= nextFrame_) {
    PresentChanged(now, presenter);
    if (Stopped()) return nextWake_ = kNever;
    // A dark pause has begun and lasts: its show's next train is made now
    // that the dark frame is on the screen.
    for (size_t i = 0; i < stage_.ShowCount(); ++i)
      if (stage_.Show(i).Mode() == ShowMode::Darkness) PrepareAhead(i);
  }
  if (Stopped()) return nextWake_ = kNever;
  return nextWake_ = WakeAfter(now);
}

Micros FrameDriver::WakeAfter(Micros now) const {
  const Micros nextStep = now + stage_.TimeUntilNextStep(now);
  // What a step draws before the next frame cannot be seen sooner.
  return everyWake_ ? nextStep : std::max(nextStep, nextFrame_);
}

void FrameDriver::PresentChanged(Micros now, FramePresenter& presenter) {
  bool presented = false;
  if (blackPending_) {
    for (const Rect& part : uncovered_) presenter.FillBlack(part);
    presented = !uncovered_.empty();
    blackPending_ = false;
  }
  for (const Stage::Frame& frame : stage_.TakeFrames()) {
    if (frame.changed.Empty()) continue;
    presenter.Present(frame);
    presented = true;
  }
  if (!presented) return;  // the grid waits: the next change goes out at once
  presenter.FrameDone();
  if (everyWake_) return;
  // A frame a whole period late or more (a stall, or nothing moved for a
  // while) starts a new grid here instead of catching up; a grid on the
  // display's blanks keeps its phase.
  if (!locked_ && now >= grid_.NextAfter(nextFrame_)) grid_.SetOrigin(now);
  nextFrame_ = grid_.NextAfter(now);
}

void FrameDriver::PresentAll(FramePresenter& presenter) {
  bool presented = !uncovered_.empty();
  for (const Rect& part : uncovered_) presenter.FillBlack(part);
  for (const Stage::Frame& frame : stage_.WholeFrames()) {
    if (frame.changed.Empty()) continue;
    presenter.Present(frame);
    presented = true;
  }
  if (presented) presenter.FrameDone();
}

void FrameDriver::RepaintAll() {
  stage_.RepaintAll();
  blackPending_ = true;
}

void FrameDriver::AfterStep(size_t show, Micros due, ShowMode before) {
  if (observer_) observer_->StepRan(show, due, before);
  const StageShow& sequence = stage_.Show(show);
  if (sequence.Mode() != ShowMode::Darkness) {
    prepareTried_[show] = false;
  } else if (!everyWake_ && static_cast<Micros>(sequence.Interval()) * 1000 < 2 * grid_.ShortestPeriod()) {
    // A pause too short to wait for the frame's end: the next train is
    // made now, while that show is dark.
    PrepareAhead(show);
  }
}

void FrameDriver::PrepareAhead(size_t show) {
  if (prepareTried_[show]) return;
  prepareTried_[show] = true;
  if (observer_) observer_->PreparationBegins(show);
  stage_.PrepareNextTrain(show);
  if (observer_) observer_->PreparationEnds(show);
}

void FrameDriver::Pause(Micros now) {
  if (paused_) return;
  paused_ = true;
  pausedAt_ = now;
  nextWake_ = kNever;
}

void FrameDriver::Resume(Micros now) {
  if (!paused_) return;
  paused_ = false;
  stage_.Delay(std::max<Micros>(0, now - pausedAt_));
  nextWake_ = now;
}

void BitmapScreen::FillBlack(const Rect& area) {
  const Rect part = Intersection(area, area_);
  for (int y = part.top; y < part.bottom; ++y) {
    uint32_t* row = screen_.Row(y - area_.top);
    std::fill(row + (part.left - area_.left), row + (part.right - area_.left), kBlack);
  }
}

BitmapScreen::BitmapScreen(const Rect& virtualScreen, Color fill)
    : area_(virtualScreen), screen_(virtualScreen.Width(), virtualScreen.Height(), fill) {}

void BitmapScreen::Present(const Stage::Frame& frame) {
  uint32_t* origin = screen_.MutablePixels() +
                     static_cast<size_t>(frame.destination.top - area_.top) * screen_.Width() +
                     (frame.destination.left - area_.left);
  EnlargePixels(*frame.picture, frame.changed, frame.factor, origin, static_cast<size_t>(screen_.Width()));
}

}  // namespace kv
