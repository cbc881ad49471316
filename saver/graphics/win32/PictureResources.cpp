// The pictures are resources of type GRAPHIC in the program's own module,
// identified by their number.
#include <windows.h>

#include "saver/graphics/Pictures.h"

namespace kv {

bool FindPictureData(int number, const uint8_t** data, size_t* size) {
  // MAKEINTRESOURCE takes 16 bits; a larger number would be read as a name pointer.
  if (number < 1 || number > 0xFFFF) return false;
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(number), L"GRAPHIC");
  if (!found) return false;
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  const DWORD length = SizeofResource(module, found);
  if (!bytes || length == 0) return false;
  // Resource memory stays mapped as long as the module: nothing to free.
  *data = static_cast<const uint8_t*>(bytes);
  *size = length;
  return true;
}

}  // namespace kv
