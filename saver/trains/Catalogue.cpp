// The train table's step builders and the vehicle catalogue's look-ups.
#include "saver/trains/Catalogue.h"

#include <algorithm>

namespace kv {

// ------------------------------------------------------------ step builders

TrainStep Loco(int32_t vehicle, uint8_t mode) {
  TrainStep s;
  s.kind = StepKind::CatalogueVehicle;
  s.vehicle = vehicle;
  s.modes = {mode};
  return s;
}

TrainStep LocoRandomMode(int32_t vehicle, uint8_t modeA, uint8_t modeB) {
  TrainStep s = Loco(vehicle, modeA);
  s.modes.push_back(modeB);
  return s;
}

TrainStep Car(int32_t vehicle) {
  TrainStep s;
  s.kind = StepKind::PlainVehicle;
  s.vehicle = vehicle;
  return s;
}

TrainStep OneOf(std::vector<int32_t> set) {
  TrainStep s;
  s.kind = StepKind::OneOf;
  s.set = std::move(set);
  return s;
}

TrainStep Select(int count, std::vector<int32_t> set, std::vector<int32_t> randomMember) {
  TrainStep s;
  s.kind = StepKind::Selection;
  s.count = count;
  s.set = std::move(set);
  s.randomMember = std::move(randomMember);
  return s;
}

TrainStep Coin(std::vector<TrainStep> block, std::vector<TrainStep> rest) {
  TrainStep s;
  s.kind = StepKind::Coin;
  s.block = std::move(block);
  s.rest = std::move(rest);
  return s;
}

// ------------------------------------------------------------ catalogue look-ups

bool AnimationSet::Applies(int32_t vehicle) const {
  if (vehicle >= rangeFirst && vehicle <= rangeLast) return true;
  return std::find(vehicles.begin(), vehicles.end(), vehicle) != vehicles.end();
}

const CatalogueEntry* Catalogue::Entry(int32_t vehicle) const {
  for (const CatalogueEntry& e : entries)
    if (e.vehicle == vehicle) return &e;
  return nullptr;
}

const VehicleGroup* Catalogue::Group(int32_t number) const {
  for (const VehicleGroup& g : groups)
    if (g.group == number) return &g;
  return nullptr;
}

}  // namespace kv
