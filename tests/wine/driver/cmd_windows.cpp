// Driver commands on windows: finding, waiting for, describing, listing and
// raising them.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "tests/wine/driver/Driver.h"

namespace kvdriver {
namespace {

// ---------------------------------------------------------------- windows

std::wstring CaptionOf(HWND w) {
  // The length from GetWindowTextLengthW can exceed the text actually copied. The buffer gets room
  // for the terminator and is then cut to the count GetWindowTextW returned, so a failure or an
  // untitled window gives an empty string.
  int n = GetWindowTextLengthW(w);
  std::wstring text(n + 1, L'\0');
  n = GetWindowTextW(w, text.data(), n + 1);
  text.resize(n > 0 ? n : 0);
  return text;
}

// Each criterion is off unless set, and a pid of 0 means any process. A default filter therefore
// matches every window.
struct WindowFilter {
  bool byClass = false, byCaption = false, visibleOnly = false;
  std::wstring cls, caption;
  DWORD pid = 0;

  // A window must pass every enabled check. Class and caption comparisons are exact and
  // case-sensitive.
  bool Matches(HWND w) const {
    if (byClass && ClassOf(w) != cls) return false;
    if (byCaption && CaptionOf(w) != caption) return false;
    if (visibleOnly && !IsWindowVisible(w)) return false;
    if (pid && ProcessOf(w) != pid) return false;
    return true;
  }
};

// These options take values. "--visible" is passed to ParseOptions as a separate flag. "--parent"
// and "--timeout" are read by the commands themselves, not by FilterFrom.
const std::initializer_list<const wchar_t*> kFilterOptions = {L"--class", L"--caption", L"--parent", L"--pid",
                                                              L"--timeout"};

// byClass and byCaption come from Has rather than from a non-empty value. That lets `--caption ""`
// select windows with an empty caption.
WindowFilter FilterFrom(const Options& o) {
  WindowFilter f;
  f.byClass = o.Has(L"--class");
  f.cls = o.Get(L"--class");
  f.byCaption = o.Has(L"--caption");
  f.caption = o.Get(L"--caption");
  f.visibleOnly = o.Has(L"--visible");
  f.pid = static_cast<DWORD>(o.Num(L"--pid", 0));
  return f;
}

// Order follows Windows(parent), so "first" in find-window means first in that order.
std::vector<HWND> Matching(const WindowFilter& f, HWND parent) {
  std::vector<HWND> found;
  for (HWND w : Windows(parent))
    if (f.Matches(w)) found.push_back(w);
  return found;
}

int FindWindowCmd(const Args& args) {
  Options o = ParseOptions(args, kFilterOptions, {L"--visible"});
  // At least one of class, caption or pid is required; "--visible" alone is rejected.
  if (!o.positional.empty() || (!o.Has(L"--class") && !o.Has(L"--caption") && !o.Has(L"--pid")))
    BadUsage(L"find-window needs --class, --caption or --pid");
  WindowFilter f = FilterFrom(o);
  HWND parent = HandleArg(o.Get(L"--parent", L"0"));
  // The default timeout of 0 allows one search pass before exit 1.
  DWORD deadline = GetTickCount() + static_cast<DWORD>(o.Num(L"--timeout", 0));
  for (;;) {
    std::vector<HWND> found = Matching(f, parent);
    if (!found.empty()) {
      PrintLine(HandleText(found.front()));
      return 0;
    }
    // Comparing the signed difference keeps working when GetTickCount wraps. For example, now
    // 0xFFFFFFF0 against a wrapped deadline of 0x10 gives -32, so the loop keeps waiting.
    if (static_cast<int32_t>(GetTickCount() - deadline) >= 0) return 1;
    Sleep(50);
  }
}
KV_DRIVER_COMMAND(L"find-window",
                  L"[--class C] [--caption T] [--pid N] [--parent HWND] [--visible] [--timeout MS]: "
                  L"prints the first matching window's handle (exit 1: none)",
                  FindWindowCmd);

int WaitGoneCmd(const Args& args) {
  Options o = ParseOptions(args, kFilterOptions, {L"--visible"});
  DWORD deadline = GetTickCount() + static_cast<DWORD>(o.Num(L"--timeout", 5000));
  // Exactly one positional argument selects handle mode. In that mode, of the filter options only
  // "--visible" is consulted.
  bool byHandle = o.positional.size() == 1;
  if (o.positional.size() > 1 || (!byHandle && !o.Has(L"--class") && !o.Has(L"--caption") && !o.Has(L"--pid")))
    BadUsage(L"wait-gone needs a handle or --class/--caption/--pid");
  HWND window = byHandle ? HandleArg(o.positional[0]) : nullptr;
  WindowFilter f = FilterFrom(o);
  HWND parent = HandleArg(o.Get(L"--parent", L"0"));
  for (;;) {
    // In handle mode the window counts as gone once destroyed, or with "--visible" once hidden. In
    // filter mode it counts as gone when nothing under the parent matches.
    bool gone = byHandle ? !IsWindow(window) || (f.visibleOnly && !IsWindowVisible(window))
                         : Matching(f, parent).empty();
    if (gone) return 0;
    if (static_cast<int32_t>(GetTickCount() - deadline) >= 0) {
      PrintLine(L"still there");
      return 1;
    }
    Sleep(50);
  }
}
KV_DRIVER_COMMAND(L"wait-gone",
                  L"HWND | [--class C] [--caption T] [--pid N] [--visible] [--timeout MS=5000]: "
                  L"waits until the window is destroyed (with --visible: hidden too) or no window matches",
                  WaitGoneCmd);

int WindowInfoCmd(const Args& args) {
  if (args.size() != 1) BadUsage(L"window-info HWND");
  HWND w = HandleArg(args[0]);
  if (!IsWindow(w)) {
    PrintLine(L"no such window");
    return 1;
  }
  RECT r, c;
  GetWindowRect(w, &r);
  GetClientRect(w, &c);
  POINT origin = {0, 0};
  // GetClientRect returns coordinates relative to the client area. Shifting them by the client
  // origin in screen coordinates puts "client" in the same space as "rect".
  ClientToScreen(w, &origin);
  OffsetRect(&c, origin.x, origin.y);
  LONG_PTR exStyle = GetWindowLongPtrW(w, GWL_EXSTYLE);
  wchar_t styles[64];
  swprintf(styles, 64, L"0x%08lX 0x%08lX", static_cast<unsigned long>(GetWindowLongPtrW(w, GWL_STYLE)),
           static_cast<unsigned long>(exStyle));
  PrintLine(L"rect " + RectText(r));
  PrintLine(L"client " + RectText(c));
  PrintLine(L"visible " + std::to_wstring(IsWindowVisible(w) ? 1 : 0));
  PrintLine(L"enabled " + std::to_wstring(IsWindowEnabled(w) ? 1 : 0));
  PrintLine(L"owner " + HandleText(GetWindow(w, GW_OWNER)));
  // GA_PARENT reports the desktop for top-level windows. Mapping that to null makes them print
  // like a window with no parent.
  PrintLine(L"parent " + HandleText(GetAncestor(w, GA_PARENT) == GetDesktopWindow() ? nullptr
                                                                                     : GetAncestor(w, GA_PARENT)));
  PrintLine(L"caption " + CaptionOf(w));
  PrintLine(L"class " + ClassOf(w));
  PrintLine(L"pid " + std::to_wstring(ProcessOf(w)));
  PrintLine(L"foreground " + std::to_wstring(GetForegroundWindow() == w ? 1 : 0));
  PrintLine(L"topmost " + std::to_wstring((exStyle & WS_EX_TOPMOST) ? 1 : 0));
  PrintLine(std::wstring(L"style ") + styles);
  return 0;
}
KV_DRIVER_COMMAND(L"window-info", L"HWND: prints rect, client (screen coordinates, right/bottom exclusive), "
                                  L"visible, enabled, owner, parent, caption, class, pid, foreground, topmost, "
                                  L"style (style and extended style), one per line",
                  WindowInfoCmd);

int ListWindowsCmd(const Args& args) {
  Options o = ParseOptions(args, kFilterOptions, {L"--visible"});
  WindowFilter f = FilterFrom(o);
  // "--parent" defaults to "0", which HandleArg converts.
  for (HWND w : Matching(f, HandleArg(o.Get(L"--parent", L"0"))))
    PrintLine(HandleText(w) + L"\t" + std::to_wstring(ProcessOf(w)) + L"\t" +
              std::to_wstring(IsWindowVisible(w) ? 1 : 0) + L"\t" + ClassOf(w) + L"\t" + CaptionOf(w));
  return 0;
}
KV_DRIVER_COMMAND(L"list-windows",
                  L"[--class C] [--caption T] [--pid N] [--parent HWND] [--visible]: one line per window: "
                  L"handle, pid, visible, class, caption (tab-separated)",
                  ListWindowsCmd);

int ForegroundCmd(const Args& args) {
  if (!args.empty()) BadUsage(L"foreground");
  PrintLine(HandleText(GetForegroundWindow()));
  return 0;
}
KV_DRIVER_COMMAND(L"foreground", L": prints the foreground window's handle (0: none)", ForegroundCmd);

int SetForegroundCmd(const Args& args) {
  if (args.size() != 1) BadUsage(L"set-foreground HWND");
  HWND w = HandleArg(args[0]);
  if (!IsWindow(w)) return 1;
  SetForegroundWindow(w);
  // The foreground change may not show up at once. The loop polls up to 40 times at 25 ms (one
  // second), and the final check decides the exit code.
  for (int i = 0; i < 40 && GetForegroundWindow() != w; ++i) Sleep(25);
  return GetForegroundWindow() == w ? 0 : 1;
}
KV_DRIVER_COMMAND(L"set-foreground", L"HWND: makes the window the foreground window (exit 1: refused)",
                  SetForegroundCmd);

int RaiseCmd(const Args& args) {
  if (args.size() != 1) BadUsage(L"raise HWND");
  HWND w = HandleArg(args[0]);
  // The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE. An invalid handle
  // makes SetWindowPos fail, which gives exit 1.
  return SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) ? 0 : 1;
}
KV_DRIVER_COMMAND(L"raise", L"HWND: puts the window on top of the z-order (below topmost windows) without "
                            L"activating it",
                  RaiseCmd);

}  // namespace
}  // namespace kvdriver
