// Driver commands for keyboard and mouse input through SendInput.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "tests/wine/driver/Driver.h"

namespace kvdriver {
namespace {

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

}  // namespace
}  // namespace kvdriver
