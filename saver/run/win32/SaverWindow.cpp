#include "saver/run/win32/SaverWindow.h"

#include <psapi.h>

#include <cstdio>
#include <string>

#include "saver/base/Random.h"
#include "saver/config/Settings.h"
#include "saver/graphics/win32/GdiCanvas.h"
#include "saver/run/ShowSequence.h"
#include "saver/run/win32/SingleInstance.h"
#include "saver/run/win32/SystemLibrary.h"

namespace kv {

int32_t MouseGrace = 4;

namespace {

constexpr wchar_t kWindowClass[] = L"KestranoScreenSaveForm";
constexpr wchar_t kCaption[] = L"Kestrano VEXA 2001";
constexpr UINT_PTR kMouseTimerId = 1;
constexpr UINT kMouseTimerInterval = 1000;
// Posted by a tick when the show has ended: the window closes on its own thread.
constexpr UINT kShowEnded = WM_APP + 1;

void RegisterWindowClass() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kWindowClass;
  RegisterClassExW(&wc);
  registered = true;
}

bool IsNtPlatform() {
  // GetVersionEx is the call that still reports the platform (Windows 9x or
  // NT); the newer helpers know only NT.
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExW(&info)) return true;
#pragma GCC diagnostic pop
  return info.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

// The soak log: only when the environment names a file. Appends one line.
void AppendSoakLog(const char* line) {
  static const std::wstring path = [] {
    wchar_t buffer[MAX_PATH + 1] = {};
    DWORD n = GetEnvironmentVariableW(L"KV_SAVER_LOG", buffer, MAX_PATH + 1);
    return (n > 0 && n <= MAX_PATH) ? std::wstring(buffer) : std::wstring();
  }();
  if (path.empty()) return;
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(strlen(line)), &written, nullptr);
  CloseHandle(file);
}

bool SoakLogWanted() {
  static const bool wanted = GetEnvironmentVariableW(L"KV_SAVER_LOG", nullptr, 0) > 0;
  return wanted;
}

// The device context of a window for the length of a scope, attached to the
// canvas; both undone on every way out.
class TickDc {
 public:
  TickDc(HWND window, GdiCanvas& canvas) : window_(window), canvas_(canvas), dc_(GetDC(window)) {
    if (dc_) canvas_.Attach(dc_);
  }
  ~TickDc() {
    if (dc_) {
      canvas_.Detach();
      ReleaseDC(window_, dc_);
    }
  }
  bool Ok() const { return dc_ != nullptr; }

 private:
  HWND window_;
  GdiCanvas& canvas_;
  HDC dc_;
};

}  // namespace

TScreenSaveForm::TScreenSaveForm(HWND owner, bool mainWindow) : mainWindow_(mainWindow) {
  RegisterWindowClass();
  InstallPaletteDeviceProbe();
  window_ = CreateWindowExW(WS_EX_TOPMOST, kWindowClass, kCaption, WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                            GetSystemMetrics(SM_CYSCREEN), owner, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!window_) throw std::runtime_error("cannot create the saver window");
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TScreenSaveForm::WindowProc));
  try {
    singleInstance_ = std::make_unique<TSingleInstance>(window_);
    FormCreate();
  } catch (...) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    throw;
  }
}

TScreenSaveForm::~TScreenSaveForm() = default;

void TScreenSaveForm::FormCreate() {
  timer_.SetOnTimer([this](TMMTimer& sender) { TimerTick(sender); });
  // Placed at (0, 0) and sized to the screen by CreateWindowEx; topmost by
  // its extended style.
  SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0);
  ShowCursor(FALSE);
  saverStateSet_ = true;
  MouseGrace = 4;
  canvas_ = std::make_unique<GdiCanvas>(window_);
  // The show's own creation: order position and logo count 0, and the first
  // train's category.
  show_ = std::make_unique<ShowSequence>(*canvas_, Settings());
  // Each logo lands somewhere new, however the generator was seeded.
  show_->SetLogoReseed(RandomizeFromTimeOfDay);
  eraseBackground_ = false;
  passwordCheck_ = !IsNtPlatform();
}

void TScreenSaveForm::Show() {
  FormShow();
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  UpdateWindow(window_);
}

void TScreenSaveForm::FormShow() {
  // Starting the timer under the lock is safe only with no event left that
  // a tick could come from.
  StopTicks();
  std::lock_guard<std::recursive_mutex> lock(showLock_);
  stopping_ = false;
  shown_ = true;
  const uint32_t first = show_->Start();
  eraseBackground_ = show_->EraseBackground();
  lastMode_ = static_cast<int>(show_->Mode());
  timer_.SetInterval(first);
  try {
    timer_.SetEnabled(true);
  } catch (const EMMTimer&) {
    // No timer, no show: end as a failed tick would.
    stopping_ = true;
    show_->Stop();
    PostMessageW(window_, kShowEnded, 0, 0);
  }
}

void TScreenSaveForm::FormPaint() {
  std::lock_guard<std::recursive_mutex> lock(showLock_);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  if (dc && show_) {
    canvas_->Attach(dc);
    show_->Paint();
    canvas_->Detach();
  }
  EndPaint(window_, &ps);
}

void TScreenSaveForm::FormHide() {
  if (!saverStateSet_) return;
  StopTicks();
  SetMouseTimer(false);
  std::lock_guard<std::recursive_mutex> lock(showLock_);
  ShowCursor(TRUE);
  // A copy that goes because an older one runs leaves the flag alone: the
  // older one still runs, and on Windows 9x the flag is what keeps
  // Ctrl+Alt+Del from getting past its password.
  if (!singleInstance_ || !singleInstance_->EndedByOtherCopy()) {
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
  }
  saverStateSet_ = false;
  shown_ = false;
  if (show_) {
    TickDc dc(window_, *canvas_);
    show_->Hide();
  }
}

void TScreenSaveForm::StopTicks() {
  {
    std::lock_guard<std::recursive_mutex> lock(showLock_);
    stopping_ = true;
  }
  // Outside the lock: a tick that has begun may be waiting for it.
  timer_.StopAndWait();
}

void TScreenSaveForm::TimerTick(TMMTimer& sender) {
  std::lock_guard<std::recursive_mutex> lock(showLock_);
  if (stopping_ || !show_) return;
  sender.SetEnabled(false);
  uint32_t next = 0;
  try {
    TickDc dc(window_, *canvas_);
    if (dc.Ok()) next = show_->Tick();
    if (SoakLogWanted()) ReportTrainEnd();
    if (next != 0) {
      sender.SetInterval(next);
      sender.SetEnabled(true);
      return;
    }
  } catch (...) {
    // A timer that cannot start again ends the show like any failed tick.
  }
  stopping_ = true;
  show_->Stop();
  PostMessageW(window_, kShowEnded, 0, 0);
}

void TScreenSaveForm::ReportTrainEnd() {
  const int mode = static_cast<int>(show_->Mode());
  const bool trainDone = lastMode_ == static_cast<int>(ShowMode::TracksOut) &&
                         (mode == static_cast<int>(ShowMode::Darkness) ||
                          mode == static_cast<int>(ShowMode::DarknessBeforeLogo));
  lastMode_ = mode;
  if (!trainDone) return;
  ++trainsFinished_;
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof(memory);
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
  char line[160];
  snprintf(line, sizeof(line), "train %d gdi %d workingset %llu private %llu\r\n", trainsFinished_,
           GdiObjectsAlive(), static_cast<unsigned long long>(memory.WorkingSetSize),
           static_cast<unsigned long long>(memory.PagefileUsage));
  AppendSoakLog(line);
}

void TScreenSaveForm::SetMouseTimer(bool enabled) {
  KillTimer(window_, kMouseTimerId);
  if (enabled) SetTimer(window_, kMouseTimerId, kMouseTimerInterval, nullptr);
}

void TScreenSaveForm::MouseActivity() {
  SetMouseTimer(false);
  if (MouseGrace <= 0) {
    RequestExit();
    return;
  }
  --MouseGrace;
  SetMouseTimer(true);
}

void TScreenSaveForm::MouseTimerTick() {
  MouseGrace = 4;
  SetMouseTimer(false);
}

void TScreenSaveForm::StopShow() {
  StopTicks();
  SetMouseTimer(false);
  {
    std::lock_guard<std::recursive_mutex> lock(showLock_);
    if (show_) show_->Stop();
  }
  Close();
}

void TScreenSaveForm::Close() { PostMessageW(window_, WM_CLOSE, 0, 0); }

void TScreenSaveForm::RequestExit() {
  if (closed_) return;
  if (!passwordCheck_) {
    StopShow();
    return;
  }
  HKEY desktop = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\desktop", 0, KEY_READ, &desktop) != ERROR_SUCCESS) {
    StopShow();
    return;
  }
  DWORD value = 0, type = 0, size = sizeof(value);
  LONG read = RegQueryValueExW(desktop, L"ScreenSaveUsePassword", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                               &size);
  RegCloseKey(desktop);
  // Missing, or not a number: no password.
  if (read != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(value) || value == 0) {
    StopShow();
    return;
  }

  // The show goes on behind the password dialog: no lock is held here.
  ShowCursor(TRUE);
  {
    using VerifyScreenSavePwdFn = BOOL(WINAPI*)(HWND);
    ScopedLibrary library(SystemDirectoryFile(L"PASSWORD.CPL"));
    auto verify = library.Entry<VerifyScreenSavePwdFn>("VerifyScreenSavePwd");
    // A library that is missing, or that lacks the entry, cannot check a
    // password: the saver ends without one.
    if (!verify || (verify(window_) & 0xFF) != 0) Close();
  }
  MouseGrace = 4;
  ShowCursor(FALSE);
}

LRESULT CALLBACK TScreenSaveForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TScreenSaveForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self) return self->HandleMessage(message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TScreenSaveForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      std::lock_guard<std::recursive_mutex> lock(showLock_);
      if (!eraseBackground_) return 0;
      return DefWindowProcW(window_, message, wParam, lParam);
    }
    case WM_PAINT:
      FormPaint();
      return 0;
    case WM_SYSCOMMAND:
      // The system asks for a screen saver: one is running already.
      if ((wParam & 0xFFF0) == SC_SCREENSAVE) return 1;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
      RequestExit();
      return 0;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
      MouseActivity();
      return 0;
    case WM_TIMER:
      if (wParam == kMouseTimerId) {
        MouseTimerTick();
        return 0;
      }
      break;
    case kShowEnded:
      StopShow();
      return 0;
    case WM_CLOSE:
      if (!closed_) {
        FormHide();
        ShowWindow(window_, SW_HIDE);
        DestroyWindow(window_);
      }
      return 0;
    case WM_DESTROY:
      StopTicks();
      SetMouseTimer(false);
      closed_ = true;
      if (mainWindow_) PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

void TScreenSaveForm::Free() {
  StopTicks();
  FormHide();
  if (!closed_ && IsWindow(window_)) {
    DestroyWindow(window_);
  }
  {
    std::lock_guard<std::recursive_mutex> lock(showLock_);
    show_.reset();
    canvas_.reset();
  }
  singleInstance_.reset();
  if (SoakLogWanted()) {
    char line[64];
    snprintf(line, sizeof(line), "freed gdi %d\r\n", GdiObjectsAlive());
    AppendSoakLog(line);
  }
  delete this;
}

void ShowSaverModal(HWND owner) {
  TScreenSaveForm* form = new TScreenSaveForm(owner, false);
  const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (ownerWasEnabled) EnableWindow(owner, FALSE);
  form->Show();
  MSG msg;
  bool quit = false;
  while (!form->Closed()) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) {
      quit = got == 0;
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (ownerWasEnabled) {
    EnableWindow(owner, TRUE);
    SetForegroundWindow(owner);
  }
  form->Free();
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
}

}  // namespace kv
