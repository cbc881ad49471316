// libFuzzer target for the PNG decoder: any input must either decode to a
// consistent bitmap or raise InvalidImage. Anything else (a crash, a
// sanitizer report, another exception, a leak) is a fault.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "saver/graphics/PngDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const kv::Bitmap b = kv::DecodePng(data, size);
    const size_t pixels = static_cast<size_t>(b.Width()) * b.Height();
    if (b.Empty() || b.Pixels().size() != pixels || b.Indices().size() != pixels || b.Palette().empty())
      std::abort();
    if (*std::max_element(b.Indices().begin(), b.Indices().end()) >= b.Palette().size()) std::abort();
  } catch (const kv::InvalidImage&) {
  }
  return 0;
}
