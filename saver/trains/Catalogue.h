// The fixed data behind the trains: the train table (one definition a train), the
// vehicle catalogue with its groups and mirror pairs, the gangway ranges of
// the plain vehicles and the animation table, and the composition steps
// that use them. The vehicle numbers are the picture numbers of the vehicle
// pictures; docs/vehicles.md describes every vehicle and its geometry.
//
// The composition steps take the data as arguments so that tests can run
// them over small tables of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "saver/trains/ShowChance.h"
#include "saver/trains/TrainObjects.h"

namespace kv {

// ---------------------------------------------------------------- train table

enum class StepKind {
  CatalogueVehicle,  // vehicle, mode (two modes: one of them at random)
  PlainVehicle,      // vehicle
  OneOf,             // one plain vehicle of `set`
  Selection,         // `count` distinct plain vehicles of `set` (+ one of `randomMember`)
  Coin,              // `block` before (b = 0) or after (b = 1) `rest`
};

struct TrainStep {
  StepKind kind = StepKind::PlainVehicle;
  int32_t vehicle = 0;
  std::vector<uint8_t> modes;          // CatalogueVehicle: one mode, or two to pick from
  int count = 0;                       // Selection
  std::vector<int32_t> set;            // OneOf, Selection
  std::vector<int32_t> randomMember;   // Selection: a further member, RandomOf these
  std::vector<TrainStep> block;        // Coin
  std::vector<TrainStep> rest;         // Coin
};

// Step builders, so that the train table reads like the trains.
TrainStep Loco(int32_t vehicle, uint8_t mode);
TrainStep LocoRandomMode(int32_t vehicle, uint8_t modeA, uint8_t modeB);
TrainStep Car(int32_t vehicle);
TrainStep OneOf(std::vector<int32_t> set);
TrainStep Select(int count, std::vector<int32_t> set, std::vector<int32_t> randomMember = {});
TrainStep Coin(std::vector<TrainStep> block, std::vector<TrainStep> rest);

struct TrainDefinition {
  int number = 0;
  uint8_t category = 0;
  int32_t year = 1997;
  bool fixedOrientation = false;
  bool resetsCounter = false;  // the last train of its category
  std::vector<TrainStep> steps;
};

// ------------------------------------------------------------ vehicle catalogue

// Years from `from` to `to`, both included.
struct YearSpan {
  int32_t from = 0;
  int32_t to = 0;
  bool Contains(int32_t year) const { return year >= from && year <= to; }
};

struct PictureYearRule {
  YearSpan years;
  std::vector<int32_t> pictures;  // several: RandomOf
};

struct PantographYearRule {
  YearSpan years;
  int32_t base = 0;
  uint16_t offset = 0;
};

struct CatalogueEntry {
  int32_t vehicle = 0;
  int32_t picture = 0;  // 0: the vehicle number
  bool hasPantographs = false;
  int32_t pantographBase = 0;
  uint16_t pantographOffset = 0;
  int32_t secondPantographBase = 0;
  uint8_t defaultPantographMode = 1;
  uint8_t leftGangway = 0;
  uint8_t rightGangway = 0;
  std::vector<PictureYearRule> pictureRules;
  std::vector<PantographYearRule> pantographRules;
};

struct GroupCondition {
  YearSpan years;
  std::vector<int32_t> candidates;  // a number may repeat to weigh it
};

struct VehicleGroup {
  int32_t group = 0;
  std::vector<GroupCondition> conditions;  // first match wins
  std::vector<int32_t> defaults;
};

struct MirrorPair {
  int32_t vehicle = 0;
  int32_t mirror = 0;  // replaces `vehicle` when the train runs leftwards
};

struct GangwayRange {
  int32_t first = 0;
  int32_t last = 0;
  uint8_t left = 0;
  uint8_t right = 0;
};

// An animation strip: the picture holds `frames` frames one above the
// other, and each shows for `period` ticks.
struct AnimationStrip {
  int32_t strip;
  uint8_t frames, period;
};
// Every strip of the picture set; a strip not listed shows its first frame.
std::span<const AnimationStrip> AnimationStrips();

struct AnimationPart {
  int32_t strip = 0;
  uint16_t x = 0;
  uint16_t top = 0;
  uint8_t frameCount = 1;
  uint8_t period = 1;
};

// The parts of catalogue vehicles, kept under a list of numbers and/or a
// range of numbers.
struct AnimationSet {
  std::vector<int32_t> vehicles;
  int32_t rangeFirst = 0;  // vehicles rangeFirst .. rangeLast; none when rangeLast < rangeFirst
  int32_t rangeLast = -1;
  std::vector<AnimationPart> parts;
  bool Applies(int32_t vehicle) const;
};

// A single part of a plain vehicle that applies to one direction only.
struct PlainAnimation {
  int32_t vehicle = 0;
  bool direction = true;  // true: rightwards
  AnimationPart part;
};

struct Catalogue {
  std::vector<CatalogueEntry> entries;
  std::vector<VehicleGroup> groups;
  std::vector<MirrorPair> mirrors;
  std::vector<GangwayRange> gangways;
  std::vector<AnimationSet> animationSets;
  std::vector<PlainAnimation> plainAnimations;

  const CatalogueEntry* Entry(int32_t vehicle) const;
  const VehicleGroup* Group(int32_t number) const;
};

// The real data.
const Catalogue& VehicleCatalogue();
const std::vector<TrainDefinition>& TrainTable();

// ------------------------------------------------------------ composition steps

// The train number of the category; moves the chance's
// categoryTrainCounter in the fixed order. 0 for a category other than 1..3.
int PickTrainNumber(ShowChance& chance, uint8_t category, bool fixedOrder);

// Carries out a definition into a new list, drawing from the chance.
// Anything that fails inside the definition gives the empty train of the
// same direction instead; then the vehicles are completed, animated and
// their gangways joined.
std::unique_ptr<TTrainList> ComposeTrain(ShowChance& chance, const TrainDefinition& definition, bool direction,
                                         const Catalogue& catalogue);

void ResolveVehicles(RandomGenerator& random, TTrainList& train, const Catalogue& catalogue);
void LookupVehicle(RandomGenerator& random, TTrainObject& vehicle, const TTrainList& train, const Catalogue& catalogue);
int32_t ResolveGroup(RandomGenerator& random, const VehicleGroup& group, int32_t year);
void SetPlainGangways(TTrainObject& vehicle, const Catalogue& catalogue);
void AddAnimations(RandomGenerator& random, TTrainList& train, const Catalogue& catalogue);

}  // namespace kv
