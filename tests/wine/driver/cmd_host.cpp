// The driver's host window: stands in for the Display control panel's preview
// monitor and for the window that had the foreground.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "tests/wine/driver/Driver.h"

namespace kvdriver {
namespace {

// ---------------------------------------------------------------- host window

struct HostOptions {
  DWORD hideAfter = 0, destroyAfter = 0;
  std::wstring hideOnFile, destroyOnFile;
  COLORREF background = RGB(0x80, 0x80, 0x80);
  bool logInput = false;
  bool logActivation = false;
};
HostOptions g_host;
const UINT_PTR kHideTimer = 1, kDestroyTimer = 2, kFileTimer = 3;

bool FileExists(const std::wstring& path) {
  return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

LRESULT CALLBACK HostProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kHideTimer) {
        KillTimer(w, kHideTimer);
        ShowWindow(w, SW_HIDE);
      } else if (wp == kDestroyTimer) {
        DestroyWindow(w);
      } else if (wp == kFileTimer) {
        if (FileExists(g_host.hideOnFile) && IsWindowVisible(w)) ShowWindow(w, SW_HIDE);
        if (FileExists(g_host.destroyOnFile)) DestroyWindow(w);
      }
      return 0;
    case WM_ERASEBKGND: {
      RECT c;
      GetClientRect(w, &c);
      HBRUSH brush = CreateSolidBrush(g_host.background);
      FillRect(reinterpret_cast<HDC>(wp), &c, brush);
      DeleteObject(brush);
      return 1;
    }
    case WM_KEYDOWN:
    case WM_KEYUP:
      if (g_host.logInput) {
        wchar_t line[48];
        swprintf(line, 48, L"%ls 0x%02X", msg == WM_KEYDOWN ? L"keydown" : L"keyup", static_cast<unsigned>(wp));
        PrintLine(line);
      }
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (g_host.logInput)
        PrintLine(std::wstring(msg == WM_LBUTTONDOWN ? L"lbuttondown " : L"rbuttondown ") +
                  std::to_wstring(static_cast<short>(LOWORD(lp))) + L" " +
                  std::to_wstring(static_cast<short>(HIWORD(lp))));
      break;
    case WM_ACTIVATE:
      // Which window the system hands the activation to, as the window itself
      // hears it.
      if (g_host.logActivation) PrintLine(LOWORD(wp) == WA_INACTIVE ? L"deactivated" : L"activated");
      break;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

int HostWindowCmd(const Args& args) {
  Options o = ParseOptions(
      args, {L"--hide-after", L"--destroy-after", L"--hide-on-file", L"--destroy-on-file", L"--background", L"--x",
             L"--y"},
      {L"--popup", L"--log-input", L"--log-activation"});
  const Args& a = o.positional;
  if (a.size() < 2 || a.size() > 3) BadUsage(L"host-window W H [CAPTION] [options]");
  int width = static_cast<int>(Number(a[0])), height = static_cast<int>(Number(a[1]));
  std::wstring caption = a.size() > 2 ? a[2] : L"kvdriver host";
  g_host.hideAfter = static_cast<DWORD>(o.Num(L"--hide-after", 0));
  g_host.destroyAfter = static_cast<DWORD>(o.Num(L"--destroy-after", 0));
  g_host.hideOnFile = o.Get(L"--hide-on-file");
  g_host.destroyOnFile = o.Get(L"--destroy-on-file");
  g_host.logInput = o.Has(L"--log-input");
  long long bg = o.Num(L"--background", 0x808080);
  g_host.background = RGB((bg >> 16) & 0xFF, (bg >> 8) & 0xFF, bg & 0xFF);

  WNDCLASSW wc = {};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"KvDriverHost";
  RegisterClassW(&wc);

  DWORD style = o.Has(L"--popup") ? WS_POPUP : WS_OVERLAPPEDWINDOW;
  RECT r = {0, 0, width, height};
  AdjustWindowRectEx(&r, style, FALSE, 0);
  HWND w = CreateWindowExW(0, wc.lpszClassName, caption.c_str(), style, static_cast<int>(o.Num(L"--x", 40)),
                           static_cast<int>(o.Num(L"--y", 40)), r.right - r.left, r.bottom - r.top, nullptr,
                           nullptr, wc.hInstance, nullptr);
  if (!w) return 1;
  ShowWindow(w, SW_SHOW);
  UpdateWindow(w);
  // A window manager may still adjust the frame; make sure the client area
  // is exactly what was asked for.
  RECT c;
  GetClientRect(w, &c);
  if (c.right != width || c.bottom != height) {
    RECT wr;
    GetWindowRect(w, &wr);
    SetWindowPos(w, nullptr, 0, 0, (wr.right - wr.left) + width - c.right, (wr.bottom - wr.top) + height - c.bottom,
                 SWP_NOMOVE | SWP_NOZORDER);
  }
  SetForegroundWindow(w);
  if (g_host.hideAfter) SetTimer(w, kHideTimer, g_host.hideAfter, nullptr);
  if (g_host.destroyAfter) SetTimer(w, kDestroyTimer, g_host.destroyAfter, nullptr);
  if (!g_host.hideOnFile.empty() || !g_host.destroyOnFile.empty()) SetTimer(w, kFileTimer, 50, nullptr);
  PrintLine(HandleText(w));
  // After the handle, which comes first.
  g_host.logActivation = o.Has(L"--log-activation");

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
KV_DRIVER_COMMAND(L"host-window",
                  L"W H [CAPTION] [--popup] [--log-input] [--log-activation] [--x X] [--y Y] [--background 0xRRGGBB=0x808080] [--hide-after MS] "
                  L"[--destroy-after MS] [--hide-on-file PATH] [--destroy-on-file PATH]: shows a top-level "
                  L"window whose client area is W x H, prints its handle, runs until it is closed or destroyed; "
                  L"--log-input prints 'keydown 0xVK', 'keyup 0xVK', 'lbuttondown X Y', 'rbuttondown X Y' (client) as "
                  L"they arrive; --log-activation prints 'activated' and 'deactivated' as the window gains and "
                  L"loses the activation",
                  HostWindowCmd);

}  // namespace
}  // namespace kvdriver
