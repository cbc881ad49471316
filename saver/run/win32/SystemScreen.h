// The screen as the system has it: its monitors, the virtual screen over
// them, and what it shows, for shows that run over the desktop (Clear
// Screen off).
#pragma once

#include <functional>
#include <vector>

#include "saver/base/Bitmap.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/ShowSession.h"

namespace kv {

// The monitors as the system lists them; the primary screen when it lists
// none.
std::vector<MonitorArea> SystemMonitors();

// The rectangle around every monitor (screen coordinates).
Rect SystemVirtualScreen();

// What the screen shows in `area`, read when the session asks.
class DesktopCapture : public DesktopSource {
 public:
  explicit DesktopCapture(const Rect& area) : area_(area) {}
  void ReadDesktop(const std::function<void(const DesktopPixels&)>& seed) override;

 private:
  Rect area_;
};

}  // namespace kv
