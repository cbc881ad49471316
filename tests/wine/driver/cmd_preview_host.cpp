// A host that treats a saver's preview as Screen Saver Settings does: a
// dialog with a preview area (a child window) starts "SAVER /p AREA", waits
// for the saver's child window in the area, may lay its controls out anew
// (the area resized, as when the dialog moves to a monitor of another DPI),
// and ends the preview the way the dialog does when another saver is picked
// (closing that child), or by hiding or destroying the area; then the next
// saver starts.
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "tests/wine/driver/Driver.h"

#include <psapi.h>

namespace kvdriver {
namespace {

constexpr COLORREF kAreaColour = RGB(0x2a, 0x5c, 0xaa);
constexpr wchar_t kDialogClass[] = L"KvSettingsHost";
constexpr wchar_t kAreaClass[] = L"KvSettingsPreviewArea";

LRESULT CALLBACK AreaProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) {
    RECT c;
    GetClientRect(w, &c);
    HBRUSH brush = CreateSolidBrush(kAreaColour);
    FillRect(reinterpret_cast<HDC>(wp), &c, brush);
    DeleteObject(brush);
    return 1;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

// Runs the host's messages for up to `ms`, or until done() says so; false
// when the time ran out.
template <class Done>
bool PumpUntil(DWORD ms, Done done) {
  const DWORD start = GetTickCount();
  while (!done()) {
    const DWORD spent = GetTickCount() - start;
    if (spent >= ms) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  return true;
}

constexpr uint32_t kAreaPixel = (GetRValue(kAreaColour) << 16) | (GetGValue(kAreaColour) << 8) | GetBValue(kAreaColour);

// The screen's pixels where the area is (the part on the screen).
bool GrabArea(HWND area, std::vector<uint32_t>& pixels) {
  RECT c;
  GetClientRect(area, &c);
  MapWindowPoints(area, nullptr, reinterpret_cast<POINT*>(&c), 2);
  RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  IntersectRect(&c, &c, &screen);
  return GrabScreen(c, pixels);
}

// How many pixels of the area still show the area's own colour.
long CountAreaColour(HWND area) {
  std::vector<uint32_t> pixels;
  if (!GrabArea(area, pixels)) return -1;
  long n = 0;
  for (uint32_t p : pixels) n += (p & 0xFFFFFF) == kAreaPixel;
  return n;
}

// A train in the area: pixels lit (neither the show's black nor the area's
// own colour), and a lit picture that changes, as a train that drives does.
struct TrainSighting {
  long mostLit = 0;
  bool moved = false;
};
TrainSighting WatchForTrain(HWND area, DWORD ms) {
  TrainSighting seen;
  std::vector<uint32_t> firstLit, pixels;
  PumpUntil(ms, [&] {
    if (!GrabArea(area, pixels)) return false;
    long lit = 0;
    for (uint32_t p : pixels) lit += (p & 0xFFFFFF) != 0 && (p & 0xFFFFFF) != kAreaPixel;
    if (lit == 0) return false;
    seen.mostLit = std::max(seen.mostLit, lit);
    if (firstLit.empty()) firstLit = pixels;
    seen.moved = pixels != firstLit;
    return seen.moved;
  });
  return seen;
}

// How many pixels of the area outside its top-left `w` x `h` are lit: neither
// black nor the area's own colour (a train drawn there).
long CountLitBeyond(HWND area, int w, int h) {
  RECT c;
  GetClientRect(area, &c);
  MapWindowPoints(area, nullptr, reinterpret_cast<POINT*>(&c), 2);
  std::vector<uint32_t> pixels;
  if (!GrabScreen(c, pixels)) return -1;
  const int width = c.right - c.left;
  long n = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    const int x = static_cast<int>(i % width), y = static_cast<int>(i / width);
    const uint32_t p = pixels[i] & 0xFFFFFF;
    n += (x >= w || y >= h) && p != 0 && p != kAreaPixel;
  }
  return n;
}

// "WxH" as two positive numbers; false otherwise.
bool ParseSize(const std::wstring& text, int& w, int& h) {
  return swscanf(text.c_str(), L"%dx%d", &w, &h) == 2 && w > 0 && h > 0;
}

int SettingsHostCmd(const Args& args) {
  Options o =
      ParseOptions(args, {L"--width", L"--height", L"--margin", L"--runs", L"--end-by", L"--show-ms", L"--grow-to"});
  if (o.positional.size() != 1) BadUsage(L"settings-host SAVER [options]");
  const std::wstring saver = o.positional[0];
  const int width = static_cast<int>(o.Num(L"--width", 152)), height = static_cast<int>(o.Num(L"--height", 112));
  const int margin = static_cast<int>(o.Num(L"--margin", 24));
  const int runs = static_cast<int>(o.Num(L"--runs", 1));
  const DWORD showMs = static_cast<DWORD>(o.Num(L"--show-ms", 300));
  const std::wstring endBy = o.Get(L"--end-by", L"close-child");
  if (endBy != L"close-child" && endBy != L"hide-area" && endBy != L"destroy-area") BadUsage(L"--end-by");
  int grownWidth = 0, grownHeight = 0;
  if (o.Has(L"--grow-to") && !ParseSize(o.Get(L"--grow-to"), grownWidth, grownHeight)) BadUsage(L"--grow-to WxH");

  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSW wc = {};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = kDialogClass;
  RegisterClassW(&wc);
  wc.lpfnWndProc = AreaProc;
  wc.hbrBackground = nullptr;
  wc.lpszClassName = kAreaClass;
  RegisterClassW(&wc);

  const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  RECT frame = {0, 0, width + 2 * margin, height + 2 * margin};
  AdjustWindowRect(&frame, style, FALSE);
  HWND dialog = CreateWindowExW(0, kDialogClass, L"Screen Saver Settings", style, 40, 40, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (!dialog) return 1;
  ShowWindow(dialog, SW_SHOW);
  UpdateWindow(dialog);
  PrintLine(L"dialog " + HandleText(dialog));
  HDC screen = GetDC(nullptr);
  PrintLine(L"dpi " + std::to_wstring(GetDeviceCaps(screen, LOGPIXELSX)));
  ReleaseDC(nullptr, screen);

  int leftRunning = 0;
  for (int run = 1; run <= runs; ++run) {
    HWND area = CreateWindowExW(0, kAreaClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, margin, margin, width,
                                height, dialog, nullptr, instance, nullptr);
    if (!area) return 1;
    UpdateWindow(area);
    std::wstring cmd = L"\"" + saver + L"\" /p " + HandleText(area);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return 1;
    CloseHandle(pi.hThread);
    const std::wstring prefix = L"run " + std::to_wstring(run) + L" ";

    HWND child = nullptr;
    PumpUntil(15000, [&] { return (child = GetWindow(area, GW_CHILD)) != nullptr; });
    if (!child) {
      PrintLine(prefix + L"no child");
    } else {
      RECT client, cover;
      GetClientRect(area, &client);
      GetWindowRect(child, &cover);
      MapWindowPoints(nullptr, area, reinterpret_cast<POINT*>(&cover), 2);
      PrintLine(prefix + L"client " + RectText(client) + L" child " + RectText(cover) + L" class " + ClassOf(child) +
                L" process " + (ProcessOf(child) == pi.dwProcessId ? L"saver" : L"other"));
      // Drawn into: none of the area's own colour left where it is on the
      // screen (the show is black with a train).
      long notDrawn = -1;
      const bool drawn = PumpUntil(5000, [&] { return (notDrawn = CountAreaColour(area)) == 0; });
      PrintLine(prefix + L"area-colour-left " + std::to_wstring(notDrawn) + (drawn ? L"" : L" (after 5 s)"));
      // The show's first frames are black; its first train comes within a
      // second.
      const TrainSighting train = WatchForTrain(area, 5000);
      PrintLine(prefix + L"train-pixels " + std::to_wstring(train.mostLit) + L" moving " +
                (train.moved ? L"yes" : L"no"));
      if (grownWidth > 0) {
        // The dialog lays its controls out anew: a larger dialog, a larger
        // area. The saver's child must follow the area's client size and the
        // show be drawn over all of it.
        RECT grownFrame = {0, 0, grownWidth + 2 * margin, grownHeight + 2 * margin};
        AdjustWindowRect(&grownFrame, style, FALSE);
        SetWindowPos(dialog, nullptr, 0, 0, grownFrame.right - grownFrame.left, grownFrame.bottom - grownFrame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(area, nullptr, 0, 0, grownWidth, grownHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RECT client, cover = {};
        GetClientRect(area, &client);
        const bool followed = PumpUntil(5000, [&] {
          if (!IsWindow(child)) return false;
          GetWindowRect(child, &cover);
          MapWindowPoints(nullptr, area, reinterpret_cast<POINT*>(&cover), 2);
          return EqualRect(&cover, &client) != FALSE;
        });
        PrintLine(prefix + L"grown client " + RectText(client) + L" child " + RectText(cover) +
                  (followed ? L"" : L" (after 5 s)"));
        const bool grownDrawn = PumpUntil(5000, [&] { return (notDrawn = CountAreaColour(area)) == 0; });
        PrintLine(prefix + L"grown-area-colour-left " + std::to_wstring(notDrawn) + (grownDrawn ? L"" : L" (after 5 s)"));
        long lit = 0;
        PumpUntil(10000, [&] { return (lit = CountLitBeyond(area, width, height)) > 0; });
        PrintLine(prefix + L"grown-part-lit " + std::to_wstring(lit));
      }
      PumpUntil(showMs, [] { return false; });
    }
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    if (GetProcessMemoryInfo(pi.hProcess, &memory, sizeof(memory)))
      PrintLine(prefix + L"peak-working-set-mb " + std::to_wstring(memory.PeakWorkingSetSize >> 20) +
                L" peak-private-mb " + std::to_wstring(memory.PeakPagefileUsage >> 20));

    const DWORD ending = GetTickCount();
    if (endBy == L"close-child") {
      if (child) PostMessageW(child, WM_CLOSE, 0, 0);
    } else if (endBy == L"hide-area") {
      ShowWindow(area, SW_HIDE);
    } else {
      DestroyWindow(area);
      area = nullptr;
    }
    DWORD childGone = 0;
    if (child && PumpUntil(10000, [&] { return !IsWindow(child); })) childGone = GetTickCount() - ending;
    const bool ended =
        PumpUntil(10000, [&] { return WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0; });
    const DWORD processGone = GetTickCount() - ending;
    PrintLine(prefix + L"child-gone-ms " + (child && !IsWindow(child) ? std::to_wstring(childGone) : L"never") +
              L" process-gone-ms " + (ended ? std::to_wstring(processGone) : L"never"));
    if (!ended) {
      ++leftRunning;
      TerminateProcess(pi.hProcess, 1);
    }
    CloseHandle(pi.hProcess);
    if (area) DestroyWindow(area);
  }
  PrintLine(L"left-running " + std::to_wstring(leftRunning));
  DestroyWindow(dialog);
  return 0;
}
KV_DRIVER_COMMAND(L"settings-host",
                  L"SAVER [--width W=152] [--height H=112] [--margin M=24] [--runs N=1] [--show-ms MS=300] "
                  L"[--grow-to WxH] [--end-by close-child|hide-area|destroy-area]: prints 'dialog HWND' and 'dpi N' "
                  L"(the screen's logical DPI); a dialog with a W x H preview area that, N times, "
                  L"starts 'SAVER /p AREA', waits for the saver's child in the area, prints 'run I client L T R B "
                  L"child L T R B class C process saver|other' (child in area coordinates), 'run I "
                  L"area-colour-left N' (area pixels not drawn over), 'run I train-pixels N moving yes|no' (the "
                  L"most pixels lit in the area and whether a lit picture changed, watched up to 5 s); with "
                  L"--grow-to it then resizes the dialog and its area to WxH and prints 'run I grown client L T R B child L T R B' (once the child covers it, "
                  L"or after 5 s), 'run I grown-area-colour-left N' and 'run I grown-part-lit N' (pixels lit outside "
                  L"the first W x H, within 10 s); then 'run I peak-working-set-mb A peak-private-mb B', "
                  L"then ends the preview as Screen Saver Settings does (closing the child; or hiding or destroying "
                  L"the area) and prints 'run I child-gone-ms A process-gone-ms B'; at last 'left-running K'",
                  SettingsHostCmd);

}  // namespace
}  // namespace kvdriver
