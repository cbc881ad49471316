// What the saver asks of the screen's GDI: whether it is a palette device,
// and how many GDI objects this process holds.
#pragma once

namespace kv {

// Makes kv::IsPaletteDevice() ask the screen (RASTERCAPS & RC_PALETTE).
void InstallPaletteDeviceProbe();

// The GDI objects this process holds (GetGuiResources; Wine answers 0).
int GdiObjectsAlive();

}  // namespace kv
