#include "saver/graphics/Canvas.h"

namespace kv {
namespace {
bool (*g_paletteProbe)() = nullptr;
}  // namespace

bool IsPaletteDevice() { return g_paletteProbe ? g_paletteProbe() : false; }
void SetPaletteDeviceProbe(bool (*probe)()) { g_paletteProbe = probe; }

}  // namespace kv
