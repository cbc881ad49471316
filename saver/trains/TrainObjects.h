// The in-memory model of one train: an ordered list of vehicles, front first,
// each with its picture, pantographs, gangway ends and animated parts.
//
// A new model is built for every train run: the composition (CreateTrain.h)
// fills it from the train table and the vehicle catalogue, the train run
// renders it and frees it. Ownership is strict and single: a train list owns
// its vehicles, a vehicle its animation list, an animation list its parts,
// and a part its loaded strip.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "saver/base/Bitmap.h"
#include "saver/base/Random.h"

namespace kv {

// A number or count outside the limits of the model (vehicle numbers are
// 16-bit, a selection set holds at most 255 numbers, positions handed on to
// an animated part are 16-bit, a part has at least one frame).
class ModelRangeError : public std::range_error {
 public:
  using std::range_error::range_error;
};

// One animated part: a strip of frames stacked top to bottom, one frame of
// which is drawn over the moving vehicle.
struct TAnimObject {
  int32_t StripPicture = 0;     // picture number of the strip
  uint16_t X = 0;               // strip's left edge from the vehicle picture's left edge
  uint16_t Top = 0;             // frame top above the vehicle picture's bottom edge
  uint8_t FrameCount = 0;       // frames in the strip (at least 1)
  uint8_t Period = 0;           // one-pixel moves between two frame changes
  uint8_t Frame = 0;            // frame shown next, 0 .. FrameCount - 1
  uint8_t Countdown = 0;        // moves left until the next frame change
  uint16_t VehiclePosition = 0; // Position of the owning vehicle; 0 in a vehicle's own list
  uint16_t FrameRows = 0;       // shown rows of a frame (frame height - 1); 0 until loaded
  std::unique_ptr<Bitmap> Strip;  // the loaded strip; none in a vehicle's own list
};

// An owning list of animated parts.
class TAnimList {
 public:
  TAnimList() = default;
  TAnimList(const TAnimList&) = delete;
  TAnimList& operator=(const TAnimList&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }
  TAnimObject& Items(int i);
  const TAnimObject& Items(int i) const;

  // Appends a part that starts at a random frame (0 .. frameCount - 1, one
  // draw of `random`) with Countdown = period. A frameCount of 0 or a vehicle
  // position outside 0..65535 raises ModelRangeError.
  TAnimObject& AddAnimation(RandomGenerator& random, int32_t stripPicture, uint16_t x, uint16_t top,
                            uint8_t frameCount, uint8_t period, int32_t vehiclePosition);

  void Clear() { items_.clear(); }

 private:
  std::vector<std::unique_ptr<TAnimObject>> items_;
};

// Pantograph modes: which of the two pantographs are raised.
//   0 both lowered; 1 the trailing one raised; 2 the leading one raised;
//   3 both raised; 4 left raised; 5 right raised; 6 4 or 5 at random;
//   7 the vehicle's DefaultPantographMode.
struct TTrainObject {
  TTrainObject(bool isCatalogueVehicle, int32_t vehicleNumber, uint8_t pantographMode)
      : VehicleNumber(vehicleNumber), PantographMode(pantographMode),
        IsCatalogueVehicle(isCatalogueVehicle) {}
  TTrainObject(const TTrainObject&) = delete;
  TTrainObject& operator=(const TTrainObject&) = delete;

  int32_t VehicleNumber;            // train table's number; the look-up may replace it
  int32_t PictureNumber = 0;        // side view; set by the look-up
  uint8_t PantographMode;           // see above; 0 for plain vehicles
  uint8_t LeftGangway = 0;          // 0 none, 1 free end (picture 101), 2 joined (102)
  uint8_t RightGangway = 0;
  int32_t PantographBase = 0;       // base + 1 raised picture, base + 2 lowered
  int32_t SecondPantographBase = 0; // right end's pair; 0: PantographBase
  uint16_t PantographOffset = 0;    // from each picture end to the pantograph's outer edge
  uint8_t DefaultPantographMode = 0;// what mode 7 stands for
  bool HasPantographs = false;
  bool IsCatalogueVehicle;
  int32_t Width = 0;                // set by the train run
  int32_t Position = 0;             // set by ComputePositions
  TAnimList Animations;             // x relative to this vehicle's picture
};

// The vehicles of one train, front first.
class TTrainList {
 public:
  // direction: true when the train runs rightwards.
  explicit TTrainList(bool direction) : Direction(direction) {}
  TTrainList(const TTrainList&) = delete;
  TTrainList& operator=(const TTrainList&) = delete;

  const bool Direction;
  bool FixedOrientation = false;  // list order left to right in both directions
  int32_t Year = 1997;
  std::string TrainNumber;        // "1" .. TrainCount(); empty when composition failed

  int Count() const { return static_cast<int>(items_.size()); }
  TTrainObject& Items(int i);
  const TTrainObject& Items(int i) const;

  // Vehicle numbers outside 0..65535 raise ModelRangeError.
  TTrainObject& AddVehicle(bool isCatalogueVehicle, int32_t vehicleNumber, uint8_t pantographMode);
  TTrainObject& AddCatalogueVehicle(int32_t vehicleNumber, uint8_t pantographMode);
  TTrainObject& AddPlainVehicle(int32_t vehicleNumber);
  // One plain vehicle, the number chosen with RandomOf.
  TTrainObject& AddRandomPlainVehicle(RandomGenerator& random, std::span<const int32_t> numbers);
  // Up to `count` distinct elements of the set as plain vehicles, in the
  // order drawn (equal numbers count as different elements). A set of more
  // than 255 numbers, or one holding a number outside 0..65535, raises
  // ModelRangeError before anything is appended.
  void AddRandomSelection(RandomGenerator& random, int count, std::span<const int32_t> numbers);

  void Delete(int i);
  void Clear() { items_.clear(); }

  // Marks the facing gangway ends of neighbours in the train picture as
  // joined (2); ends with nothing facing them keep 1.
  void JoinGangways();
  // Fills Position from the vehicles' Width. Rightwards: the distance from
  // the vehicle's left edge to the right end of the train picture;
  // leftwards: the vehicle's left edge in the train picture plus 1.
  void ComputePositions();

  // The order of the vehicles in the train picture, left to right, as
  // indices into the list.
  std::vector<int> LeftToRightOrder() const;

 private:
  std::vector<std::unique_ptr<TTrainObject>> items_;
};

// One number of a non-empty sequence at a uniform random index; a single
// number comes back without a random draw. An empty sequence raises
// ModelRangeError.
int32_t RandomOf(RandomGenerator& random, std::span<const int32_t> numbers);
inline int32_t RandomOf(RandomGenerator& random, std::initializer_list<int32_t> numbers) {
  return RandomOf(random, std::span<const int32_t>(numbers.begin(), numbers.size()));
}

}  // namespace kv
