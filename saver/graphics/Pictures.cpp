#include "saver/graphics/Pictures.h"

#include <string>

namespace kv {

ResourceNotFound::ResourceNotFound(int number)
    : std::runtime_error("no picture resource GRAPHIC " + std::to_string(number)), number_(number) {}

void LoadPicture(Bitmap& bitmap, int number) {
  // Decoded completely before the bitmap is touched, so a failure leaves it as it was.
  bitmap = PictureBitmap(number);
}

std::unique_ptr<Bitmap> CreatePicture(int number) { return std::make_unique<Bitmap>(PictureBitmap(number)); }

void MirrorBitmap(Bitmap* bitmap) {
  if (bitmap) bitmap->MirrorHorizontally();
}

}  // namespace kv
