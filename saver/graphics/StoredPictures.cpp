// Pictures decoded from the PNG files stored in the program.
#include "saver/graphics/Pictures.h"
#include "saver/graphics/PngDecoder.h"

namespace kv {

Bitmap PictureBitmap(int number) {
  const uint8_t* data = nullptr;
  size_t size = 0;
  // Picture numbers are 16-bit resource identifiers.
  if (number < 1 || number > 0xFFFF || !FindPictureData(number, &data, &size)) throw ResourceNotFound(number);
  return DecodePng(data, size);
}

}  // namespace kv
