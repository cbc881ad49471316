#include "saver/trains/CreateTrain.h"

#include <algorithm>

#include "saver/trains/Catalogue.h"

namespace kv {

namespace {

// The train numbers of a category, in the table's order.
std::vector<int32_t> TrainsOfCategory(uint8_t category) {
  std::vector<int32_t> trains;
  for (const TrainDefinition& d : TrainTable())
    if (d.category == category) trains.push_back(d.number);
  return trains;
}

void CarryOut(RandomGenerator& random, const TrainStep& step, TTrainList& train) {
  switch (step.kind) {
    case StepKind::CatalogueVehicle: {
      std::vector<int32_t> modes(step.modes.begin(), step.modes.end());
      const auto mode = static_cast<uint8_t>(RandomOf(random, modes));
      train.AddCatalogueVehicle(step.vehicle, mode);
      break;
    }
    case StepKind::PlainVehicle:
      train.AddPlainVehicle(step.vehicle);
      break;
    case StepKind::OneOf:
      train.AddRandomPlainVehicle(random, step.set);
      break;
    case StepKind::Selection: {
      std::vector<int32_t> set = step.set;
      if (!step.randomMember.empty()) set.push_back(RandomOf(random, step.randomMember));
      train.AddRandomSelection(random, step.count, set);
      break;
    }
    case StepKind::Coin: {
      const bool blockFirst = random.Random(2) == 0;
      if (blockFirst)
        for (const TrainStep& s : step.block) CarryOut(random, s, train);
      for (const TrainStep& s : step.rest) CarryOut(random, s, train);
      if (!blockFirst)
        for (const TrainStep& s : step.block) CarryOut(random, s, train);
      break;
    }
  }
}

}  // namespace

// ------------------------------------------------------------ composition

int PickTrainNumber(ShowChance& chance, uint8_t category, bool fixedOrder) {
  const std::vector<int32_t> trains = TrainsOfCategory(category);
  if (trains.empty()) return 0;
  // A category of one train neither draws nor moves the counter.
  if (trains.size() == 1) return trains.front();
  if (!fixedOrder) return RandomOf(chance.random, trains);
  uint8_t& counter = chance.categoryTrainCounter;
  counter = counter + 1u > trains.size() ? 1 : counter + 1;
  return trains[counter - 1];
}

int TrainCount() { return static_cast<int>(TrainTable().size()); }

uint8_t TrainCategory(int number) {
  for (const TrainDefinition& d : TrainTable())
    if (d.number == number) return d.category;
  return 0;
}

uint8_t PlaceInCategory(int number) {
  const std::vector<int32_t> trains = TrainsOfCategory(TrainCategory(number));
  const auto at = std::find(trains.begin(), trains.end(), number);
  return at == trains.end() ? 0 : static_cast<uint8_t>(at - trains.begin());
}

std::unique_ptr<TTrainList> ComposeTrain(ShowChance& chance, const TrainDefinition& definition, bool direction,
                                         const Catalogue& catalogue) {
  std::unique_ptr<TTrainList> train;
  try {
    train = std::make_unique<TTrainList>(direction);
    train->TrainNumber = std::to_string(definition.number);
    train->Year = definition.year;
    train->FixedOrientation = definition.fixedOrientation;
    for (const TrainStep& step : definition.steps) CarryOut(chance.random, step, *train);
    if (definition.resetsCounter) chance.categoryTrainCounter = 0;
  } catch (const std::exception&) {
    train = std::make_unique<TTrainList>(direction);
  }
  ResolveVehicles(chance.random, *train, catalogue);
  AddAnimations(chance.random, *train, catalogue);
  train->JoinGangways();
  return train;
}

std::unique_ptr<TTrainList> CreateTrain(ShowChance& chance, uint8_t category, bool direction, bool fixedOrder) {
  if (category < 1 || category > 3) return nullptr;
  const int number = PickTrainNumber(chance, category, fixedOrder);
  const std::vector<TrainDefinition>& table = TrainTable();
  const auto it = std::find_if(table.begin(), table.end(),
                               [number](const TrainDefinition& d) { return d.number == number; });
  if (it == table.end()) {
    // No definition is a failing definition: the empty train.
    auto train = std::make_unique<TTrainList>(direction);
    return train;
  }
  return ComposeTrain(chance, *it, direction, VehicleCatalogue());
}

void ResolveVehicles(RandomGenerator& random, TTrainList& train, const Catalogue& catalogue) {
  for (int i = 0; i < train.Count(); ++i) {
    TTrainObject& v = train.Items(i);
    if (v.IsCatalogueVehicle)
      LookupVehicle(random, v, train, catalogue);
    else
      SetPlainGangways(v, catalogue);
  }
}

int32_t ResolveGroup(RandomGenerator& random, const VehicleGroup& group, int32_t year) {
  for (const GroupCondition& c : group.conditions)
    if (c.years.Contains(year)) return RandomOf(random, c.candidates);
  return RandomOf(random, group.defaults);
}

void LookupVehicle(RandomGenerator& random, TTrainObject& vehicle, const TTrainList& train, const Catalogue& catalogue) {
  if (const VehicleGroup* group = catalogue.Group(vehicle.VehicleNumber))
    vehicle.VehicleNumber = ResolveGroup(random, *group, train.Year);
  vehicle.PictureNumber = vehicle.VehicleNumber;
  vehicle.DefaultPantographMode = 1;
  if (!train.Direction) {
    for (const MirrorPair& m : catalogue.mirrors) {
      if (m.vehicle == vehicle.VehicleNumber) {
        vehicle.VehicleNumber = m.mirror;
        break;
      }
    }
  }
  const CatalogueEntry* entry = catalogue.Entry(vehicle.VehicleNumber);
  if (!entry) return;
  vehicle.PictureNumber = entry->picture != 0 ? entry->picture : entry->vehicle;
  for (const PictureYearRule& rule : entry->pictureRules) {
    if (rule.years.Contains(train.Year)) {
      vehicle.PictureNumber = RandomOf(random, rule.pictures);
      break;
    }
  }
  vehicle.HasPantographs = entry->hasPantographs;
  if (entry->hasPantographs) {
    vehicle.PantographBase = entry->pantographBase;
    vehicle.PantographOffset = entry->pantographOffset;
    for (const PantographYearRule& rule : entry->pantographRules) {
      if (rule.years.Contains(train.Year)) {
        vehicle.PantographBase = rule.base;
        vehicle.PantographOffset = rule.offset;
        break;
      }
    }
    vehicle.SecondPantographBase = entry->secondPantographBase;
    vehicle.DefaultPantographMode = entry->defaultPantographMode;
  }
  if (entry->leftGangway != 0) vehicle.LeftGangway = entry->leftGangway;
  if (entry->rightGangway != 0) vehicle.RightGangway = entry->rightGangway;
}

void SetPlainGangways(TTrainObject& vehicle, const Catalogue& catalogue) {
  vehicle.PictureNumber = vehicle.VehicleNumber;
  for (const GangwayRange& r : catalogue.gangways) {
    if (vehicle.VehicleNumber >= r.first && vehicle.VehicleNumber <= r.last) {
      vehicle.LeftGangway = r.left;
      vehicle.RightGangway = r.right;
      return;
    }
  }
}

void AddAnimations(RandomGenerator& random, TTrainList& train, const Catalogue& catalogue) {
  for (int i = 0; i < train.Count(); ++i) {
    TTrainObject& v = train.Items(i);
    if (v.IsCatalogueVehicle) {
      for (const AnimationSet& set : catalogue.animationSets) {
        if (!set.Applies(v.VehicleNumber)) continue;
        for (const AnimationPart& p : set.parts)
          v.Animations.AddAnimation(random, p.strip, p.x, p.top, p.frameCount, p.period, 0);
        break;
      }
    } else {
      for (const PlainAnimation& a : catalogue.plainAnimations) {
        if (a.vehicle == v.VehicleNumber && a.direction == train.Direction)
          v.Animations.AddAnimation(random, a.part.strip, a.part.x, a.part.top, a.part.frameCount,
                                    a.part.period, 0);
      }
    }
  }
}

}  // namespace kv
