#include "saver/run/win32/SystemScreen.h"

#include <windows.h>

#include <cstddef>

#include "common/win32/Gdi.h"

namespace kv {
namespace {

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info)) {
    auto* monitors = reinterpret_cast<std::vector<MonitorArea>*>(data);
    const RECT& r = info.rcMonitor;
    monitors->push_back(
        MonitorArea{Rect{r.left, r.top, r.right, r.bottom}, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  return TRUE;
}

Rect PrimaryScreen() { return Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

}  // namespace

std::vector<MonitorArea> SystemMonitors() {
  std::vector<MonitorArea> monitors;
  EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  // No monitor listed (a system without the call's support): the screen.
  if (monitors.empty()) monitors.push_back(MonitorArea{PrimaryScreen(), true});
  return monitors;
}

Rect SystemVirtualScreen() {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (width <= 0 || height <= 0) return PrimaryScreen();
  return Rect{left, top, left + width, top + height};
}

void DesktopCapture::ReadDesktop(const std::function<void(const DesktopPixels&)>& seed) {
  const ScreenCopy copy(RECT{area_.left, area_.top, area_.right, area_.bottom});
  if (copy.Pixels()) seed(DesktopPixels{copy.Pixels(), static_cast<size_t>(copy.Width()), area_});
}

}  // namespace kv
