// Entry of the screen-saver program: parse the command line, seed the random
// generator, load the settings, then run the one action the run mode asks
// for. The program always ends with exit code 0.
#include <windows.h>
#include <shellapi.h>

#include <exception>
#include <string>
#include <vector>

#include "common/win32/WinText.h"
#include "saver/config/Settings.h"
#include "saver/config/win32/ConfigDialog.h"
#include "saver/config/win32/RegistrySettings.h"
#include "saver/graphics/win32/ScreenGdi.h"
#include "saver/run/CommandLine.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/win32/Application.h"
#include "saver/run/win32/RunModes.h"
#include "saver/run/win32/SaverWindow.h"

namespace {

class Win32Foreground : public kv::ForegroundWindowSource {
 public:
  uint64_t CurrentForegroundWindow() override { return reinterpret_cast<uintptr_t>(GetForegroundWindow()); }
};

// The arguments without the program name.
std::vector<std::string> CommandLineArguments() {
  std::vector<std::string> args;
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv) return args;
  for (int i = 1; i < argc; ++i) args.push_back(kv::WideToUtf8(argv[i]));
  LocalFree(argv);
  return args;
}

// What the run mode does not catch itself (a registry write refused, say)
// is reported to the user here, the way any failure that reaches the top
// of the program is.
void ReportFailure(const char* what) {
  MessageBoxW(nullptr, kv::Utf8ToWide(what).c_str(), kv::ApplicationTitle().empty() ? L"Kestrano Vexa" : kv::ApplicationTitle().c_str(),
              MB_OK | MB_ICONERROR);
}

// The main monitor (the one holding the origin) and the largest pixel size
// the screen layout gives it as asked.
kv::MainMonitorPixelSizes MainMonitorSizes() {
  kv::MainMonitorPixelSizes sizes;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) return sizes;
  sizes.width = info.rcMonitor.right - info.rcMonitor.left;
  sizes.height = info.rcMonitor.bottom - info.rcMonitor.top;
  sizes.largest = kv::LargestPixelSize(sizes.width, sizes.height);
  return sizes;
}

void Run() {
  Win32Foreground foreground;
  const kv::StartupArgs startup = kv::ParseCommandLine(CommandLineArguments(), foreground);
  // Picture loading asks whether the screen is a palette device.
  kv::InstallPaletteDeviceProbe();
  kv::LoadSaverSettings();
  kv::SetApplicationName(L"SCREENSAVER");

  switch (startup.Mode) {
    case kv::RunMode::ConfigPlain:
    case kv::RunMode::Config:
      kv::RunConfigDialog(startup.StartForegroundWindow, kv::Settings(), kv::ShowSaverModal, MainMonitorSizes());
      break;
    case kv::RunMode::Saver:
      kv::SetApplicationTitle(L"Kestrano");
      kv::RunSaver(kv::Settings());
      if (startup.StartForegroundWindow != 0)
        SetForegroundWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(startup.StartForegroundWindow)));
      break;
    case kv::RunMode::NoAction:
      break;
    case kv::RunMode::Preview:
      if (startup.ParentHandle != 0) kv::RunPreview(startup.ParentHandle);
      break;
    case kv::RunMode::ChangePassword:
      if (startup.ParentHandle != 0) kv::RunChangePassword(startup.ParentHandle);
      break;
    case kv::RunMode::Uninstall:
      kv::RunUninstall();
      break;
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  try {
    Run();
  } catch (const std::exception& e) {
    ReportFailure(e.what());
  }
  return 0;
}
