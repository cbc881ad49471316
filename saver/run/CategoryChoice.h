// Which vehicle category the next train comes from: at random with the
// categories' weights, or in the fixed cycle of the train table's trains, as
// the setting TrainType says.
#pragma once

#include <cstdint>

#include "saver/base/Random.h"
#include "saver/config/Settings.h"

namespace kv {

// The category (1..6; in practice 1..3) of the next train.
//
// Random order (TrainType 0): an enabled category with a probability
// proportional to its weight (at most 11 counts), one draw of `random`. With
// no category on the choice falls back to category 3, as the fixed order
// does.
//
// Fixed order (any other TrainType): orderPosition runs through the train
// numbers, 1..TrainCount(), skipping positions whose category is off; with
// none of 1..3 on it runs through the trains of category 3. orderPosition
// belongs to the show and starts at 0. The fixed order draws nothing.
uint8_t ChooseNextCategory(const SaverSettings& s, uint8_t& orderPosition, RandomGenerator& random);

}  // namespace kv
