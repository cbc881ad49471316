#include "saver/graphics/win32/ScreenGdi.h"

#include <windows.h>

#include "common/win32/Gdi.h"
#include "saver/graphics/Canvas.h"

namespace kv {
namespace {

bool ScreenIsPaletteDevice() {
  const ScopedWindowDc screen(nullptr);
  return (GetDeviceCaps(screen.get(), RASTERCAPS) & RC_PALETTE) != 0;
}

}  // namespace

void InstallPaletteDeviceProbe() { SetPaletteDeviceProbe(&ScreenIsPaletteDevice); }

int GdiObjectsAlive() { return static_cast<int>(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)); }

}  // namespace kv
