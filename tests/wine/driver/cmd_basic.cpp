// General driver commands: windows, input, screen pixels, registry, and a
// host window that stands in for the Display control panel's preview monitor
// and for the window that had the foreground.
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

std::wstring ClassOf(HWND w) {
  wchar_t buf[256] = {};
  GetClassNameW(w, buf, 256);
  return buf;
}

std::wstring CaptionOf(HWND w) {
  int n = GetWindowTextLengthW(w);
  std::wstring text(n + 1, L'\0');
  n = GetWindowTextW(w, text.data(), n + 1);
  text.resize(n > 0 ? n : 0);
  return text;
}

DWORD ProcessOf(HWND w) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  return pid;
}

struct WindowFilter {
  bool byClass = false, byCaption = false, visibleOnly = false;
  std::wstring cls, caption;
  DWORD pid = 0;

  bool Matches(HWND w) const {
    if (byClass && ClassOf(w) != cls) return false;
    if (byCaption && CaptionOf(w) != caption) return false;
    if (visibleOnly && !IsWindowVisible(w)) return false;
    if (pid && ProcessOf(w) != pid) return false;
    return true;
  }
};

const std::initializer_list<const wchar_t*> kFilterOptions = {L"--class", L"--caption", L"--parent", L"--pid",
                                                              L"--timeout"};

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

// Top-level windows, or the children (all levels) of parent.
std::vector<HWND> Windows(HWND parent) {
  std::vector<HWND> all;
  auto collect = [](HWND w, LPARAM p) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
    return TRUE;
  };
  if (parent)
    EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&all));
  else
    EnumWindows(collect, reinterpret_cast<LPARAM>(&all));
  return all;
}

std::vector<HWND> Matching(const WindowFilter& f, HWND parent) {
  std::vector<HWND> found;
  for (HWND w : Windows(parent))
    if (f.Matches(w)) found.push_back(w);
  return found;
}

int FindWindowCmd(const Args& args) {
  Options o = ParseOptions(args, kFilterOptions, {L"--visible"});
  if (!o.positional.empty() || (!o.Has(L"--class") && !o.Has(L"--caption") && !o.Has(L"--pid")))
    BadUsage(L"find-window needs --class, --caption or --pid");
  WindowFilter f = FilterFrom(o);
  HWND parent = HandleArg(o.Get(L"--parent", L"0"));
  DWORD deadline = GetTickCount() + static_cast<DWORD>(o.Num(L"--timeout", 0));
  for (;;) {
    std::vector<HWND> found = Matching(f, parent);
    if (!found.empty()) {
      PrintLine(HandleText(found.front()));
      return 0;
    }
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
  bool byHandle = o.positional.size() == 1;
  if (o.positional.size() > 1 || (!byHandle && !o.Has(L"--class") && !o.Has(L"--caption") && !o.Has(L"--pid")))
    BadUsage(L"wait-gone needs a handle or --class/--caption/--pid");
  HWND window = byHandle ? HandleArg(o.positional[0]) : nullptr;
  WindowFilter f = FilterFrom(o);
  HWND parent = HandleArg(o.Get(L"--parent", L"0"));
  for (;;) {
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

std::wstring RectText(const RECT& r) {
  return std::to_wstring(r.left) + L" " + std::to_wstring(r.top) + L" " + std::to_wstring(r.right) + L" " +
         std::to_wstring(r.bottom);
}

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
  for (int i = 0; i < 40 && GetForegroundWindow() != w; ++i) Sleep(25);
  return GetForegroundWindow() == w ? 0 : 1;
}
KV_DRIVER_COMMAND(L"set-foreground", L"HWND: makes the window the foreground window (exit 1: refused)",
                  SetForegroundCmd);

int RaiseCmd(const Args& args) {
  if (args.size() != 1) BadUsage(L"raise HWND");
  HWND w = HandleArg(args[0]);
  return SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE) ? 0 : 1;
}
KV_DRIVER_COMMAND(L"raise", L"HWND: puts the window on top of the z-order (below topmost windows) without "
                            L"activating it",
                  RaiseCmd);

// ---------------------------------------------------------------- messages

struct NamedNumber {
  const wchar_t* name;
  UINT value;
};

const NamedNumber kMessages[] = {
    {L"WM_CLOSE", WM_CLOSE},         {L"WM_DESTROY", WM_DESTROY},     {L"WM_QUIT", WM_QUIT},
    {L"WM_KEYDOWN", WM_KEYDOWN},     {L"WM_KEYUP", WM_KEYUP},         {L"WM_CHAR", WM_CHAR},
    {L"WM_MOUSEMOVE", WM_MOUSEMOVE}, {L"WM_LBUTTONDOWN", WM_LBUTTONDOWN}, {L"WM_LBUTTONUP", WM_LBUTTONUP},
    {L"WM_RBUTTONDOWN", WM_RBUTTONDOWN}, {L"WM_RBUTTONUP", WM_RBUTTONUP}, {L"WM_SYSCOMMAND", WM_SYSCOMMAND},
    {L"WM_COMMAND", WM_COMMAND},     {L"WM_ACTIVATE", WM_ACTIVATE},   {L"WM_ACTIVATEAPP", WM_ACTIVATEAPP},
    {L"WM_PAINT", WM_PAINT},         {L"WM_TIMER", WM_TIMER},         {L"WM_SETCURSOR", WM_SETCURSOR},
    {L"WM_USER", WM_USER},           {L"BM_CLICK", BM_CLICK},         {L"WM_GETTEXTLENGTH", WM_GETTEXTLENGTH},
};

// A message number, a WM_ name from the table, or "reg:NAME" for a
// registered window message.
UINT MessageArg(const std::wstring& text) {
  if (text.compare(0, 4, L"reg:") == 0) return RegisterWindowMessageW(text.c_str() + 4);
  for (const NamedNumber& m : kMessages)
    if (text == m.name) return m.value;
  return static_cast<UINT>(Number(text));
}

// "broadcast" reaches every top-level window.
HWND TargetArg(const std::wstring& text) { return text == L"broadcast" ? HWND_BROADCAST : HandleArg(text); }

int PostCmd(const Args& args) {
  if (args.size() < 2 || args.size() > 4) BadUsage(L"post HWND|broadcast MSG [WPARAM [LPARAM]]");
  WPARAM wp = args.size() > 2 ? static_cast<WPARAM>(Number(args[2])) : 0;
  LPARAM lp = args.size() > 3 ? static_cast<LPARAM>(Number(args[3])) : 0;
  return PostMessageW(TargetArg(args[0]), MessageArg(args[1]), wp, lp) ? 0 : 1;
}
KV_DRIVER_COMMAND(L"post",
                  L"HWND|broadcast MSG [WPARAM [LPARAM]]: posts a message (MSG: number, WM_ name or reg:NAME)",
                  PostCmd);

int SendCmd(const Args& args) {
  Options o = ParseOptions(args, {L"--timeout"});
  const Args& a = o.positional;
  if (a.size() < 2 || a.size() > 4) BadUsage(L"send HWND|broadcast MSG [WPARAM [LPARAM]] [--timeout MS]");
  WPARAM wp = a.size() > 2 ? static_cast<WPARAM>(Number(a[2])) : 0;
  LPARAM lp = a.size() > 3 ? static_cast<LPARAM>(Number(a[3])) : 0;
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(TargetArg(a[0]), MessageArg(a[1]), wp, lp, SMTO_ABORTIFHUNG,
                           static_cast<UINT>(o.Num(L"--timeout", 5000)), &result))
    return 1;
  PrintLine(std::to_wstring(static_cast<long long>(result)));
  return 0;
}
KV_DRIVER_COMMAND(L"send", L"HWND|broadcast MSG [WPARAM [LPARAM]] [--timeout MS=5000]: sends a message, prints "
                           L"the result",
                  SendCmd);

// ---------------------------------------------------------------- keyboard

const NamedNumber kKeys[] = {
    {L"ESC", VK_ESCAPE},   {L"ESCAPE", VK_ESCAPE}, {L"RETURN", VK_RETURN}, {L"ENTER", VK_RETURN},
    {L"SPACE", VK_SPACE},  {L"TAB", VK_TAB},       {L"BACK", VK_BACK},     {L"DELETE", VK_DELETE},
    {L"LEFT", VK_LEFT},    {L"RIGHT", VK_RIGHT},   {L"UP", VK_UP},         {L"DOWN", VK_DOWN},
    {L"HOME", VK_HOME},    {L"END", VK_END},       {L"SHIFT", VK_SHIFT},   {L"CTRL", VK_CONTROL},
    {L"CONTROL", VK_CONTROL}, {L"ALT", VK_MENU},   {L"MENU", VK_MENU},     {L"F1", VK_F1},
    {L"F2", VK_F2},        {L"F3", VK_F3},         {L"F4", VK_F4},         {L"F5", VK_F5},
    {L"F10", VK_F10},      {L"F12", VK_F12},
};

// A key name from the table, a single letter or digit, or a virtual-key
// number.
WORD KeyArg(const std::wstring& text) {
  std::wstring upper = text;
  for (wchar_t& c : upper) c = towupper(c);
  for (const NamedNumber& k : kKeys)
    if (upper == k.name) return static_cast<WORD>(k.value);
  if (upper.size() == 1 && ((upper[0] >= L'A' && upper[0] <= L'Z') || (upper[0] >= L'0' && upper[0] <= L'9')))
    return upper[0];
  return static_cast<WORD>(Number(text));
}

// "ALT+F4" -> {VK_MENU, VK_F4}.
std::vector<WORD> Chord(const std::wstring& text) {
  std::vector<WORD> keys;
  size_t start = 0;
  for (;;) {
    size_t plus = text.find(L'+', start);
    keys.push_back(KeyArg(text.substr(start, plus == std::wstring::npos ? std::wstring::npos : plus - start)));
    if (plus == std::wstring::npos) break;
    start = plus + 1;
  }
  return keys;
}

LPARAM KeyLParam(WORD vk, bool up) {
  UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  LPARAM lp = 1 | (static_cast<LPARAM>(scan & 0xFF) << 16);
  if (up) lp |= (1LL << 30) | (1LL << 31);
  return lp;
}

int KeyCmd(const Args& args) {
  Options o = ParseOptions(args, {L"--post", L"--delay"}, {L"--down", L"--up"});
  if (o.positional.empty()) BadUsage(L"key [--post HWND] [--down|--up] [--delay MS] KEY...");
  bool down = !o.Has(L"--up"), up = !o.Has(L"--down");
  HWND target = o.Has(L"--post") ? HandleArg(o.Get(L"--post")) : nullptr;
  DWORD delay = static_cast<DWORD>(o.Num(L"--delay", 30));
  for (const std::wstring& name : o.positional) {
    std::vector<WORD> keys = Chord(name);
    std::vector<std::pair<WORD, bool>> events;  // key, released
    if (down)
      for (WORD k : keys) events.push_back({k, false});
    if (up)
      for (auto it = keys.rbegin(); it != keys.rend(); ++it) events.push_back({*it, true});
    for (auto [vk, release] : events) {
      if (target) {
        if (!PostMessageW(target, release ? WM_KEYUP : WM_KEYDOWN, vk, KeyLParam(vk, release))) return 1;
      } else {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = vk;
        in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        in.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
        if (SendInput(1, &in, sizeof in) != 1) return 1;
      }
      Sleep(delay);
    }
  }
  return 0;
}
KV_DRIVER_COMMAND(L"key",
                  L"[--post HWND] [--down|--up] [--delay MS=30] KEY...: presses and releases keys through "
                  L"SendInput, or posts WM_KEYDOWN/WM_KEYUP to HWND (KEY: ESC, RETURN, SPACE, A, F4, ALT+F4, "
                  L"a virtual-key number, ...)",
                  KeyCmd);

int TypeCmd(const Args& args) {
  if (args.size() != 1) BadUsage(L"type TEXT");
  for (wchar_t c : args[0]) {
    INPUT in[2] = {};
    for (int i = 0; i < 2; ++i) {
      in[i].type = INPUT_KEYBOARD;
      in[i].ki.wScan = c;
      in[i].ki.dwFlags = KEYEVENTF_UNICODE | (i ? KEYEVENTF_KEYUP : 0);
    }
    if (SendInput(2, in, sizeof(INPUT)) != 2) return 1;
    Sleep(10);
  }
  return 0;
}
KV_DRIVER_COMMAND(L"type", L"TEXT: types the text into the focused window through SendInput", TypeCmd);

// ---------------------------------------------------------------- mouse

bool SendMouse(DWORD flags, LONG x = 0, LONG y = 0) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = flags;
  if (flags & MOUSEEVENTF_ABSOLUTE) {
    // Absolute input is in 0..65535 over the primary screen; pick the
    // normalised value that lands exactly on the wanted pixel.
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    in.mi.dx = static_cast<LONG>((x * 65536LL + w / 2) / w);
    in.mi.dy = static_cast<LONG>((y * 65536LL + h / 2) / h);
  }
  return SendInput(1, &in, sizeof in) == 1;
}

int MouseMoveCmd(const Args& args) {
  if (args.size() != 2) BadUsage(L"mouse-move X Y");
  if (!SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, static_cast<LONG>(Number(args[0])),
                 static_cast<LONG>(Number(args[1]))))
    return 1;
  Sleep(20);
  return 0;
}
KV_DRIVER_COMMAND(L"mouse-move", L"X Y: moves the mouse to the screen point through SendInput", MouseMoveCmd);

int ClickCmd(const Args& args) {
  Options o = ParseOptions(args, {}, {L"--double", L"--down", L"--up"});
  const Args& a = o.positional;
  if (a.size() < 2 || a.size() > 3) BadUsage(L"click X Y [left|right|middle] [--double|--down|--up]");
  std::wstring button = a.size() > 2 ? a[2] : L"left";
  DWORD downFlag, upFlag;
  if (button == L"left") {
    downFlag = MOUSEEVENTF_LEFTDOWN;
    upFlag = MOUSEEVENTF_LEFTUP;
  } else if (button == L"right") {
    downFlag = MOUSEEVENTF_RIGHTDOWN;
    upFlag = MOUSEEVENTF_RIGHTUP;
  } else if (button == L"middle") {
    downFlag = MOUSEEVENTF_MIDDLEDOWN;
    upFlag = MOUSEEVENTF_MIDDLEUP;
  } else {
    BadUsage(L"button: left, right or middle");
  }
  LONG x = static_cast<LONG>(Number(a[0])), y = static_cast<LONG>(Number(a[1]));
  POINT now;
  GetCursorPos(&now);
  if ((now.x != x || now.y != y) && !SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x, y)) return 1;
  Sleep(20);
  int times = o.Has(L"--double") ? 2 : 1;
  for (int i = 0; i < times; ++i) {
    if (!o.Has(L"--up") && !SendMouse(downFlag)) return 1;
    Sleep(20);
    if (!o.Has(L"--down") && !SendMouse(upFlag)) return 1;
    Sleep(20);
  }
  return 0;
}
KV_DRIVER_COMMAND(L"click",
                  L"X Y [left|right|middle] [--double|--down|--up]: moves the mouse there (only when it is "
                  L"elsewhere) and clicks through SendInput",
                  ClickCmd);

int CursorCmd(const Args& args) {
  if (!args.empty()) BadUsage(L"cursor");
  POINT p;
  if (!GetCursorPos(&p)) return 1;
  CURSORINFO ci = {};
  ci.cbSize = sizeof ci;
  GetCursorInfo(&ci);
  PrintLine(std::to_wstring(p.x) + L" " + std::to_wstring(p.y) + L" " +
            std::to_wstring((ci.flags & CURSOR_SHOWING) ? 1 : 0));
  return 0;
}
KV_DRIVER_COMMAND(L"cursor", L": prints the cursor position and whether it is showing: X Y 1|0", CursorCmd);

// ---------------------------------------------------------------- screen

int ScreenSizeCmd(const Args& args) {
  if (!args.empty()) BadUsage(L"screen-size");
  PrintLine(std::to_wstring(GetSystemMetrics(SM_CXSCREEN)) + L" " + std::to_wstring(GetSystemMetrics(SM_CYSCREEN)));
  return 0;
}
KV_DRIVER_COMMAND(L"screen-size", L": prints the primary screen's width and height", ScreenSizeCmd);

std::wstring ColourText(uint32_t rgb) {
  wchar_t buf[16];
  swprintf(buf, 16, L"0x%06X", rgb);
  return buf;
}

int PixelCmd(const Args& args) {
  if (args.size() != 2) BadUsage(L"pixel X Y");
  LONG x = static_cast<LONG>(Number(args[0])), y = static_cast<LONG>(Number(args[1]));
  std::vector<uint32_t> px;
  if (!GrabScreen(RECT{x, y, x + 1, y + 1}, px)) return 1;
  PrintLine(ColourText(px[0]));
  return 0;
}
KV_DRIVER_COMMAND(L"pixel", L"X Y: prints the screen pixel's colour as 0xRRGGBB", PixelCmd);

int SummaryOf(const RECT& r) {
  std::vector<uint32_t> px;
  if (!GrabScreen(r, px)) return 1;
  int w = r.right - r.left;
  long long nonBlack = 0;
  RECT box = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
  uint32_t hash = 2166136261u;  // FNV-1a over R, G, B of every pixel
  std::set<uint32_t> colours;
  for (size_t i = 0; i < px.size(); ++i) {
    uint32_t c = px[i];
    for (int shift = 16; shift >= 0; shift -= 8) hash = (hash ^ ((c >> shift) & 0xFF)) * 16777619u;
    if (colours.size() <= 4096) colours.insert(c);
    if (c == 0) continue;
    ++nonBlack;
    LONG x = r.left + static_cast<LONG>(i % w), y = r.top + static_cast<LONG>(i / w);
    box.left = std::min(box.left, x);
    box.top = std::min(box.top, y);
    box.right = std::max(box.right, x + 1);
    box.bottom = std::max(box.bottom, y + 1);
  }
  wchar_t hashText[16];
  swprintf(hashText, 16, L"%08X", hash);
  PrintLine(L"nonblack " + std::to_wstring(nonBlack));
  PrintLine(L"bbox " + (nonBlack ? RectText(box) : std::wstring(L"none")));
  PrintLine(L"colors " + std::to_wstring(colours.size()));
  PrintLine(std::wstring(L"hash ") + hashText);
  return 0;
}

int ScreenSummaryCmd(const Args& args) {
  RECT r;
  if (args.empty()) {
    r = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  } else if (args.size() == 4) {
    r = RECT{static_cast<LONG>(Number(args[0])), static_cast<LONG>(Number(args[1])),
             static_cast<LONG>(Number(args[2])), static_cast<LONG>(Number(args[3]))};
  } else {
    BadUsage(L"screen-summary [LEFT TOP RIGHT BOTTOM]");
  }
  return SummaryOf(r);
}
KV_DRIVER_COMMAND(L"screen-summary",
                  L"[LEFT TOP RIGHT BOTTOM]: summarises the screen (or the rectangle, right/bottom exclusive): "
                  L"nonblack N / bbox L T R B (screen coordinates) or none / colors N (capped at 4097) / hash "
                  L"XXXXXXXX",
                  ScreenSummaryCmd);

int ClientSummaryCmd(const Args& args) {
  if (args.size() != 1) BadUsage(L"client-summary HWND");
  HWND w = HandleArg(args[0]);
  RECT c;
  if (!IsWindow(w) || !GetClientRect(w, &c)) return 1;
  MapWindowPoints(w, nullptr, reinterpret_cast<POINT*>(&c), 2);
  return SummaryOf(c);
}
KV_DRIVER_COMMAND(L"client-summary", L"HWND: screen-summary of the window's client area", ClientSummaryCmd);

// ---------------------------------------------------------------- registry

// "HKCU\Software\X" -> root and subkey.
bool SplitKey(const std::wstring& path, HKEY& root, std::wstring& sub) {
  size_t slash = path.find(L'\\');
  std::wstring head = path.substr(0, slash);
  sub = slash == std::wstring::npos ? L"" : path.substr(slash + 1);
  if (head == L"HKCU" || head == L"HKEY_CURRENT_USER")
    root = HKEY_CURRENT_USER;
  else if (head == L"HKLM" || head == L"HKEY_LOCAL_MACHINE")
    root = HKEY_LOCAL_MACHINE;
  else
    return false;
  return true;
}

HKEY KeyArg(const std::wstring& path, std::wstring& sub) {
  HKEY root;
  if (!SplitKey(path, root, sub)) BadUsage(L"key must start with HKCU\\ or HKLM\\: " + path);
  return root;
}

// "(default)" names the key's unnamed value.
std::wstring ValueName(const std::wstring& name) { return name == L"(default)" ? L"" : name; }

const NamedNumber kTypes[] = {
    {L"REG_SZ", REG_SZ},       {L"REG_EXPAND_SZ", REG_EXPAND_SZ}, {L"REG_MULTI_SZ", REG_MULTI_SZ},
    {L"REG_DWORD", REG_DWORD}, {L"REG_BINARY", REG_BINARY},       {L"REG_QWORD", REG_QWORD},
    {L"REG_NONE", REG_NONE},
};

std::wstring TypeName(DWORD type) {
  for (const NamedNumber& t : kTypes)
    if (t.value == type) return t.name;
  return L"REG_TYPE_" + std::to_wstring(type);
}

// The same text as "wine reg query" prints: REG_DWORD 0x1, REG_SZ text,
// REG_BINARY 0A0B, REG_MULTI_SZ a\0b.
std::wstring DataText(DWORD type, const std::vector<BYTE>& data) {
  wchar_t buf[32];
  switch (type) {
    case REG_DWORD: {
      DWORD v = 0;
      memcpy(&v, data.data(), std::min<size_t>(data.size(), sizeof v));
      swprintf(buf, 32, L"0x%lx", static_cast<unsigned long>(v));
      return buf;
    }
    case REG_QWORD: {
      unsigned long long v = 0;
      memcpy(&v, data.data(), std::min<size_t>(data.size(), sizeof v));
      swprintf(buf, 32, L"0x%llx", v);
      return buf;
    }
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: {
      std::wstring s(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
      while (!s.empty() && s.back() == L'\0') s.pop_back();
      std::wstring out;
      for (wchar_t c : s) out += c ? std::wstring(1, c) : std::wstring(L"\\0");
      return out;
    }
    default: {
      std::wstring out;
      for (BYTE b : data) {
        swprintf(buf, 32, L"%02X", b);
        out += buf;
      }
      return out;
    }
  }
}

int RegReadCmd(const Args& args) {
  if (args.size() != 2) BadUsage(L"reg-read KEY NAME");
  std::wstring sub;
  HKEY root = KeyArg(args[0], sub);
  HKEY key;
  if (RegOpenKeyExW(root, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
    PrintLine(L"no key");
    return 1;
  }
  std::wstring name = ValueName(args[1]);
  DWORD type = 0, size = 0;
  LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
  std::vector<BYTE> data(size);
  if (rc == ERROR_SUCCESS) rc = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) {
    PrintLine(L"no value");
    return 1;
  }
  data.resize(size);
  PrintLine(TypeName(type) + L" " + DataText(type, data));
  return 0;
}
KV_DRIVER_COMMAND(L"reg-read",
                  L"KEY NAME: prints the value's type and data as 'REG_DWORD 0x1' or 'REG_SZ text' "
                  L"(KEY: HKCU\\... or HKLM\\...; NAME (default) for the unnamed value; exit 1: missing)",
                  RegReadCmd);

int RegWriteCmd(const Args& args) {
  if (args.size() != 4) BadUsage(L"reg-write KEY NAME TYPE DATA");
  std::wstring sub;
  HKEY root = KeyArg(args[0], sub);
  DWORD type = REG_NONE;
  bool known = false;
  for (const NamedNumber& t : kTypes)
    if (args[2] == t.name) type = t.value, known = true;
  if (!known) BadUsage(L"unknown type " + args[2]);
  std::vector<BYTE> data;
  const std::wstring& text = args[3];
  if (type == REG_DWORD) {
    DWORD v = static_cast<DWORD>(Number(text));
    data.assign(reinterpret_cast<BYTE*>(&v), reinterpret_cast<BYTE*>(&v) + sizeof v);
  } else if (type == REG_QWORD) {
    unsigned long long v = static_cast<unsigned long long>(Number(text));
    data.assign(reinterpret_cast<BYTE*>(&v), reinterpret_cast<BYTE*>(&v) + sizeof v);
  } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
    const BYTE* p = reinterpret_cast<const BYTE*>(text.c_str());
    data.assign(p, p + (text.size() + 1) * sizeof(wchar_t));
  } else if (type == REG_BINARY || type == REG_NONE) {
    if (text.size() % 2) BadUsage(L"binary data: pairs of hex digits");
    for (size_t i = 0; i < text.size(); i += 2) data.push_back(static_cast<BYTE>(Number(L"0x" + text.substr(i, 2))));
  } else {
    BadUsage(L"reg-write: REG_DWORD, REG_QWORD, REG_SZ, REG_EXPAND_SZ, REG_BINARY or REG_NONE");
  }
  HKEY key;
  if (RegCreateKeyExW(root, sub.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return 1;
  LONG rc = RegSetValueExW(key, ValueName(args[1]).c_str(), 0, type, data.data(), static_cast<DWORD>(data.size()));
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? 0 : 1;
}
KV_DRIVER_COMMAND(L"reg-write",
                  L"KEY NAME TYPE DATA: writes a value, creating the key (TYPE: REG_DWORD, REG_QWORD, REG_SZ, "
                  L"REG_EXPAND_SZ, REG_BINARY (hex pairs), REG_NONE)",
                  RegWriteCmd);

int RegDeleteCmd(const Args& args) {
  if (args.size() != 2) BadUsage(L"reg-delete KEY NAME");
  std::wstring sub;
  HKEY root = KeyArg(args[0], sub);
  HKEY key;
  if (RegOpenKeyExW(root, sub.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return 1;
  LONG rc = RegDeleteValueW(key, ValueName(args[1]).c_str());
  RegCloseKey(key);
  return rc == ERROR_SUCCESS ? 0 : 1;
}
KV_DRIVER_COMMAND(L"reg-delete", L"KEY NAME: deletes a value (exit 1: it was not there)", RegDeleteCmd);

int RegDeleteKeyCmd(const Args& args) {
  if (args.size() != 1) BadUsage(L"reg-delete-key KEY");
  std::wstring sub;
  HKEY root = KeyArg(args[0], sub);
  if (sub.empty()) BadUsage(L"reg-delete-key refuses a whole root");
  return RegDeleteTreeW(root, sub.c_str()) == ERROR_SUCCESS ? 0 : 1;  // the key itself goes too
}
KV_DRIVER_COMMAND(L"reg-delete-key", L"KEY: deletes the key with everything below it (exit 1: it was not there)",
                  RegDeleteKeyCmd);

int RegExistsCmd(const Args& args) {
  if (args.size() != 1) BadUsage(L"reg-exists KEY");
  std::wstring sub;
  HKEY root = KeyArg(args[0], sub);
  HKEY key;
  if (RegOpenKeyExW(root, sub.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
  RegCloseKey(key);
  return 0;
}
KV_DRIVER_COMMAND(L"reg-exists", L"KEY: exit 0 when the key exists, 1 when not", RegExistsCmd);

// ---------------------------------------------------------------- host window

struct HostOptions {
  DWORD hideAfter = 0, destroyAfter = 0;
  std::wstring hideOnFile, destroyOnFile;
  COLORREF background = RGB(0x80, 0x80, 0x80);
  bool logInput = false;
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
      {L"--popup", L"--log-input"});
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

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
KV_DRIVER_COMMAND(L"host-window",
                  L"W H [CAPTION] [--popup] [--log-input] [--x X] [--y Y] [--background 0xRRGGBB=0x808080] [--hide-after MS] "
                  L"[--destroy-after MS] [--hide-on-file PATH] [--destroy-on-file PATH]: shows a top-level "
                  L"window whose client area is W x H, prints its handle, runs until it is closed or destroyed; "
                  L"--log-input prints 'keydown 0xVK', 'keyup 0xVK', 'lbuttondown X Y', 'rbuttondown X Y' (client) as "
                  L"they arrive",
                  HostWindowCmd);

// ---------------------------------------------------------------- processes

int RunWatchCmd(const Args& args) {
  Options o = ParseOptions(args, {L"--timeout"});
  if (o.positional.empty()) BadUsage(L"run-watch [--timeout MS] PROGRAM [ARGS...]");
  std::wstring cmd;
  for (const std::wstring& a : o.positional) {
    if (!cmd.empty()) cmd += L' ';
    cmd += L'"' + a + L'"';
  }
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    PrintLine(L"cannot start");
    return 1;
  }
  std::set<HWND> seen;
  std::vector<std::wstring> classes;
  DWORD deadline = GetTickCount() + static_cast<DWORD>(o.Num(L"--timeout", 10000));
  bool ended = false;
  // Watch the process's top-level windows until it ends; a short poll
  // interval catches windows that live only briefly.
  for (;;) {
    for (HWND w : Windows(nullptr)) {
      if (ProcessOf(w) == pi.dwProcessId && seen.insert(w).second) classes.push_back(ClassOf(w));
    }
    if (WaitForSingleObject(pi.hProcess, 2) == WAIT_OBJECT_0) {
      ended = true;
      break;
    }
    if (static_cast<int32_t>(GetTickCount() - deadline) >= 0) break;
  }
  DWORD code = 0;
  GetExitCodeProcess(pi.hProcess, &code);
  if (!ended) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  PrintLine(ended ? L"exit " + std::to_wstring(code) : std::wstring(L"exit running"));
  PrintLine(L"windows " + std::to_wstring(seen.size()));
  for (const std::wstring& c : classes) PrintLine(L"class " + c);
  return ended ? 0 : 1;
}
KV_DRIVER_COMMAND(L"run-watch",
                  L"[--timeout MS=10000] PROGRAM [ARGS...]: runs the program, watching for its top-level "
                  L"windows; prints 'exit N' (or 'exit running', then ends it: exit 1), 'windows N' and a "
                  L"'class C' line for each",
                  RunWatchCmd);

}  // namespace
}  // namespace kvdriver
