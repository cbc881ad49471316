#include "saver/run/Stage.h"

#include <algorithm>

#include <stdexcept>

#include "saver/graphics/MemoryCanvas.h"
#include "saver/run/PreviewShow.h"

namespace kv {

Rect Stage::Frame::ScreenRect() const {
  return Rect{destination.left + changed.left * factor, destination.top + changed.top * factor,
              destination.left + changed.right * factor, destination.top + changed.bottom * factor};
}

struct Stage::Slot {
  Slot(const ShowPlacement& placement, const SaverSettings& settings, const ShowChance& chance, ShowKind kind)
      : picture(placement.width, placement.height), canvas(picture) {
    if (kind == ShowKind::Preview)
      show = std::make_unique<PreviewShow>(canvas, chance);
    else
      show = std::make_unique<ShowSequence>(canvas, settings, chance, placement.geometry);
  }
  Bitmap picture;
  MemoryCanvas canvas;
  std::unique_ptr<StageShow> show;
  StepPacer pacer;
  bool whole = false;  // the next present copies the whole picture
};

Stage::Stage(const ScreenLayout& layout, const SaverSettings& settings, uint32_t seed)
    : Stage(layout, settings, SessionChances(seed, layout.shows.size())) {}

Stage::Stage(const ScreenLayout& layout, const SaverSettings& settings, std::vector<ShowChance> chances,
             ShowKind kind)
    : layout_(layout) {
  for (size_t i = 0; i < layout_.shows.size(); ++i) {
    const ShowChance chance = i < chances.size() ? chances[i] : ShowChance(1, i);
    shows_.push_back(std::make_unique<Slot>(layout_.shows[i], settings, chance, kind));
  }
  frames_.reserve(shows_.size());
}

Stage::~Stage() = default;

void Stage::Start(Micros now) {
  for (auto& s : shows_) {
    s->pacer.Start(now, s->show->Start());
    s->whole = true;
  }
}

int Stage::Advance(Micros now, const StepObserver& observer) {
  if (Stopped()) return 0;
  int steps = 0;
  for (size_t i = 0; i < shows_.size(); ++i) {
    Slot* s = shows_[i].get();
    steps += s->pacer.RunDue(now, [&] {
      // While a step runs, the pacer's next due time is its own.
      const Micros due = s->pacer.NextDue();
      const ShowMode before = s->show->Mode();
      const uint32_t interval = s->show->Tick();
      if (observer) observer(i, due, before);
      return interval;
    });
    if (s->pacer.Stopped()) {
      // One show's failure ends them all, as a failing tick closes the window.
      Stop();
      break;
    }
  }
  return steps;
}

Micros Stage::TimeUntilNextStep(Micros now) const {
  if (shows_.empty() || Stopped()) return 0;
  Micros next = shows_.front()->pacer.TimeUntilNext(now);
  for (const auto& s : shows_) next = std::min(next, s->pacer.TimeUntilNext(now));
  return next;
}

bool Stage::Stopped() const {
  return shows_.empty() ||
         std::any_of(shows_.begin(), shows_.end(), [](const auto& s) { return s->show->Mode() == ShowMode::Stopped; });
}

std::string Stage::FailureText() const {
  for (const auto& s : shows_)
    if (!s->show->FailureText().empty()) return s->show->FailureText();
  return {};
}

void Stage::SetLogoReseed(uint32_t (*seed)()) {
  for (auto& s : shows_) s->show->SetLogoReseed(seed);
}

void Stage::Stop() {
  for (auto& s : shows_) s->show->Stop();
}

void Stage::Hide() {
  for (auto& s : shows_) s->show->Hide();
}

void Stage::Delay(Micros by) {
  for (auto& s : shows_) s->pacer.Delay(by);
}

void Stage::PrepareNextTrain(size_t i) { shows_.at(i)->show->PrepareNextTrain(); }

void Stage::RepaintAll() {
  for (auto& s : shows_) s->whole = true;
}

const std::vector<Stage::Frame>& Stage::TakeFrames() {
  frames_.clear();  // keeps its memory: no allocation per frame
  for (size_t i = 0; i < shows_.size(); ++i) {
    Slot& s = *shows_[i];
    Frame f;
    f.picture = &s.picture;
    f.changed = s.canvas.TakeChangedRect();
    if (s.whole) f.changed = Rect{0, 0, s.picture.Width(), s.picture.Height()};
    s.whole = false;
    f.destination = layout_.shows[i].destination;
    f.factor = layout_.shows[i].factor;
    frames_.push_back(f);
  }
  return frames_;
}

std::vector<Stage::Frame> Stage::WholeFrames() const {
  std::vector<Frame> frames;
  frames.reserve(shows_.size());
  for (size_t i = 0; i < shows_.size(); ++i) {
    const Bitmap& picture = shows_[i]->picture;
    frames.push_back(Frame{&picture, Rect{0, 0, picture.Width(), picture.Height()}, layout_.shows[i].destination,
                           layout_.shows[i].factor});
  }
  return frames;
}

void Stage::TakeLayout(const ScreenLayout& layout) {
  if (!(layout.shows == layout_.shows)) throw std::logic_error("another layout's shows");
  layout_ = layout;
}

std::vector<ShowChance> Stage::ChancesToHandOn() const {
  std::vector<ShowChance> chances;
  for (const auto& s : shows_) chances.push_back(s->show->ChanceToHandOn());
  return chances;
}

const StageShow& Stage::Show(size_t i) const { return *shows_.at(i)->show; }

const ShowSequence& Stage::Sequence(size_t i) const {
  const auto* sequence = dynamic_cast<const ShowSequence*>(shows_.at(i)->show.get());
  if (!sequence) throw std::logic_error("the preview's show is no saver show");
  return *sequence;
}
const StepPacer& Stage::Pacer(size_t i) const { return shows_.at(i)->pacer; }
Bitmap& Stage::Picture(size_t i) { return shows_.at(i)->picture; }
const Bitmap& Stage::Picture(size_t i) const { return shows_.at(i)->picture; }

}  // namespace kv
