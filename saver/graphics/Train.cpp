#include "saver/graphics/Train.h"

#include <algorithm>
#include <cmath>

#include "saver/graphics/BitmapFont.h"
#include "saver/graphics/MemoryCanvas.h"
#include "saver/graphics/Pictures.h"
#include "saver/trains/CreateTrain.h"

namespace kv {
namespace {

constexpr int kGangwayFree = 101;
constexpr int kGangwayJoined = 102;
constexpr int kPantographTop = 2;

// Offsets of the two pantograph pictures from the pair's base: 1 raised,
// 2 lowered, 0 for a mode the table does not know.
struct PantographOffsets {
  int first, second;
};

PantographOffsets OffsetsFor(uint8_t mode, bool movesRight) {
  switch (mode) {
    case 0: return {2, 2};
    case 1: return movesRight ? PantographOffsets{1, 2} : PantographOffsets{2, 1};  // trailing one raised
    case 2: return movesRight ? PantographOffsets{2, 1} : PantographOffsets{1, 2};  // leading one raised
    case 3: return {1, 1};
    case 4: return {1, 2};
    case 5: return {2, 1};
    default: return {0, 0};
  }
}

int GangwayPicture(uint8_t gangway) {
  switch (gangway) {
    case 1: return kGangwayFree;
    case 2: return kGangwayJoined;
    default: throw std::range_error("gangway value other than 0, 1 or 2");
  }
}

}  // namespace

std::unique_ptr<Bitmap> CreateErrorPicture() {
  auto result = std::make_unique<Bitmap>(200, kTrainPictureHeight);
  MemoryCanvas canvas(*result);
  const Color red = Rgb(255, 0, 0), white = Rgb(255, 255, 255);
  canvas.SetBrushColor(kBlack);
  canvas.FillRect(Rect{0, 0, 200, kTrainPictureHeight});
  canvas.SetBrushColor(red);
  canvas.FillRect(Rect{1, 0, 199, kTrainPictureHeight});
  canvas.SetPenColor(white);
  canvas.Rectangle(Rect{1, 3, 199, 123});
  // A size-16 text cell is about 21 pixels high; the 14-pixel capitals sit
  // below its internal leading.
  constexpr int kScale = 2, kLeading = 4;
  DrawBitmapText(canvas, 20, 30 + kLeading, "SYSTEM ERROR", white, kScale);
  DrawBitmapText(canvas, 30, 70 + kLeading, "Undefined Train", white, kScale);
  return result;
}

void AppendBitmap(Bitmap& trainPicture, const Bitmap& part) {
  const int w = trainPicture.Width();
  trainPicture.SetSize(w + part.Width(), kTrainPictureHeight);
  MemoryCanvas canvas(trainPicture);
  canvas.CopyBitmap(w, 0, part);
}

std::unique_ptr<Bitmap> CreateVehicleBitmap(RandomGenerator& random, TTrainObject& vehicle, bool direction) {
  std::unique_ptr<Bitmap> picture = CreatePicture(vehicle.PictureNumber);
  vehicle.Width = picture->Width();
  auto result = std::make_unique<Bitmap>(vehicle.Width, kTrainPictureHeight);
  MemoryCanvas canvas(*result);
  canvas.CopyBitmap(0, kTrainPictureHeight - picture->Height(), *picture);
  picture.reset();

  if (vehicle.HasPantographs) {
    if (vehicle.PantographMode == 7) vehicle.PantographMode = vehicle.DefaultPantographMode;
    if (vehicle.PantographMode == 6) vehicle.PantographMode = static_cast<uint8_t>(RandomOf(random, {4, 5}));
    const PantographOffsets offsets = OffsetsFor(vehicle.PantographMode, direction);
    {
      std::unique_ptr<Bitmap> first = CreatePicture(vehicle.PantographBase + offsets.first);
      canvas.CopyBitmap(vehicle.PantographOffset, kPantographTop, *first);
    }
    {
      const int32_t secondBase = vehicle.SecondPantographBase != 0 ? vehicle.SecondPantographBase : vehicle.PantographBase;
      std::unique_ptr<Bitmap> second = CreatePicture(secondBase + offsets.second);
      MirrorBitmap(second.get());
      canvas.CopyBitmap(vehicle.Width - vehicle.PantographOffset - second->Width(), kPantographTop, *second);
    }
  }
  if (vehicle.LeftGangway != 0) {
    std::unique_ptr<Bitmap> end = CreatePicture(GangwayPicture(vehicle.LeftGangway));
    canvas.CopyBitmap(0, kTrainPictureHeight - end->Height(), *end);
  }
  if (vehicle.RightGangway != 0) {
    std::unique_ptr<Bitmap> end = CreatePicture(GangwayPicture(vehicle.RightGangway));
    MirrorBitmap(end.get());
    canvas.CopyBitmap(vehicle.Width - end->Width(), kTrainPictureHeight - end->Height(), *end);
  }
  return result;
}

std::unique_ptr<Bitmap> CreateTrainBitmap(RandomGenerator& random, TTrainList* train) {
  if (!train) return CreateErrorPicture();
  const bool movesRight = train->Direction;
  auto result = std::make_unique<Bitmap>();
  if (movesRight) result->SetSize(1, kTrainPictureHeight);  // the trailing black column
  const int count = train->Count();
  for (int k = 0; k < count; ++k) {
    const int i = (movesRight && !train->FixedOrientation) ? count - 1 - k : k;
    std::unique_ptr<Bitmap> vehicle = CreateVehicleBitmap(random, train->Items(i), movesRight);
    AppendBitmap(*result, *vehicle);
  }
  if (!movesRight) result->SetSize(result->Width() + 1, kTrainPictureHeight);
  train->ComputePositions();
  return result;
}

std::unique_ptr<TAnimList> CreateAnimList(RandomGenerator& random, const TTrainList* train) {
  if (!train) return nullptr;
  auto parts = std::make_unique<TAnimList>();
  for (int v = 0; v < train->Count(); ++v) {
    const TTrainObject& vehicle = train->Items(v);
    for (int p = 0; p < vehicle.Animations.Count(); ++p) {
      const TAnimObject& part = vehicle.Animations.Items(p);
      parts->AddAnimation(random, part.StripPicture, part.X, part.Top, part.FrameCount, part.Period, vehicle.Position);
    }
  }
  if (parts->Empty()) return nullptr;
  for (int p = 0; p < parts->Count(); ++p) {
    TAnimObject& part = parts->Items(p);
    part.Strip = CreatePicture(part.StripPicture);
    part.FrameRows = static_cast<uint16_t>(std::nearbyint(part.Strip->Height() / static_cast<double>(part.FrameCount) - 1));
  }
  return parts;
}

TTrain::TTrain(Canvas& canvas, ShowChance& chance, uint8_t category, bool direction, uint16_t row, bool fixedOrder)
    : TTrain(canvas, chance.random, CreateTrain(chance, category, direction, fixedOrder), direction, row) {}

TTrain::TTrain(Canvas& canvas, RandomGenerator& random, std::unique_ptr<TTrainList> train, bool direction,
               uint16_t row)
    : TActionObject(canvas, 0), direction_(direction), row_(row), train_(std::move(train)) {
  picture = CreateTrainBitmap(random, train_.get());
  parts_ = CreateAnimList(random, train_.get());
}

TTrain::TTrain(Canvas& canvas, std::unique_ptr<Bitmap> trainPicture, std::unique_ptr<TAnimList> parts, bool direction,
               uint16_t row)
    : TActionObject(canvas, 0), direction_(direction), row_(row), parts_(std::move(parts)) {
  picture = std::move(trainPicture);
}

std::string TTrain::GetDescription() const { return train_ ? train_->TrainNumber : std::string(); }

void TTrain::AddEdges(int32_t left, int32_t right, int32_t bandRight) {
  left = std::max(left, 1);
  right = std::min(right, bandRight);
  if (left >= right) return;
  if (edgesLeft_ >= edgesRight_) {
    edgesLeft_ = left;
    edgesRight_ = right;
  } else {
    edgesLeft_ = std::min(edgesLeft_, left);
    edgesRight_ = std::max(edgesRight_, right);
  }
}

void TTrain::DrawParts(int32_t right, int32_t bandTop) {
  if (!parts_) return;
  for (int p = 0; p < parts_->Count(); ++p) {
    TAnimObject& part = parts_->Items(p);
    if (part.Countdown == 0) {
      const int x = direction_ ? counter - part.VehiclePosition + part.X
                               : right + part.VehiclePosition + part.X - counter - 2;
      const int y = row_ - part.Top, w = part.Strip->Width();
      canvas.CopyBitmapPart(x, y, w, part.FrameRows, *part.Strip, 0, (part.FrameRows + 1) * part.Frame);
      // Both sides of the part may now differ from their neighbours.
      if (y < row_ && y + part.FrameRows > bandTop) AddEdges(x, x + w + 1, right);
      if (direction_) {
        part.Frame = static_cast<uint8_t>(part.Frame + 1 >= part.FrameCount ? 0 : part.Frame + 1);
      } else {
        if (part.Frame == 0) part.Frame = part.FrameCount;
        --part.Frame;
      }
      part.Countdown = part.Period;
    }
    --part.Countdown;  // a byte: from 0 it wraps to 255
  }
}

void TTrain::Step() {
  if (paletteDevice) {
    const PaletteToken previous = canvas.SelectBackgroundPalette(*picture);
    if (!paletteSelected_) {
      savedPalette_ = previous;
      paletteSelected_ = true;
    }
  }
  const int32_t right = canvas.ClipRect().right;
  const int32_t width = picture->Width();
  const int32_t bandTop = row_ - kTrainBandHeight;
  // The whole band scrolls, edge columns included, so every screen column
  // shows the picture column that is there (x = c + counter - W moving
  // right, x = R - 1 - counter + c moving left) and nothing before the
  // train arrives. Only the band's 122 rows are written: the row above it
  // holds the overhead wire. The copies read only what lies inside the
  // train picture; where the source would lie outside it, the screen keeps
  // what it has (the trailing black column, scrolled on).
  //
  // Where a band row is one colour, the scroll changes nothing: only the
  // columns around the edges need to move. The first step scrolls the whole
  // band and learns from the canvas where they are; after that they move
  // on with the scroll, one column a step, and leave at the far side.
  const int dx = direction_ ? 1 : -1;
  if (!edgesKnown_ || bandRight_ != right) {
    edgesKnown_ = true;
    bandRight_ = right;
    edgesLeft_ = edgesRight_ = 0;
    // Moving right the changed columns are the edges, moving left the
    // columns just left of them; either way the edges move on by dx.
    const Rect changed = canvas.ScrollHorizontally(Rect{0, bandTop, right, row_}, dx);
    if (!changed.Empty())
      AddEdges(changed.left + (direction_ ? 1 : 0), changed.right + (direction_ ? 1 : 0), right - (direction_ ? 0 : 1));
  } else if (edgesLeft_ < edgesRight_) {
    canvas.MoveHorizontally(Rect{edgesLeft_ - 1, bandTop, edgesRight_, row_}, dx);
    const int32_t left = edgesLeft_ + dx, rightEdge = edgesRight_ + dx;
    edgesLeft_ = edgesRight_ = 0;
    AddEdges(left, rightEdge, right - (direction_ ? 0 : 1));
  }
  if (direction_) {
    // Once the train is in, column 0 keeps the trailing black column: the
    // scroll never writes the column it uncovers, so copying it again would
    // change nothing.
    if (counter >= 1 && counter <= width) {
      canvas.CopyBitmapPart(0, bandTop, 1, kTrainBandHeight, *picture, width - counter, 2);
      // A new picture column (or the first) may differ from the one before it.
      AddEdges(1, 2, right);
    }
  } else {
    if (counter < width) {
      canvas.CopyBitmapPart(right - 1, bandTop, 1, kTrainBandHeight, *picture, counter, 2);
      AddEdges(right - 1, right, right);
    }
  }
  DrawParts(right, bandTop);
  if (right + width < counter) SetFinished();
  ++counter;
}

void TTrain::Release() {
  train_.reset();
  parts_.reset();
  canvas.SetPenColor(kBlack);
  canvas.SetBrushColor(kBlack);
  canvas.Rectangle(Rect{0, row_ - kTrainBandHeight, canvas.ClipRect().right, row_});
  if (paletteSelected_) canvas.RestoreBackgroundPalette(savedPalette_);
  TActionObject::Release();
}

}  // namespace kv
