#include "saver/graphics/Pictures.h"

#include <string>

#include "saver/graphics/PngDecoder.h"

namespace kv {
namespace {

// Picture numbers are 16-bit resource identifiers.
Bitmap DecodePicture(int number) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (number < 1 || number > 0xFFFF || !FindPictureData(number, &data, &size)) throw ResourceNotFound(number);
  return DecodePng(data, size);
}

}  // namespace

ResourceNotFound::ResourceNotFound(int number)
    : std::runtime_error("no picture resource GRAPHIC " + std::to_string(number)), number_(number) {}

void LoadPicture(Bitmap& bitmap, int number) {
  // Decoded completely before the bitmap is touched, so a failure leaves it as it was.
  bitmap = DecodePicture(number);
}

std::unique_ptr<Bitmap> CreatePicture(int number) { return std::make_unique<Bitmap>(DecodePicture(number)); }

void MirrorBitmap(Bitmap* bitmap) {
  if (bitmap) bitmap->MirrorHorizontally();
}

}  // namespace kv
