#include "saver/graphics/ActionObject.h"

namespace kv {

TActionObject::TActionObject(Canvas& c, uint8_t m) : mode(m), canvas(c), paletteDevice(IsPaletteDevice()) {}

bool TActionObject::CheckFinished() {
  const bool finished = finished_;
  finished_ = false;
  return finished;
}

}  // namespace kv
