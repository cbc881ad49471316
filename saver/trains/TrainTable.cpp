// The trains and their vehicles. Every vehicle number is the number of its
// picture; docs/vehicles.md describes each picture and its geometry (the
// pantograph offsets and the X/Top of the animated parts must match it).
#include "saver/trains/Catalogue.h"

// Rows name only the fields they need; the rest keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace kv {

std::span<const AnimationStrip> AnimationStrips() {
  static constexpr AnimationStrip kStrips[] = {
      {10169, 16, 5}, {10188, 16, 5}, {10189, 16, 5}, {10479, 16, 5}, {10499, 16, 5},
      {10478, 2, 5},  {10477, 2, 4},  {10475, 4, 20}, {10476, 4, 20}, {20278, 7, 2},
      {20279, 7, 2},
  };
  return kStrips;
}

namespace {

constexpr YearSpan kFrom2000{2000, 2099};

// Pantograph pairs: base + 1 raised, base + 2 lowered.
constexpr int32_t kSmallDiamond = 8910;     // 48 x 33
constexpr int32_t kDiamond = 10100;         // 62 x 34
constexpr int32_t kNarrowDiamond = 10140;   // 56 x 34
constexpr int32_t kCrocodileDiamond = 10180;// 72 x 35
constexpr int32_t kSingleArm = 10940;       // 90 x 33
constexpr int32_t kSingleArmRed = 30020;    // 64 x 35

// A part showing `strip` at x, top of its vehicle.
AnimationPart Strip(int32_t strip, uint16_t x, uint16_t top) {
  for (const AnimationStrip& l : AnimationStrips())
    if (l.strip == strip) return {strip, x, top, l.frames, l.period};
  return {strip, x, top, 1, 1};  // an unknown strip shows its first frame only
}

Catalogue BuildCatalogue() {
  Catalogue c;

  // Catalogue vehicles (category 1): pantographs, gangways and year rules.
  c.entries = {
      {.vehicle = 10110, .hasPantographs = true, .pantographBase = kDiamond, .pantographOffset = 40},
      {.vehicle = 10130, .hasPantographs = true, .pantographBase = kDiamond, .pantographOffset = 44,
       .pictureRules = {{.years = kFrom2000, .pictures = {10130, 10131}}}},
      {.vehicle = 10150, .hasPantographs = true, .pantographBase = kSingleArm, .pantographOffset = 36},
      {.vehicle = 10160, .hasPantographs = true, .pantographBase = kDiamond, .pantographOffset = 46},
      {.vehicle = 10185, .hasPantographs = true, .pantographBase = kCrocodileDiamond,
       .pantographOffset = 112, .defaultPantographMode = 6},
      {.vehicle = 10310, .hasPantographs = true, .pantographBase = kSmallDiamond, .pantographOffset = 40,
       .pantographRules = {{.years = kFrom2000, .base = kSingleArm, .offset = 30}}},
      {.vehicle = 10320, .hasPantographs = true, .pantographBase = kSingleArm, .pantographOffset = 30},
      {.vehicle = 10330, .hasPantographs = true, .pantographBase = kSingleArmRed, .pantographOffset = 50,
       .leftGangway = 1},
      {.vehicle = 10350, .hasPantographs = true, .pantographBase = kDiamond, .pantographOffset = 48,
       .leftGangway = 1},
      {.vehicle = 10470, .hasPantographs = true, .pantographBase = kNarrowDiamond, .pantographOffset = 30,
       .defaultPantographMode = 4},
      {.vehicle = 10490, .hasPantographs = true, .pantographBase = kNarrowDiamond, .pantographOffset = 30,
       .defaultPantographMode = 5},
      {.vehicle = 10500, .hasPantographs = true, .pantographBase = kSingleArm, .pantographOffset = 60,
       .secondPantographBase = kSmallDiamond},
  };

  // The BDe 4/4 motor coach: green until 1999, rebuilt in red from 2000.
  c.groups = {
      {.group = 10300, .conditions = {{.years = kFrom2000, .candidates = {10320}}}, .defaults = {10310}},
  };

  // The Ge 2/4 is not symmetrical: leftwards its mirror picture runs.
  c.mirrors = {{.vehicle = 10470, .mirror = 10490}};

  c.gangways = {
      {.first = 10201, .last = 10204, .left = 1, .right = 1},
      {.first = 10211, .last = 10212, .left = 1, .right = 1},
      {.first = 10221, .last = 10222, .left = 1, .right = 1},
      {.first = 10231, .last = 10234, .left = 1, .right = 1},
      {.first = 10251, .last = 10252, .left = 1, .right = 1},
      {.first = 10261, .last = 10261, .left = 0, .right = 1},  // driving trailer, cab on the left
      {.first = 10262, .last = 10265, .left = 1, .right = 1},
      {.first = 12201, .last = 12202, .left = 1, .right = 1},
      {.first = 12203, .last = 12203, .left = 1, .right = 0},  // baggage van, one platform
      {.first = 30201, .last = 30201, .left = 0, .right = 1},  // two-car unit, inner ends
      {.first = 30202, .last = 30202, .left = 1, .right = 0},
  };

  c.animationSets = {
      {.vehicles = {10185}, .parts = {Strip(10188, 14, 20), Strip(10189, 246, 20)}},
      {.vehicles = {10470}, .parts = {Strip(10479, 50, 30)}},
      {.vehicles = {10490}, .parts = {Strip(10499, 70, 30)}},
      {.vehicles = {10310, 10320}, .parts = {Strip(20278, 40, 10), Strip(20279, 300, 10)}},
      {.rangeFirst = 10160, .rangeLast = 10164, .parts = {Strip(10169, 40, 27), Strip(10478, 225, 13)}},
  };

  // The tank engine's smoke drifts back from its chimney, whichever way it
  // runs; the leading carrying wheel shows only when the chimney leads.
  c.plainAnimations = {
      {.vehicle = 12100, .direction = true, .part = Strip(10475, 175, 121)},
      {.vehicle = 12100, .direction = true, .part = Strip(10477, 223, 6)},
      {.vehicle = 12100, .direction = false, .part = Strip(10476, 200, 121)},
  };
  return c;
}

std::vector<TrainDefinition> BuildTrainTable() {
  return {
      // Category 1: metre-gauge electric trains.
      {.number = 1, .category = 1, .steps = {Loco(10300, 7)}},
      {.number = 2, .category = 1, .steps = {Coin({Car(10630)}, {Loco(10185, 7)})}},
      {.number = 3, .category = 1,
       .steps = {Loco(10110, 7), Select(4, {10201, 10202, 10203, 10204})}},
      {.number = 4, .category = 1,
       .steps = {Loco(10470, 7), Select(4, {10601, 10602, 10603, 10604})}},
      {.number = 5, .category = 1, .steps = {Loco(10160, 7), Select(2, {10211, 10212})}},
      {.number = 6, .category = 1, .year = 2000,
       .steps = {Loco(10130, 7),
                 Coin({Select(2, {10221, 10222})}, {Select(3, {10231, 10232}, {10233, 10234})})}},
      {.number = 7, .category = 1, .year = 2000,
       .steps = {Loco(10150, 7), Car(10641), Car(10641), Car(10641)}},
      {.number = 8, .category = 1, .year = 2000,
       .steps = {LocoRandomMode(10310, 7, 3), Loco(10330, 7), Select(2, {10251, 10252})}},
      {.number = 9, .category = 1, .year = 2000,
       .steps = {Loco(10350, 7),
                 Coin({OneOf({10261})}, {Select(4, {10262, 10263, 10264, 10265})})}},
      {.number = 10, .category = 1, .year = 2000, .steps = {Loco(10300, 7)}},
      {.number = 11, .category = 1, .year = 2000, .resetsCounter = true, .steps = {Loco(10500, 3)}},
      // Category 2: the steam train.
      {.number = 12, .category = 2, .resetsCounter = true,
       .steps = {Car(12100), Select(4, {12201, 12202, 12203, 12204})}},
      // Category 3: Linara.
      {.number = 13, .category = 3, .steps = {Car(30101)}},
      {.number = 14, .category = 3, .steps = {Car(30102)}},
      {.number = 15, .category = 3, .steps = {Car(30103)}},
      {.number = 16, .category = 3, .steps = {Car(30104)}},
      {.number = 17, .category = 3, .steps = {Car(30105)}},
      {.number = 18, .category = 3, .fixedOrientation = true, .resetsCounter = true,
       .steps = {Car(30201), Car(30202)}},
  };
}

}  // namespace

const Catalogue& VehicleCatalogue() {
  static const Catalogue catalogue = BuildCatalogue();
  return catalogue;
}

const std::vector<TrainDefinition>& TrainTable() {
  static const std::vector<TrainDefinition> table = BuildTrainTable();
  return table;
}

}  // namespace kv
