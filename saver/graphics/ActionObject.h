// The common base of the scene actions (tracks, train, logo): each draws one
// small increment per timer tick and marks the end of each of its phases, so
// that the show sequence can move on exactly once per phase end.
#pragma once

#include <cstdint>
#include <memory>

#include "saver/base/Bitmap.h"
#include "saver/graphics/Canvas.h"

namespace kv {

class TActionObject {
 public:
  TActionObject(Canvas& canvas, uint8_t mode);
  virtual ~TActionObject() = default;
  TActionObject(const TActionObject&) = delete;
  TActionObject& operator=(const TActionObject&) = delete;

  // Answers the finished mark and clears it: each phase end is told once.
  bool CheckFinished();
  void SetFinished() { finished_ = true; }

  // The action's own clean-up (drawing included, where the action has any).
  // Derived classes do theirs and then call the base; the owner destroys
  // the object afterwards.
  virtual void Release() { picture.reset(); }

 protected:
  bool finished_ = false;
  int32_t counter = 0;
  uint8_t mode;
  Canvas& canvas;
  bool phase = false;
  Rect area;
  std::unique_ptr<Bitmap> picture;
  bool paletteDevice;
};

}  // namespace kv
