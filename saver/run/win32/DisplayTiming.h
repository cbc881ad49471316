// The exact refresh rate of the display a window is on, and the time of its
// last vertical blank when the compositor tells it (kv::ChooseDisplayTiming
// picks among the answers).
#pragma once

#include <windows.h>

#include "saver/run/DisplayRate.h"

namespace kv {

DisplayTiming QueryDisplayTiming(HWND window);

}  // namespace kv
