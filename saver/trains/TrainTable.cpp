#include "saver/trains/Catalogue.h"

namespace kv {

// The train definitions and the catalogue rows are filled in together with
// the vehicle pictures; until then every train composes as the empty train.
const Catalogue& VehicleCatalogue() {
  static const Catalogue catalogue;
  return catalogue;
}

const std::vector<TrainDefinition>& TrainTable() {
  static const std::vector<TrainDefinition> table;
  return table;
}

}  // namespace kv
