#include "saver/run/win32/DisplayTiming.h"

#include <dwmapi.h>

#include <vector>

#include "saver/run/win32/SystemLibrary.h"

namespace kv {
namespace {

// Every call below is looked up at run time: older systems lack them (DWM
// from Vista, display paths from Windows 7), and a missing import would keep
// the program from starting at all.
template <class Fn>
Fn Entry(HMODULE module, const char* name) {
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

Micros QpcToMicros(int64_t ticks) {
  LARGE_INTEGER frequency;
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return 0;
  const int64_t f = frequency.QuadPart;
  return static_cast<Micros>(ticks / f * 1'000'000 + ticks % f * 1'000'000 / f);
}

// The compositor's rate and last vblank (DwmGetCompositionTimingInfo, per
// Microsoft's DWM_TIMING_INFO documentation: rateRefresh is the monitor's
// refresh as a fraction, qpcVBlank a QueryPerformanceCounter time). Windows
// 8.1 and later want no window handle here.
void AskCompositor(DisplayRateAnswers& answers) {
  const ScopedLibrary dwm(SystemDirectoryFile(L"dwmapi.dll"));
  auto enabled = dwm.Entry<decltype(&DwmIsCompositionEnabled)>("DwmIsCompositionEnabled");
  auto timing = dwm.Entry<decltype(&DwmGetCompositionTimingInfo)>("DwmGetCompositionTimingInfo");
  BOOL on = FALSE;
  DWM_TIMING_INFO info = {};
  info.cbSize = sizeof(info);
  if (enabled && timing && SUCCEEDED(enabled(&on)) && on && SUCCEEDED(timing(nullptr, &info))) {
    answers.compositor = RefreshRate{info.rateRefresh.uiNumerator, info.rateRefresh.uiDenominator};
    if (info.qpcVBlank > 0) answers.compositorVBlank = QpcToMicros(static_cast<int64_t>(info.qpcVBlank));
  }
}

// The exact vertical rate of the active display path whose source is the
// window's monitor (QueryDisplayConfig; Microsoft's
// DISPLAYCONFIG_VIDEO_SIGNAL_INFO documentation: vSyncFreq is a fraction).
void AskDisplayPath(DisplayRateAnswers& answers, const wchar_t* device) {
  HMODULE user = GetModuleHandleW(L"user32.dll");
  auto sizes = Entry<decltype(&GetDisplayConfigBufferSizes)>(user, "GetDisplayConfigBufferSizes");
  auto query = Entry<decltype(&QueryDisplayConfig)>(user, "QueryDisplayConfig");
  auto deviceInfo = Entry<decltype(&DisplayConfigGetDeviceInfo)>(user, "DisplayConfigGetDeviceInfo");
  if (!sizes || !query || !deviceInfo || !device) return;
  std::vector<DISPLAYCONFIG_PATH_INFO> paths;
  std::vector<DISPLAYCONFIG_MODE_INFO> modes;
  LONG result = ERROR_INSUFFICIENT_BUFFER;
  // The configuration may change between the two calls: ask again then.
  for (int attempt = 0; attempt < 3 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
    UINT32 pathCount = 0, modeCount = 0;
    if (sizes(QDC_ONLY_ACTIVE_PATHS, &pathCount, &modeCount) != ERROR_SUCCESS) return;
    paths.resize(pathCount);
    modes.resize(modeCount);
    result = query(QDC_ONLY_ACTIVE_PATHS, &pathCount, paths.data(), &modeCount, modes.data(), nullptr);
    paths.resize(pathCount);
    modes.resize(modeCount);
  }
  if (result != ERROR_SUCCESS) return;
  for (const DISPLAYCONFIG_PATH_INFO& path : paths) {
    DISPLAYCONFIG_SOURCE_DEVICE_NAME source = {};
    source.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME;
    source.header.size = sizeof(source);
    source.header.adapterId = path.sourceInfo.adapterId;
    source.header.id = path.sourceInfo.id;
    if (deviceInfo(&source.header) != ERROR_SUCCESS || wcscmp(source.viewGdiDeviceName, device) != 0) continue;
    // With virtual modes (Windows 10) the index is split; the target mode's
    // index is the upper half.
    UINT32 index = path.targetInfo.modeInfoIdx;
    if (path.flags & DISPLAYCONFIG_PATH_SUPPORT_VIRTUAL_MODE) index = index >> 16 == 0xFFFF ? UINT32_MAX : index >> 16;
    if (index < modes.size() && modes[index].infoType == DISPLAYCONFIG_MODE_INFO_TYPE_TARGET) {
      const DISPLAYCONFIG_RATIONAL& v = modes[index].targetMode.targetVideoSignalInfo.vSyncFreq;
      answers.displayPath = RefreshRate{v.Numerator, v.Denominator};
    } else {
      answers.displayPath = RefreshRate{path.targetInfo.refreshRate.Numerator, path.targetInfo.refreshRate.Denominator};
    }
    return;
  }
}

}  // namespace

DisplayTiming QueryDisplayTiming(HWND window) {
  DisplayRateAnswers answers;
  AskCompositor(answers);
  MONITORINFOEXW monitor = {};
  monitor.cbSize = sizeof(monitor);
  const HMONITOR handle = MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY);
  const wchar_t* device = handle && GetMonitorInfoW(handle, &monitor) ? monitor.szDevice : nullptr;
  AskDisplayPath(answers, device);
  DEVMODEW mode = {};
  mode.dmSize = sizeof(mode);
  if (EnumDisplaySettingsW(device, ENUM_CURRENT_SETTINGS, &mode)) answers.displayModeHertz = mode.dmDisplayFrequency;
  return ChooseDisplayTiming(answers);
}

}  // namespace kv
