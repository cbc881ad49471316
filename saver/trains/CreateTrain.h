// Train composition: turns a category, a direction and the order setting
// into a complete train model, from the train table and the vehicle
// catalogue (saver/trains/Catalogue.h).
#pragma once

#include <cstdint>
#include <memory>

#include "saver/trains/ShowChance.h"
#include "saver/trains/TrainObjects.h"

namespace kv {

// A new train of the category (1, 2 or 3), or nullptr for any other
// category, drawn from the show's chance. direction: true when the train
// runs rightwards. fixedOrder: take the next train of the category (after
// chance.categoryTrainCounter) instead of a random one. A definition that
// fails gives an empty train of the same direction (no vehicles, empty
// TrainNumber, Year 1997).
std::unique_ptr<TTrainList> CreateTrain(ShowChance& chance, uint8_t category, bool direction, bool fixedOrder);

// How many trains the train table holds; they are numbered 1 to TrainCount().
int TrainCount();

// The category of train `number` as its row of the train table says; 0 for
// a number without a row.
uint8_t TrainCategory(int number);
// Where train `number` stands among its category's trains, from 0: the
// ShowChance::categoryTrainCounter after which the fixed order composes it
// next.
uint8_t PlaceInCategory(int number);

}  // namespace kv
