// Pictures by number: every picture of the saver is a PNG stored inside the
// program (a resource of type GRAPHIC on Windows, linked-in bytes natively),
// decoded on demand and never cached. The web page carries them already
// decoded (by the same decoder, when the page is built).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "saver/base/Bitmap.h"

namespace kv {

// No picture under that number.
class ResourceNotFound : public std::runtime_error {
 public:
  explicit ResourceNotFound(int number);
  int Number() const { return number_; }

 private:
  int number_;
};

// The stored bytes of picture `number`; false when there is none. Provided
// by the platform: the program's resources on Windows, a linked-in table
// natively.
bool FindPictureData(int number, const uint8_t** data, size_t* size);

// Picture `number` as a bitmap with its palette and indices; raises
// ResourceNotFound when there is none. Provided with the pictures: decoding
// the stored PNG (StoredPictures.cpp), or from the pixels the web page was
// built with.
Bitmap PictureBitmap(int number);

// Replaces bitmap's image with the picture; leaves it untouched on failure.
void LoadPicture(Bitmap& bitmap, int number);
// A new bitmap holding the picture.
std::unique_ptr<Bitmap> CreatePicture(int number);
// Mirrors left to right in place; nothing when there is no bitmap.
void MirrorBitmap(Bitmap* bitmap);

}  // namespace kv
