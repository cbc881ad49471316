// Driver commands that read the screen: size, pixels, summaries.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>

#include "tests/wine/driver/Driver.h"

namespace kvdriver {
namespace {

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

}  // namespace
}  // namespace kvdriver
