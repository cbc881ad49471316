// Driver commands for the setup program's window and the dialogs it opens:
// read its state, press its buttons, answer message boxes and the save
// dialog. Posted messages only, so that a modal dialog the program opens in
// answer never blocks the driver.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "tests/wine/driver/Driver.h"

namespace {

using kvdriver::ClassOf;
using kvdriver::Args;
using kvdriver::Number;
using kvdriver::PrintLine;

const wchar_t kSetupClass[] = L"KestranoSetupForm";
// Control ids of the setup window.
const int kIdTitel = 100;
const int kIdInfo = 111;
const int kIdProgressBar = 112;
const int kIdStart = 113;
const int kIdEnd = 114;
const int kIdScopeAllUsers = 115;
const int kIdScopeThisUser = 116;
const int kIdScopeNote = 117;
// The file-name box of the save dialog (combo box, or edit in older styles).
const int kFileNameCombo = 0x47c;
const int kFileNameEdit = 0x480;

// WM_GETTEXT, not GetWindowText: across processes only the message reads
// what an edit field holds.
std::wstring TextOf(HWND hwnd) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length)) return {};
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 2000,
                      &copied);
  text.resize(copied);
  return text;
}

HWND SetupWindow() {
  HWND hwnd = FindWindowW(kSetupClass, nullptr);
  return hwnd && IsWindowVisible(hwnd) ? hwnd : nullptr;
}

// A visible dialog box owned by the setup window; `fileDialog` picks the
// save dialog (it has a file-name box) or any other (message boxes).
HWND OwnedDialog(bool fileDialog) {
  struct Search {
    HWND owner;
    bool fileDialog;
    HWND found;
  } search{SetupWindow(), fileDialog, nullptr};
  if (!search.owner) return nullptr;
  EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (!IsWindowVisible(hwnd) || ClassOf(hwnd) != L"#32770" || GetWindow(hwnd, GW_OWNER) != s->owner) return TRUE;
        bool hasFileName = GetDlgItem(hwnd, kFileNameCombo) || GetDlgItem(hwnd, kFileNameEdit);
        if (hasFileName != s->fileDialog) return TRUE;
        s->found = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

template <typename Find>
HWND WaitFor(Find find, long long seconds) {
  for (long long i = 0; i <= seconds * 10; ++i) {
    if (HWND hwnd = find()) return hwnd;
    Sleep(100);
  }
  return nullptr;
}

long long Seconds(const Args& args, size_t index, long long fallback) {
  return args.size() > index ? Number(args[index]) : fallback;
}

// setup-wait [seconds]: waits for the setup window.
int SetupWait(const Args& args) {
  if (!WaitFor(SetupWindow, Seconds(args, 0, 20))) {
    PrintLine(L"no setup window");
    return 1;
  }
  PrintLine(L"ready");
  return 0;
}

// setup-state: one line per fact: title, progress, start, end, focus.
int SetupState(const Args&) {
  HWND hwnd = SetupWindow();
  if (!hwnd) {
    PrintLine(L"no setup window");
    return 1;
  }
  HWND start = GetDlgItem(hwnd, kIdStart);
  HWND end = GetDlgItem(hwnd, kIdEnd);
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(GetWindowThreadProcessId(hwnd, nullptr), &info);
  PrintLine(L"title=" + TextOf(GetDlgItem(hwnd, kIdTitel)));
  PrintLine(L"progress=" +
            std::to_wstring(SendMessageW(GetDlgItem(hwnd, kIdProgressBar), PBM_GETPOS, 0, 0)));
  PrintLine(std::wstring(L"start=") + (IsWindowEnabled(start) ? L"enabled" : L"disabled"));
  PrintLine(L"end=" + TextOf(end));
  PrintLine(std::wstring(L"focus=") + (info.hwndFocus == end ? L"end" : info.hwndFocus == start ? L"start" : L"other"));
  return 0;
}

// setup-text ID: the text of one control of the setup window.
int SetupText(const Args& args) {
  HWND hwnd = SetupWindow();
  if (!hwnd || args.size() != 1) return hwnd ? 2 : 1;
  HWND control = GetDlgItem(hwnd, static_cast<int>(Number(args[0])));
  if (!control) return 1;
  PrintLine(TextOf(control));
  return 0;
}

// setup-press info|start|end [-force]: clicks the button; -force sends the
// command also for a disabled button, as the Enter key asks for the default
// button's command.
int SetupPress(const Args& args) {
  if (args.empty() || args.size() > 2) return 2;
  const bool force = args.size() == 2 && args[1] == L"-force";
  int id = args[0] == L"info" ? kIdInfo : args[0] == L"start" ? kIdStart : args[0] == L"end" ? kIdEnd : 0;
  HWND hwnd = SetupWindow();
  if (!id || !hwnd) return id ? 1 : 2;
  HWND button = GetDlgItem(hwnd, id);
  // What a click on an enabled button delivers to the window.
  if (!IsWindowEnabled(button) && !force) {
    PrintLine(L"disabled");
    return 1;
  }
  PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return 0;
}

// setup-scope [all|user]: prints both ways of installing (text, checked,
// enabled) and the note below them; with an argument it first clicks that way.
int SetupScope(const Args& args) {
  HWND hwnd = SetupWindow();
  if (!hwnd || args.size() > 1) return hwnd ? 2 : 1;
  if (args.size() == 1) {
    const int id = args[0] == L"all" ? kIdScopeAllUsers : args[0] == L"user" ? kIdScopeThisUser : 0;
    if (!id) return 2;
    SendMessageW(GetDlgItem(hwnd, id), BM_CLICK, 0, 0);
  }
  for (int id : {kIdScopeAllUsers, kIdScopeThisUser}) {
    HWND button = GetDlgItem(hwnd, id);
    const bool checked = SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
    PrintLine(std::wstring(id == kIdScopeAllUsers ? L"all=" : L"user=") + (checked ? L"checked " : L"unchecked ") +
              (IsWindowEnabled(button) ? L"enabled " : L"disabled ") + TextOf(button));
  }
  PrintLine(L"note=" + TextOf(GetDlgItem(hwnd, kIdScopeNote)));
  return 0;
}

// shortcut-info PATH: the target and the arguments of a shortcut (.lnk).
int ShortcutInfo(const Args& args) {
  if (args.size() != 1) return 2;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int rc = 1;
  IShellLinkW* link = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link)))) {
    IPersistFile* file = nullptr;
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
      if (SUCCEEDED(file->Load(args[0].c_str(), STGM_READ))) {
        wchar_t target[MAX_PATH * 2] = {}, arguments[4096] = {};
        link->GetPath(target, static_cast<int>(std::size(target)), nullptr, SLGP_RAWPATH);
        link->GetArguments(arguments, static_cast<int>(std::size(arguments)));
        PrintLine(std::wstring(L"target=") + target);
        PrintLine(std::wstring(L"arguments=") + arguments);
        rc = 0;
      }
      file->Release();
    }
    link->Release();
  }
  if (rc) PrintLine(L"no shortcut");
  CoUninitialize();
  return rc;
}

// A message box's text (its longest static text, line breaks as blanks) and
// the ids of its visible buttons, one line each.
void PrintTextAndButtons(HWND box) {
  std::wstring text, buttons;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    std::wstring cls = ClassOf(child);
    if (_wcsicmp(cls.c_str(), L"Static") == 0 && TextOf(child).size() > text.size()) text = TextOf(child);
    if (_wcsicmp(cls.c_str(), L"Button") == 0 && IsWindowVisible(child)) {
      buttons += (buttons.empty() ? L"" : L",") + std::to_wstring(GetDlgCtrlID(child));
    }
  }
  for (wchar_t& c : text) {
    if (c == L'\n' || c == L'\r') c = L' ';
  }
  PrintLine(L"text=" + text);
  PrintLine(L"buttons=" + buttons);
}

// setup-msgbox [seconds]: waits for a message box of the setup window and prints
// its caption, its text and its buttons.
int MsgBox(const Args& args) {
  HWND box = WaitFor([] { return OwnedDialog(false); }, Seconds(args, 0, 10));
  if (!box) {
    PrintLine(L"no message box");
    return 1;
  }
  PrintLine(L"caption=" + TextOf(box));
  PrintTextAndButtons(box);
  return 0;
}

// setup-answer yes|no|ok: closes the message box with that button.
int MsgBoxAnswer(const Args& args) {
  if (args.size() != 1) return 2;
  int id = args[0] == L"yes" ? IDYES : args[0] == L"no" ? IDNO : args[0] == L"ok" ? IDOK : 0;
  if (!id) return 2;
  HWND box = WaitFor([] { return OwnedDialog(false); }, 10);
  if (!box || !GetDlgItem(box, id)) return 1;
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
  return 0;
}

// setup-save-dialog [PATH|-cancel]: waits for the save dialog, prints its preset
// file name, then enters PATH and confirms, or cancels.
int SaveDialog(const Args& args) {
  HWND dialog = WaitFor([] { return OwnedDialog(true); }, 10);
  if (!dialog) {
    PrintLine(L"no save dialog");
    return 1;
  }
  HWND name = GetDlgItem(dialog, kFileNameCombo);
  if (!name) name = GetDlgItem(dialog, kFileNameEdit);
  // The file-name box may be a combo box with the edit field inside.
  HWND edit = nullptr;
  EnumChildWindows(
      name,
      [](HWND child, LPARAM lp) -> BOOL {
        if (_wcsicmp(ClassOf(child).c_str(), L"Edit") != 0) return TRUE;
        *reinterpret_cast<HWND*>(lp) = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&edit));
  PrintLine(L"caption=" + TextOf(dialog));
  PrintLine(L"file=" + TextOf(edit ? edit : name));
  if (args.empty()) return 0;
  if (args[0] == L"-cancel") {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return 0;
  }
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(args[0].c_str()));
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
  return 0;
}

// setup-save-prompt [yes|no]: waits for the question the save dialog asks
// itself (a message box owned by it, such as "replace the existing file?"),
// prints its text and buttons, then answers it with the button given.
int SavePrompt(const Args& args) {
  HWND dialog = WaitFor([] { return OwnedDialog(true); }, 10);
  if (!dialog) {
    PrintLine(L"no save dialog");
    return 1;
  }
  struct Search {
    HWND owner;
    HWND found;
  } search{dialog, nullptr};
  for (int i = 0; i <= 100 && !search.found; ++i) {
    if (i) Sleep(100);
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
          auto* s = reinterpret_cast<Search*>(lp);
          if (!IsWindowVisible(hwnd) || ClassOf(hwnd) != L"#32770" || GetWindow(hwnd, GW_OWNER) != s->owner)
            return TRUE;
          s->found = hwnd;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
  }
  HWND box = search.found;
  if (!box) {
    PrintLine(L"no question");
    return 1;
  }
  PrintTextAndButtons(box);
  if (args.empty()) return 0;
  int id = args[0] == L"yes" ? IDYES : args[0] == L"no" ? IDNO : 0;
  if (!id || !GetDlgItem(box, id)) return 2;
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, id)));
  return 0;
}

// setup-temp-dir: the temporary directory, as the programs see it.
int TempDir(const Args&) {
  wchar_t path[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, path);
  PrintLine(path);
  return 0;
}

// setup-close-windows CLASS: asks every visible top-level window of that class to
// close (a viewer the program under test opened); prints how many.
int CloseWindows(const Args& args) {
  if (args.size() != 1) return 2;
  struct Search {
    std::wstring cls;
    int count;
  } search{args[0], 0};
  EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (IsWindowVisible(hwnd) && _wcsicmp(ClassOf(hwnd).c_str(), s->cls.c_str()) == 0) {
          PostMessageW(hwnd, WM_CLOSE, 0, 0);
          ++s->count;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  PrintLine(std::to_wstring(search.count));
  return 0;
}

// setup-hold-file PATH SECONDS [-share-read]: creates PATH (when missing)
// and keeps it open for that long, like a file in use: without sharing, or
// letting others read (and so run) it but not write or delete it.
int HoldFile(const Args& args) {
  if (args.size() != 2 && !(args.size() == 3 && args[2] == L"-share-read")) return 2;
  const DWORD share = args.size() == 3 ? FILE_SHARE_READ : 0;
  HANDLE file = CreateFileW(args[0].c_str(), GENERIC_READ | (share ? 0 : GENERIC_WRITE), share, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    PrintLine(L"cannot open");
    return 1;
  }
  PrintLine(L"holding");
  Sleep(static_cast<DWORD>(Number(args[1]) * 1000));
  CloseHandle(file);
  return 0;
}

// The full path of the program that owns `hwnd`.
std::wstring ProgramOf(HWND hwnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return {};
  wchar_t path[MAX_PATH * 2] = {};
  DWORD size = static_cast<DWORD>(std::size(path));
  std::wstring result = QueryFullProcessImageNameW(process, 0, path, &size) ? path : L"";
  CloseHandle(process);
  return result;
}

// setup-window-of PATH [seconds] [-close]: waits for a visible top-level
// window of the program file PATH; prints "window" or "no window". With
// -close the window is then asked to close.
int WindowOf(const Args& args) {
  if (args.empty()) return 2;
  static std::wstring program;
  program = args[0];
  HWND found = WaitFor(
      [] {
        HWND result = nullptr;
        EnumWindows(
            [](HWND hwnd, LPARAM lp) -> BOOL {
              if (!IsWindowVisible(hwnd) || _wcsicmp(ProgramOf(hwnd).c_str(), program.c_str()) != 0) return TRUE;
              *reinterpret_cast<HWND*>(lp) = hwnd;
              return FALSE;
            },
            reinterpret_cast<LPARAM>(&result));
        return result;
      },
      Seconds(args, 1, 10));
  PrintLine(found ? L"window" : L"no window");
  if (found && args.size() > 2 && args[2] == L"-close") PostMessageW(found, WM_CLOSE, 0, 0);
  return found ? 0 : 1;
}

// setup-run COMMAND-LINE: starts a command line as it stands, the way the
// list of installed programs starts an uninstall string.
int RunCommandLine(const Args& args) {
  if (args.size() != 1) return 2;
  std::wstring line = args[0];
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    PrintLine(L"cannot start");
    return 1;
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return 0;
}

// setup-dialog-answer CAPTION yes|no|ok [seconds]: waits for a visible
// message box with that caption (any owner), prints its text, presses the
// button.
int DialogAnswer(const Args& args) {
  if (args.size() < 2) return 2;
  int id = args[1] == L"yes" ? IDYES : args[1] == L"no" ? IDNO : args[1] == L"ok" ? IDOK : 0;
  if (!id) return 2;
  static std::wstring caption;
  caption = args[0];
  HWND box = WaitFor([] {
    HWND hwnd = FindWindowW(L"#32770", caption.c_str());
    return hwnd && IsWindowVisible(hwnd) ? hwnd : nullptr;
  }, Seconds(args, 2, 10));
  if (!box) {
    PrintLine(L"no message box");
    return 1;
  }
  std::wstring text;
  for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (_wcsicmp(ClassOf(child).c_str(), L"Static") == 0 && TextOf(child).size() > text.size()) text = TextOf(child);
  }
  PrintLine(L"text=" + text);
  HWND button = GetDlgItem(box, id);
  if (!button) return 1;
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return 0;
}

// shell-open PATH [seconds]: opens a file as the shell does (a shortcut runs
// its target with its arguments) and waits up to that long for what it
// started to end; prints "ended N" (its exit code), "running", or
// "started" when the shell gives no process to wait for (Wine, for a
// shortcut).
int ShellOpen(const Args& args) {
  if (args.empty() || args.size() > 2) return 2;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = args[0].c_str();
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) {
    PrintLine(L"cannot open: " + std::to_wstring(GetLastError()));
    return 1;
  }
  if (!info.hProcess) {
    PrintLine(L"started");
    return 0;
  }
  const DWORD waited = WaitForSingleObject(info.hProcess, static_cast<DWORD>(Seconds(args, 1, 20) * 1000));
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  CloseHandle(info.hProcess);
  PrintLine(waited == WAIT_OBJECT_0 ? L"ended " + std::to_wstring(code) : std::wstring(L"running"));
  return waited == WAIT_OBJECT_0 ? 0 : 1;
}

// short-path PATH: the file's short (8.3) name, as GetShortPathName gives it.
int ShortPath(const Args& args) {
  if (args.size() != 1) return 2;
  wchar_t path[32768] = {};
  const DWORD n = GetShortPathNameW(args[0].c_str(), path, static_cast<DWORD>(std::size(path)));
  if (n == 0 || n >= std::size(path)) {
    PrintLine(L"no short name");
    return 1;
  }
  PrintLine(path);
  return 0;
}

KV_DRIVER_COMMAND(L"shell-open", L"PATH [seconds]", ShellOpen);
KV_DRIVER_COMMAND(L"short-path", L"PATH", ShortPath);
KV_DRIVER_COMMAND(L"setup-window-of", L"PATH [seconds] [-close]", WindowOf);
KV_DRIVER_COMMAND(L"setup-run", L"COMMAND-LINE", RunCommandLine);
KV_DRIVER_COMMAND(L"setup-dialog-answer", L"CAPTION yes|no|ok [seconds]", DialogAnswer);
KV_DRIVER_COMMAND(L"setup-hold-file", L"PATH SECONDS [-share-read]", HoldFile);
KV_DRIVER_COMMAND(L"setup-wait", L"[seconds]", SetupWait);
KV_DRIVER_COMMAND(L"setup-scope", L"[all|user]", SetupScope);
KV_DRIVER_COMMAND(L"shortcut-info", L"PATH", ShortcutInfo);
KV_DRIVER_COMMAND(L"setup-state", L"", SetupState);
KV_DRIVER_COMMAND(L"setup-text", L"CONTROL-ID", SetupText);
KV_DRIVER_COMMAND(L"setup-press", L"info|start|end [-force]", SetupPress);
KV_DRIVER_COMMAND(L"setup-msgbox", L"[seconds]", MsgBox);
KV_DRIVER_COMMAND(L"setup-answer", L"yes|no|ok", MsgBoxAnswer);
KV_DRIVER_COMMAND(L"setup-save-dialog", L"[PATH|-cancel]", SaveDialog);
KV_DRIVER_COMMAND(L"setup-save-prompt", L"[yes|no]", SavePrompt);
KV_DRIVER_COMMAND(L"setup-temp-dir", L"", TempDir);
KV_DRIVER_COMMAND(L"setup-close-windows", L"CLASS", CloseWindows);

}  // namespace
