// Driver commands for the saver's own tests: the screen-saver-running flag,
// timed bursts of mouse movement, message-box buttons, and full-width rows
// of one colour (the laid track line).
#include <cstdint>
#include <vector>

#include "tests/wine/driver/Driver.h"

namespace kvdriver {
namespace {

int SaverRunningCmd(const Args& args) {
  if (!args.empty()) BadUsage(L"saver-running");
  BOOL running = FALSE;
  if (!SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0)) return 1;
  PrintLine(running ? L"1" : L"0");
  return 0;
}
KV_DRIVER_COMMAND(L"saver-running", L": prints the system's screen-saver-running flag, 1 or 0", SaverRunningCmd);

void MoveBy(int dx, int dy) {
  INPUT in = {};
  in.type = INPUT_MOUSE;
  in.mi.dx = dx;
  in.mi.dy = dy;
  in.mi.dwFlags = MOUSEEVENTF_MOVE;
  SendInput(1, &in, sizeof(in));
}

int MouseMovesCmd(const Args& args) {
  if (args.empty()) BadUsage(L"mouse-moves MS...");
  // One process for the whole burst: starting the driver once per move
  // would take longer than the gaps being tested.
  int step = 0;
  for (const std::wstring& a : args) {
    Sleep(static_cast<DWORD>(Number(a)));
    const int d = (step++ % 2 == 0) ? 7 : -7;
    MoveBy(d, d);
  }
  return 0;
}
KV_DRIVER_COMMAND(L"mouse-moves",
                  L"MS...: for each argument waits that many milliseconds, then moves the mouse by a few "
                  L"pixels (relative, through SendInput)",
                  MouseMovesCmd);

int PressButtonCmd(const Args& args) {
  if (args.size() != 2) BadUsage(L"press-button HWND ID");
  HWND button = GetDlgItem(HandleArg(args[0]), static_cast<int>(Number(args[1])));
  if (!button) return 1;
  PostMessageW(button, BM_CLICK, 0, 0);
  return 0;
}
KV_DRIVER_COMMAND(L"press-button",
                  L"HWND ID: clicks the dialog's button with that control id (message boxes: IDYES 6, IDNO 7, "
                  L"IDOK 1)",
                  PressButtonCmd);

int FullRowsCmd(const Args& args) {
  if (args.size() != 1) BadUsage(L"full-rows 0xRRGGBB");
  const uint32_t colour = static_cast<uint32_t>(Number(args[0]));
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  std::vector<uint32_t> pixels;
  if (!GrabScreen(RECT{0, 0, w, h}, pixels)) return 1;
  std::wstring rows;
  for (int y = 0; y < h; ++y) {
    bool full = true;
    for (int x = 0; x < w && full; ++x) full = pixels[static_cast<size_t>(y) * w + x] == colour;
    if (full) rows += (rows.empty() ? L"" : L" ") + std::to_wstring(y);
  }
  PrintLine(rows.empty() ? L"none" : rows);
  return 0;
}
KV_DRIVER_COMMAND(L"full-rows",
                  L"0xRRGGBB: prints the screen rows (y) whose every pixel has that colour, or 'none'",
                  FullRowsCmd);

}  // namespace
}  // namespace kvdriver
