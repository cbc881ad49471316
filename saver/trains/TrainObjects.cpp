#include "saver/trains/TrainObjects.h"

#include <algorithm>


namespace kv {
namespace {

constexpr int32_t kMaxVehicleNumber = 65535;
constexpr size_t kMaxSelectionSet = 255;

template <typename Items>
auto& At(Items& items, int i, const char* what) {
  if (i < 0 || i >= static_cast<int>(items.size())) throw std::out_of_range(what);
  return *items[static_cast<size_t>(i)];
}

}  // namespace

TAnimObject& TAnimList::Items(int i) { return At(items_, i, "animation index out of range"); }
const TAnimObject& TAnimList::Items(int i) const {
  return At(items_, i, "animation index out of range");
}

TAnimObject& TAnimList::AddAnimation(RandomGenerator& random, int32_t stripPicture, uint16_t x, uint16_t top,
                                     uint8_t frameCount, uint8_t period, int32_t vehiclePosition) {
  if (frameCount == 0) throw ModelRangeError("an animated part needs at least one frame");
  if (vehiclePosition < 0 || vehiclePosition > 65535)
    throw ModelRangeError("vehicle position does not fit in 16 bits");
  auto part = std::make_unique<TAnimObject>();
  part->StripPicture = stripPicture;
  part->X = x;
  part->Top = top;
  part->FrameCount = frameCount;
  part->Period = period;
  part->VehiclePosition = static_cast<uint16_t>(vehiclePosition);
  part->Frame = static_cast<uint8_t>(random.Random(frameCount));
  part->Countdown = period;
  items_.push_back(std::move(part));
  return *items_.back();
}

TTrainObject& TTrainList::Items(int i) { return At(items_, i, "vehicle index out of range"); }
const TTrainObject& TTrainList::Items(int i) const {
  return At(items_, i, "vehicle index out of range");
}

TTrainObject& TTrainList::AddVehicle(bool isCatalogueVehicle, int32_t vehicleNumber,
                                     uint8_t pantographMode) {
  if (vehicleNumber < 0 || vehicleNumber > kMaxVehicleNumber)
    throw ModelRangeError("vehicle number does not fit in 16 bits");
  items_.push_back(std::make_unique<TTrainObject>(isCatalogueVehicle, vehicleNumber, pantographMode));
  return *items_.back();
}

TTrainObject& TTrainList::AddCatalogueVehicle(int32_t vehicleNumber, uint8_t pantographMode) {
  return AddVehicle(true, vehicleNumber, pantographMode);
}

TTrainObject& TTrainList::AddPlainVehicle(int32_t vehicleNumber) {
  return AddVehicle(false, vehicleNumber, 0);
}

TTrainObject& TTrainList::AddRandomPlainVehicle(RandomGenerator& random, std::span<const int32_t> numbers) {
  return AddPlainVehicle(RandomOf(random, numbers));
}

void TTrainList::AddRandomSelection(RandomGenerator& random, int count, std::span<const int32_t> numbers) {
  if (numbers.size() > kMaxSelectionSet)
    throw ModelRangeError("a selection set holds at most 255 numbers");
  for (int32_t n : numbers) {
    if (n < 0 || n > kMaxVehicleNumber)
      throw ModelRangeError("vehicle number does not fit in 16 bits");
  }
  std::vector<int32_t> work(numbers.begin(), numbers.end());
  uint32_t n = static_cast<uint32_t>(work.size());
  int k = std::min<int>(count, static_cast<int>(n));
  while (k > 0 && n > 0) {
    uint32_t i = random.Random(n);
    AddPlainVehicle(work[i]);
    work[i] = work[n - 1];
    --n;
    --k;
  }
}

void TTrainList::Delete(int i) {
  At(items_, i, "vehicle index out of range");
  items_.erase(items_.begin() + i);
}

std::vector<int> TTrainList::LeftToRightOrder() const {
  std::vector<int> order(items_.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  if (Direction && !FixedOrientation) std::reverse(order.begin(), order.end());
  return order;
}

void TTrainList::JoinGangways() {
  const std::vector<int> order = LeftToRightOrder();
  for (size_t k = 0; k < order.size(); ++k) {
    TTrainObject& v = *items_[order[k]];
    if (k > 0 && v.LeftGangway != 0 && items_[order[k - 1]]->RightGangway != 0) v.LeftGangway = 2;
    if (k + 1 < order.size() && v.RightGangway != 0 && items_[order[k + 1]]->LeftGangway != 0)
      v.RightGangway = 2;
  }
}

void TTrainList::ComputePositions() {
  // The sum is kept wide: a train picture of 65536 pixels or more is caught
  // where a position is handed on to an animated part, instead of wrapping
  // silently into a wrong position.
  if (!Direction) {
    int32_t p = 1;
    for (auto& v : items_) {
      v->Position = p;
      p += v->Width;
    }
    return;
  }
  int32_t p = 0;
  auto place = [&p](TTrainObject& v) {
    p += v.Width;
    v.Position = p;
  };
  if (FixedOrientation) {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) place(**it);
  } else {
    for (auto& v : items_) place(*v);
  }
}

int32_t RandomOf(RandomGenerator& random, std::span<const int32_t> numbers) {
  if (numbers.empty()) throw ModelRangeError("RandomOf needs at least one number");
  if (numbers.size() == 1) return numbers[0];
  return numbers[random.Random(static_cast<uint32_t>(numbers.size()))];
}

}  // namespace kv
