// The train run: one composed train drives across the window, one pixel per
// tick, on the track row. The whole train is rendered once, at creation, into
// one picture 124 rows high; each tick scrolls the train's band (the 122 rows
// above the track row) by one pixel, copies the next column in at the entry
// edge and draws the animated parts (running gear, wheels, smoke) that are due.
// The scroll moves only the columns where the band is not one colour across
// (the train, and whatever the band held when the train came): the train keeps
// track of them, so a tick costs the same on any width of screen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "saver/graphics/ActionObject.h"
#include "saver/trains/ShowChance.h"
#include "saver/trains/TrainObjects.h"

namespace kv {

// Height of every composed vehicle and train picture; its bottom row stands
// on the track row.
constexpr int kTrainPictureHeight = 124;
// Rows of the screen band the train moves in: rows row - 122 .. row - 1.
constexpr int kTrainBandHeight = 122;

class TTrain : public TActionObject {
 public:
  // Composes a train of the category from the show's chance (CreateTrain;
  // none for a category other than 1..3, which runs the error picture) and
  // renders it. fixedOrder: the TrainType setting is not 0.
  TTrain(Canvas& canvas, ShowChance& chance, uint8_t category, bool direction, uint16_t row, bool fixedOrder);
  // Renders a given train (nullptr: the error picture), its random
  // pantographs and the start frames of its parts drawn from `random`.
  // direction must be the train's own.
  TTrain(Canvas& canvas, RandomGenerator& random, std::unique_ptr<TTrainList> train, bool direction, uint16_t row);
  // Runs a ready picture with ready parts (parts may be nullptr). For tests
  // and tools that need a train picture of their own.
  TTrain(Canvas& canvas, std::unique_ptr<Bitmap> trainPicture, std::unique_ptr<TAnimList> parts, bool direction,
         uint16_t row);

  // Moves the train one pixel. Marks the end once the whole train has left.
  void Step();
  // A repaint does not redraw the train.
  void Paint() {}
  // The train's description number text; empty without a train.
  std::string GetDescription() const;
  // Frees the train and its parts and blacks the band.
  void Release() override;

  // State, for tests and tools.
  int32_t Counter() const { return counter; }
  int32_t Row() const { return row_; }
  bool MovesRight() const { return direction_; }
  const Bitmap& Picture() const { return *picture; }
  const TTrainList* TrainList() const { return train_.get(); }
  const TAnimList* Parts() const { return parts_.get(); }

 private:
  void DrawParts(int32_t right, int32_t bandTop);
  // Column x may now differ from column x - 1 in some band row, for x in
  // [left, right) (clipped to the band).
  void AddEdges(int32_t left, int32_t right, int32_t bandRight);

  bool direction_;
  // The band's columns x where some band row may differ from column x - 1,
  // as [edgesLeft_, edgesRight_) (empty when left >= right); outside them
  // every row of the band is one colour, so a scroll changes nothing there.
  // Only the train draws into its band while it runs; what the band held
  // before, the first tick finds out by scrolling the whole band once. The
  // edges then move with the scroll; new ones come with the entering
  // picture columns and the animated parts.
  bool edgesKnown_ = false;
  int32_t edgesLeft_ = 0, edgesRight_ = 0;
  int32_t bandRight_ = 0;  // the band's width the edges were found for
  int32_t row_;
  bool paletteSelected_ = false;
  PaletteToken savedPalette_ = 0;
  std::unique_ptr<TTrainList> train_;
  std::unique_ptr<TAnimList> parts_;
};

// The whole train picture: the vehicles side by side with their pantographs
// and gangway ends, one black column at the trailing end; sets every
// vehicle's Width and Position. Without a train: the error picture
// (200 x 124, red, white frame, "SYSTEM ERROR" / "Undefined Train").
std::unique_ptr<Bitmap> CreateTrainBitmap(RandomGenerator& random, TTrainList* train);
// One vehicle's picture, 124 rows high, the vehicle on the bottom row, with
// pantographs and gangway ends. Sets Width and resolves PantographMode 7 and
// 6 (one draw of `random`).
std::unique_ptr<Bitmap> CreateVehicleBitmap(RandomGenerator& random, TTrainObject& vehicle, bool direction);
// Widens the train picture by the part's width and draws the part there.
void AppendBitmap(Bitmap& trainPicture, const Bitmap& part);
// The animated parts of all vehicles, placed by the vehicles' positions, with
// their strips loaded, each starting at a frame drawn from `random`; nullptr
// without a train or without any part.
std::unique_ptr<TAnimList> CreateAnimList(RandomGenerator& random, const TTrainList* train);
// The error picture that runs in place of a train the catalogue lacks.
std::unique_ptr<Bitmap> CreateErrorPicture();

}  // namespace kv
