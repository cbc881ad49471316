// Driver commands for the configuration dialog: find it, read its controls
// by control id (captions, check states, sliders, page tabs), press its
// buttons and keys the way a user would, read message boxes, and provide a
// host window that stands in for the Display control panel.
#include "tests/wine/driver/Driver.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
using kvdriver::Args;
using kvdriver::Number;
using kvdriver::PrintLine;

const wchar_t kDialogClass[] = L"#32770";
// Both languages' window captions contain this.
const wchar_t kDialogMark[] = L"Kestrano VEXA";

std::wstring TextOf(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 2000,
                      &copied);
  text.resize(copied);
  return text;
}

// The caption of another program's window as the system keeps it:
// GetWindowText sends no message across programs, so a window whose program
// is busy (starting up, or stuck) cannot hold up the search for seconds on
// every round, as WM_GETTEXT with its time-out did.
std::wstring CaptionOf(HWND hwnd) {
  wchar_t text[256] = {};
  int n = GetWindowTextW(hwnd, text, static_cast<int>(std::size(text)));
  return std::wstring(text, n > 0 ? n : 0);
}

bool IsConfigDialog(HWND hwnd) {
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  return lstrcmpW(cls, kDialogClass) == 0 && IsWindowVisible(hwnd) &&
         CaptionOf(hwnd).find(kDialogMark) != std::wstring::npos;
}

HWND FindConfigDialog() {
  struct Search {
    HWND found = nullptr;
  } search;
  EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        if (!IsConfigDialog(hwnd)) return TRUE;
        reinterpret_cast<Search*>(lp)->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A control anywhere below the dialog (pages are child dialogs); 0 is the
// dialog itself.
HWND FindControl(int id) {
  HWND dialog = FindConfigDialog();
  if (!dialog || id == 0) return dialog;
  struct Search {
    int id;
    HWND found = nullptr;
  } search{id};
  EnumChildWindows(
      dialog,
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (GetDlgCtrlID(hwnd) != s->id) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND ControlArg(const Args& args) {
  if (args.size() < 1) exit(2);
  HWND hwnd = FindControl(static_cast<int>(Number(args[0])));
  if (!hwnd) fwprintf(stderr, L"no control %ls\n", args[0].c_str());
  return hwnd;
}

LRESULT Send(HWND hwnd, UINT msg, WPARAM wp = 0, LPARAM lp = 0) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, msg, wp, lp, SMTO_ABORTIFHUNG, 2000, &result);
  return static_cast<LRESULT>(result);
}

int DlgFind(const Args& args) {
  long long seconds = args.empty() ? 10 : Number(args[0]);
  // By the clock: however long one round takes, the wait ends on time.
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds) * 1000;
  for (;;) {
    if (HWND dialog = FindConfigDialog()) {
      PrintLine(std::to_wstring(reinterpret_cast<uintptr_t>(dialog)));
      return 0;
    }
    if (GetTickCount64() >= deadline) return 1;
    Sleep(100);
  }
}
KV_DRIVER_COMMAND(L"dlg-find", L"[SECONDS]  wait for the configuration dialog; prints its handle", DlgFind);

int DlgGone(const Args& args) {
  long long seconds = args.empty() ? 10 : Number(args[0]);
  for (long long i = 0; i < seconds * 10; ++i) {
    if (!FindConfigDialog()) return 0;
    Sleep(100);
  }
  return 1;
}
KV_DRIVER_COMMAND(L"dlg-gone", L"[SECONDS]  wait until the configuration dialog has closed", DlgGone);

int DlgText(const Args& args) {
  HWND hwnd = ControlArg(args);
  if (!hwnd) return 1;
  PrintLine(TextOf(hwnd));
  return 0;
}
KV_DRIVER_COMMAND(L"dlg-text", L"ID  caption of a control (0: the window)", DlgText);

int DlgState(const Args& args) {
  HWND hwnd = ControlArg(args);
  if (!hwnd) return 1;
  PrintLine(L"checked=" + std::to_wstring(Send(hwnd, BM_GETCHECK) == BST_CHECKED) +
            L" enabled=" + std::to_wstring(IsWindowEnabled(hwnd) ? 1 : 0) +
            L" visible=" + std::to_wstring(IsWindowVisible(hwnd) ? 1 : 0));
  return 0;
}
KV_DRIVER_COMMAND(L"dlg-state", L"ID  checked=0|1 enabled=0|1 visible=0|1", DlgState);

int DlgSlider(const Args& args) {
  HWND hwnd = ControlArg(args);
  if (!hwnd) return 1;
  PrintLine(L"pos=" + std::to_wstring(Send(hwnd, TBM_GETPOS)) + L" min=" + std::to_wstring(Send(hwnd, TBM_GETRANGEMIN)) +
            L" max=" + std::to_wstring(Send(hwnd, TBM_GETRANGEMAX)) + L" line=" +
            std::to_wstring(Send(hwnd, TBM_GETLINESIZE)) + L" page=" + std::to_wstring(Send(hwnd, TBM_GETPAGESIZE)) +
            L" tics=" + std::to_wstring(Send(hwnd, TBM_GETNUMTICS)));
  return 0;
}
KV_DRIVER_COMMAND(L"dlg-slider", L"ID  pos min max line page tics of a slider", DlgSlider);

int DlgClick(const Args& args) {
  HWND hwnd = ControlArg(args);
  if (!hwnd) return 1;
  // Posted, so that a message box opened by the click does not block us.
  return PostMessageW(hwnd, BM_CLICK, 0, 0) ? 0 : 1;
}
KV_DRIVER_COMMAND(L"dlg-click", L"ID  click a button or check box", DlgClick);

int DlgKey(const Args& args) {
  if (args.size() < 2) return 2;
  HWND hwnd = ControlArg(args);
  if (!hwnd) return 1;
  UINT vk = static_cast<UINT>(Number(args[1]));
  PostMessageW(hwnd, WM_KEYDOWN, vk, 1);
  PostMessageW(hwnd, WM_KEYUP, vk, 0xC0000001);
  return 0;
}
KV_DRIVER_COMMAND(L"dlg-key", L"ID VK  press and release a virtual key on a control", DlgKey);

int DlgCloseBox(const Args&) {
  HWND dialog = FindConfigDialog();
  if (!dialog) return 1;
  return PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
}
KV_DRIVER_COMMAND(L"dlg-close-box", L"  what the window's close box does", DlgCloseBox);

// Tab texts live in the dialog's process: read them through a buffer there.
int DlgTabs(const Args&) {
  HWND tab = nullptr;
  HWND dialog = FindConfigDialog();
  if (!dialog) return 1;
  EnumChildWindows(
      dialog,
      [](HWND hwnd, LPARAM lp) -> BOOL {
        wchar_t cls[64] = {};
        GetClassNameW(hwnd, cls, 64);
        if (lstrcmpiW(cls, WC_TABCONTROLW) != 0) return TRUE;
        *reinterpret_cast<HWND*>(lp) = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&tab));
  if (!tab) return 1;
  DWORD pid = 0;
  GetWindowThreadProcessId(tab, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (!process) return 1;
  const SIZE_T textChars = 128;
  auto* remote = static_cast<char*>(
      VirtualAllocEx(process, nullptr, sizeof(TCITEMW) + textChars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
  int count = static_cast<int>(Send(tab, TCM_GETITEMCOUNT));
  int current = static_cast<int>(Send(tab, TCM_GETCURSEL));
  std::wstring line = L"current=" + std::to_wstring(current);
  for (int i = 0; i < count; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = reinterpret_cast<wchar_t*>(remote + sizeof(TCITEMW));
    item.cchTextMax = textChars;
    WriteProcessMemory(process, remote, &item, sizeof item, nullptr);
    Send(tab, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(remote));
    wchar_t text[textChars] = {};
    ReadProcessMemory(process, remote + sizeof(TCITEMW), text, sizeof text - sizeof(wchar_t), nullptr);
    line += L" | " + std::wstring(text);
  }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  PrintLine(line);
  return 0;
}
KV_DRIVER_COMMAND(L"dlg-tabs", L"  current=N | caption | caption ... of the page control", DlgTabs);

int DlgRect(const Args& args) {
  HWND hwnd = ControlArg(args);
  if (!hwnd) return 1;
  RECT rc;
  GetWindowRect(hwnd, &rc);
  PrintLine(std::to_wstring(rc.left) + L" " + std::to_wstring(rc.top) + L" " + std::to_wstring(rc.right) + L" " +
            std::to_wstring(rc.bottom));
  return 0;
}
KV_DRIVER_COMMAND(L"dlg-rect", L"ID  screen rectangle: left top right bottom", DlgRect);

// How many screen pixels inside the control have exactly this colour.
int DlgCountColor(const Args& args) {
  if (args.size() < 2) return 2;
  HWND hwnd = ControlArg(args);
  if (!hwnd) return 1;
  unsigned rgb = static_cast<unsigned>(wcstoul(args[1].c_str(), nullptr, 16));
  RECT rc;
  GetWindowRect(hwnd, &rc);
  std::vector<uint32_t> pixels;
  if (!kvdriver::GrabScreen(rc, pixels)) return 1;
  long count = 0;
  for (uint32_t px : pixels) count += px == rgb;
  PrintLine(std::to_wstring(count));
  return 0;
}
KV_DRIVER_COMMAND(L"dlg-count-color", L"ID RRGGBB  pixels of that colour inside the control", DlgCountColor);

// How far the control's text reaches: the box around every screen pixel
// inside the control that differs from its top-left pixel (the background),
// as "WIDTH HEIGHT"; "0 0" for none. A larger font makes a larger box.
int DlgInk(const Args& args) {
  if (args.size() != 1) return 2;
  HWND hwnd = ControlArg(args);
  if (!hwnd) return 1;
  RECT rc;
  GetWindowRect(hwnd, &rc);
  std::vector<uint32_t> pixels;
  if (!kvdriver::GrabScreen(rc, pixels)) return 1;
  const int w = rc.right - rc.left, h = rc.bottom - rc.top;
  int left = w, top = h, right = -1, bottom = -1;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (pixels[static_cast<size_t>(y) * w + x] == pixels[0]) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  PrintLine(right < 0 ? L"0 0" : std::to_wstring(right - left + 1) + L" " + std::to_wstring(bottom - top + 1));
  return 0;
}
KV_DRIVER_COMMAND(L"dlg-ink", L"ID  the size of what is drawn in the control: WIDTH HEIGHT", DlgInk);

// A message box: a visible dialog other than the configuration dialog.
HWND FindMessageBox() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        wchar_t cls[64] = {};
        GetClassNameW(hwnd, cls, 64);
        if (lstrcmpW(cls, kDialogClass) != 0 || !IsWindowVisible(hwnd) || IsConfigDialog(hwnd)) return TRUE;
        *reinterpret_cast<HWND*>(lp) = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

int MsgBox(const Args& args) {
  long long seconds = args.empty() ? 5 : Number(args[0]);
  for (long long i = 0; i < seconds * 10; ++i) {
    if (HWND box = FindMessageBox()) {
      // The message text is the box's static control with id 0xFFFF.
      PrintLine(TextOf(box) + L"|" + TextOf(GetDlgItem(box, 0xFFFF)));
      return 0;
    }
    Sleep(100);
  }
  return 1;
}
KV_DRIVER_COMMAND(L"dlg-msgbox", L"[SECONDS]  wait for a message box; prints title|text", MsgBox);

int MsgBoxOk(const Args&) {
  HWND box = FindMessageBox();
  if (!box) return 1;
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  return 0;
}
KV_DRIVER_COMMAND(L"dlg-msgbox-ok", L"  press OK on the message box", MsgBoxOk);

// A volatile key below HKEY_CURRENT_USER: the registry refuses to create a
// lasting subkey below it, which is how a test makes a settings save fail.
int VolatileKey(const Args& args) {
  if (args.empty()) return 2;
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, args[0].c_str(), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return 1;
  RegCloseKey(key);
  return 0;
}
KV_DRIVER_COMMAND(L"dlg-volatile-key", L"PATH  create a volatile key below HKEY_CURRENT_USER", VolatileKey);

// The stand-in for the Display control panel: a top-level window that takes
// the foreground and lives for the given seconds.
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(hwnd, msg, wp, lp);
}

int Host(const Args& args) {
  if (args.size() < 2) return 2;
  long long seconds = Number(args[0]);
  WNDCLASSW wc{};
  wc.lpfnWndProc = HostProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"KvDriverHost";
  wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  RegisterClassW(&wc);
  HWND hwnd = CreateWindowW(wc.lpszClassName, args[1].c_str(), WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 200,
                            nullptr, nullptr, wc.hInstance, nullptr);
  if (!hwnd) return 1;
  SetForegroundWindow(hwnd);
  SetTimer(hwnd, 1, static_cast<UINT>(seconds * 1000), nullptr);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.hwnd == hwnd) {
      DestroyWindow(hwnd);
      continue;
    }
    DispatchMessageW(&msg);
  }
  return 0;
}
KV_DRIVER_COMMAND(L"dlg-host", L"SECONDS TITLE  a window that takes the foreground for SECONDS", Host);

int HostState(const Args& args) {
  if (args.empty()) return 2;
  HWND hwnd = FindWindowW(L"KvDriverHost", args[0].c_str());
  if (!hwnd) return 1;
  PrintLine(L"enabled=" + std::to_wstring(IsWindowEnabled(hwnd) ? 1 : 0) +
            L" foreground=" + std::to_wstring(GetForegroundWindow() == hwnd ? 1 : 0));
  return 0;
}
KV_DRIVER_COMMAND(L"dlg-host-state", L"TITLE  enabled=0|1 foreground=0|1 of the host window", HostState);

// A top-level window of the given class: whether it is visible and where.
int WindowOfClass(const Args& args) {
  if (args.empty()) return 2;
  long long seconds = args.size() > 1 ? Number(args[1]) : 0;
  for (long long i = 0; i <= seconds * 10; ++i) {
    HWND hwnd = FindWindowW(args[0].c_str(), nullptr);
    if (hwnd && IsWindowVisible(hwnd)) {
      RECT rc;
      GetWindowRect(hwnd, &rc);
      PrintLine(L"visible " + std::to_wstring(rc.left) + L" " + std::to_wstring(rc.top) + L" " +
                std::to_wstring(rc.right) + L" " + std::to_wstring(rc.bottom));
      return 0;
    }
    if (i < seconds * 10) Sleep(100);
  }
  PrintLine(L"none");
  return 1;
}
KV_DRIVER_COMMAND(L"dlg-window", L"CLASS [SECONDS]  wait for a visible top-level window of CLASS; prints its rectangle",
                  WindowOfClass);

int Foreground(const Args&) {
  HWND hwnd = GetForegroundWindow();
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  PrintLine(std::wstring(cls) + L"|" + TextOf(hwnd));
  return 0;
}
KV_DRIVER_COMMAND(L"dlg-foreground", L"  class|caption of the foreground window", Foreground);

}  // namespace
