#include "saver/run/win32/SaverWindow.h"

#include <psapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "common/win32/Gdi.h"
#include "saver/config/Settings.h"
#include "saver/graphics/win32/ScreenGdi.h"
#include "saver/run/ScreenLayout.h"
#include "saver/run/ShowSequence.h"
#include "saver/graphics/EnlargePixels.h"
#include "saver/run/ShowSession.h"
#include "saver/run/WaitTimeout.h"
#include "saver/run/win32/DisplayTiming.h"
#include "saver/run/win32/FrameTimer.h"
#include "saver/run/win32/SingleInstance.h"
#include "saver/run/win32/SystemLibrary.h"

namespace kv {

int32_t MouseGrace = kMouseAllowance;

namespace {

constexpr wchar_t kWindowClass[] = L"KestranoScreenSaveForm";
constexpr wchar_t kCaption[] = L"Kestrano VEXA 2001";
constexpr UINT_PTR kMouseTimerId = 1;
constexpr UINT kMouseTimerInterval = 1000;
// Frames while a modal loop that is not ours runs (the password dialog).
constexpr UINT_PTR kModalFrameTimerId = 2;
// Windows tells a changed screen with WM_DISPLAYCHANGE; Wine does not when
// its X screen changes size, so the window also looks once a second.
constexpr UINT_PTR kScreenCheckTimerId = 3;
constexpr UINT kScreenCheckInterval = 1000;
// The most screen pixels one copy to the window enlarges at a time (1.5 MB,
// no more than the saver held before): a train's band-wide changed box at
// 3840 pixels and pixel size 3 fits; a whole-screen repaint goes in pieces.
constexpr size_t kCopyBufferPixels = size_t{384} * 1024;
// Posted by a frame when the show has ended: the window closes once the
// frame is over.
constexpr UINT kShowEnded = WM_APP + 1;
// A second copy of the saver shows its window for a moment before it hears
// that this one runs and ends itself: losing the activation to it within
// this time after it announced itself does not end the show.
constexpr DWORD kNewcomerGraceMs = 2000;

BOOL CALLBACK FindSaverWindow(HWND window, LPARAM found) {
  wchar_t name[64] = {};
  if (GetClassNameW(window, name, 64) && wcscmp(name, kWindowClass) == 0) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
  }
  return TRUE;
}

// True when the thread shows a saver window of this program's kind.
bool ThreadShowsSaver(DWORD thread) {
  bool found = false;
  EnumThreadWindows(thread, &FindSaverWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Display on and off notifications (Windows 8 and later; looked up at run
// time). Microsoft's "Power Setting GUIDs": GUID_CONSOLE_DISPLAY_STATE sends
// 0 (off), 1 (on) or 2 (dimmed).
const GUID kConsoleDisplayState = {0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};

HANDLE RegisterDisplayStateNotification(HWND window) {
  using RegisterFn = HANDLE(WINAPI*)(HANDLE, LPCGUID, DWORD);
  HMODULE user = GetModuleHandleW(L"user32.dll");
  auto reg = user ? reinterpret_cast<RegisterFn>(
                        reinterpret_cast<void*>(GetProcAddress(user, "RegisterPowerSettingNotification")))
                  : nullptr;
  return reg ? reg(window, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE) : nullptr;
}

void UnregisterDisplayStateNotification(HANDLE notification) {
  using UnregisterFn = BOOL(WINAPI*)(HANDLE);
  HMODULE user = GetModuleHandleW(L"user32.dll");
  auto unreg = user ? reinterpret_cast<UnregisterFn>(
                          reinterpret_cast<void*>(GetProcAddress(user, "UnregisterPowerSettingNotification")))
                    : nullptr;
  if (unreg && notification) unreg(notification);
}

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


// The monitors as the system lists them.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info = {};
  info.cbSize = sizeof(info);
  if (GetMonitorInfoW(monitor, &info)) {
    auto* monitors = reinterpret_cast<std::vector<MonitorArea>*>(data);
    const RECT& r = info.rcMonitor;
    monitors->push_back(MonitorArea{Rect{r.left, r.top, r.right, r.bottom}, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  return TRUE;
}

std::vector<MonitorArea> Monitors() {
  std::vector<MonitorArea> monitors;
  EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  if (monitors.empty()) {
    // No monitor listed (a system without the call's support): the screen.
    monitors.push_back(
        MonitorArea{Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, true});
  }
  return monitors;
}

Rect VirtualScreen() {
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN), height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (width <= 0 || height <= 0) return Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  return Rect{left, top, left + width, top + height};
}


}  // namespace

TScreenSaveForm::TScreenSaveForm(HWND owner, bool mainWindow) : mainWindow_(mainWindow) {
  RegisterWindowClass();
  InstallPaletteDeviceProbe();
  virtualScreen_ = VirtualScreen();
  window_ = CreateWindowExW(WS_EX_TOPMOST, kWindowClass, kCaption, WS_POPUP, virtualScreen_.left, virtualScreen_.top,
                            virtualScreen_.Width(), virtualScreen_.Height(), owner, nullptr, GetModuleHandleW(nullptr),
                            nullptr);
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
  // Placed over the virtual screen and sized to it by CreateWindowEx;
  // topmost by its extended style.
  SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0);
  ShowCursor(FALSE);
  saverStateSet_ = true;
  MouseGrace = kMouseAllowance;
  // Frames on the display's exact rate, locked to its vertical blank where
  // the compositor tells it; seeded from the clock, each logo lands
  // somewhere new.
  const DisplayTiming timing = QueryDisplayTiming(window_);
  session_ = std::make_unique<ShowSession>(Settings(), SessionSeed::FromClock(), ScreenNow(timing));
  session_->SetObserver(this);
  trainsBefore_.assign(session_->GetStage().ShowCount(), nullptr);
  if (IsPaletteDevice()) {
    HDC screen = GetDC(nullptr);
    palette_ = CreateHalftonePalette(screen);
    ReleaseDC(nullptr, screen);
  }
  passwordCheck_ = !IsNtPlatform();
  GetCursorPos(&mouseAnchor_);
  ScreenToClient(window_, &mouseAnchor_);
  powerNotify_ = RegisterDisplayStateNotification(window_);
  if (SoakLogWanted()) {
    char line[96];
    snprintf(line, sizeof(line), "display-rate %u/%u from %s\r\n", timing.rate.numerator, timing.rate.denominator,
             RateSourceName(timing.source));
    AppendSoakLog(line);
  }
  try {
    frameTimer_ = std::make_unique<FrameTimer>();
  } catch (const std::exception&) {
    // Without a timer there are no frames: the show ends when it starts.
  }
}

void TScreenSaveForm::Show() {
  FormShow();
  SetTimer(window_, kScreenCheckTimerId, kScreenCheckInterval, nullptr);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  UpdateWindow(window_);
}

void TScreenSaveForm::FormShow() {
  shown_ = true;
  // The shows run over what the screen showed unless it is cleared (the
  // window is not up yet); the first trains are made before the window
  // appears: a dark pause of 0 seconds leaves no frame for them.
  session_->Start(MonotonicMicros(), this);
  stepsCounted_ = trainsCounted_ = 0;
  stopping_ = false;
  if (!frameTimer_) EndShowFromFrame();
}

ShowScreen TScreenSaveForm::ScreenNow(const DisplayTiming& timing) const {
  return ShowScreen{Monitors(), virtualScreen_, timing.rate, timing.vblank};
}

void TScreenSaveForm::ReadDesktop(const std::function<void(const DesktopPixels&)>& seed) {
  const int w = virtualScreen_.Width(), h = virtualScreen_.Height();
  if (w <= 0 || h <= 0) return;
  HDC screen = GetDC(nullptr);
  if (!screen) return;
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = TopDownDib32(w, h);
  void* bits = nullptr;
  HBITMAP dib = memory ? CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (dib && bits) {
    HGDIOBJ old = SelectObject(memory, dib);
    if (BitBlt(memory, 0, 0, w, h, screen, virtualScreen_.left, virtualScreen_.top, SRCCOPY)) {
      GdiFlush();
      seed(DesktopPixels{static_cast<const uint32_t*>(bits), static_cast<size_t>(w), virtualScreen_});
    }
    SelectObject(memory, old);
  }
  if (dib) DeleteObject(dib);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

void TScreenSaveForm::CopyShow(HDC dc, const Bitmap& picture, const Rect& part, const Rect& destination, int factor) {
  const Rect r = Intersection(part, Rect{0, 0, picture.Width(), picture.Height()});
  if (r.Width() <= 0 || r.Height() <= 0) return;
  const int x = destination.left - virtualScreen_.left + r.left * factor;
  const int y = destination.top - virtualScreen_.top + r.top * factor;
  if (factor == 1) {
    // A DIB of exactly the rows needed, starting at the first of them:
    // top-down DIBs read their start row in ways that differ between systems
    // otherwise.
    const BITMAPINFO info = TopDownDib32(picture.Width(), r.Height());
    SetDIBitsToDevice(dc, x, y, r.Width(), r.Height(), r.left, 0, 0, r.Height(), picture.Row(r.top), &info,
                      DIB_RGB_COLORS);
    return;
  }
  // Whole blocks of one colour: crisp pixels, no smoothing. Enlarged here
  // rather than by StretchDIBits, which Wine does slowly (frames of over
  // 100 ms at 3840x2160); the copy itself is then 1:1, one per part as long
  // as it fits the buffer, which is kept between frames. A larger part (a
  // whole-screen repaint) goes in pieces of rows, so that it needs no
  // whole-screen buffer.
  const int w = r.Width() * factor;
  const size_t screenRow = static_cast<size_t>(w) * factor;  // screen pixels of one picture row
  const int pieceRows = static_cast<int>(std::clamp<size_t>(kCopyBufferPixels / screenRow, 1, r.Height()));
  for (int top = r.top; top < r.bottom; top += pieceRows) {
    const int rows = std::min(pieceRows, r.bottom - top);
    const size_t pixels = screenRow * rows;
    if (enlarged_.size() < pixels) enlarged_.resize(pixels);
    EnlargePart(picture, Rect{r.left, top, r.right, top + rows}, factor, enlarged_.data(), static_cast<size_t>(w));
    const int h = rows * factor;
    const BITMAPINFO info = TopDownDib32(w, h);
    SetDIBitsToDevice(dc, x, y + (top - r.top) * factor, w, h, 0, 0, 0, h, enlarged_.data(), &info, DIB_RGB_COLORS);
  }
}

// Copies the changed parts the driver hands over into the window: through
// the DC being painted, or through one taken for the frame. (A class DC kept
// for the window's life saved that round trip under Wine, but Wine then left
// the parts of a window that lie on no monitor unpainted.)
class TScreenSaveForm::WindowFrames : public FramePresenter {
 public:
  explicit WindowFrames(TScreenSaveForm& form, HDC paintDc = nullptr) : form_(form), dc_(paintDc), own_(!paintDc) {}
  ~WindowFrames() override { FrameDone(); }

  void Present(const Stage::Frame& f) override {
    if (!dc_ && own_) dc_ = GetDC(form_.window_);
    if (!dc_) return;
    if (form_.palette_ && !oldPalette_) {
      oldPalette_ = SelectPalette(dc_, form_.palette_, TRUE);
      RealizePalette(dc_);
    }
    form_.CopyShow(dc_, *f.picture, f.changed, f.destination, f.factor);
    const Rect screen = f.ScreenRect();
    copied += static_cast<uint64_t>(screen.Width()) * static_cast<uint64_t>(screen.Height());
  }

  void FillBlack(const Rect& area) override {
    if (!dc_ && own_) dc_ = GetDC(form_.window_);
    if (!dc_) return;
    const Rect& origin = form_.virtualScreen_;
    const RECT rc = {area.left - origin.left, area.top - origin.top, area.right - origin.left,
                     area.bottom - origin.top};
    ::FillRect(dc_, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }

  void FrameDone() override {
    if (!dc_) return;
    if (oldPalette_) SelectPalette(dc_, oldPalette_, TRUE);
    oldPalette_ = nullptr;
    if (own_) {
      ReleaseDC(form_.window_, dc_);
      dc_ = nullptr;
    }
  }

  uint64_t copied = 0;  // screen pixels

 private:
  TScreenSaveForm& form_;
  HDC dc_;
  bool own_;
  HPALETTE oldPalette_ = nullptr;
};

void TScreenSaveForm::PaintAll(HDC dc) {
  WindowFrames frames(*this, dc);
  session_->Repaint(frames);
}

void TScreenSaveForm::FormPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  if (dc && session_) PaintAll(dc);
  EndPaint(window_, &ps);
}

void TScreenSaveForm::FormHide() {
  if (!saverStateSet_) return;
  stopping_ = true;
  SetMouseTimer(false);
  ShowCursor(TRUE);
  // A copy that goes because an older one runs leaves the flag alone: the
  // older one still runs, and on Windows 9x the flag is what keeps
  // Ctrl+Alt+Del from getting past its password.
  if (!singleInstance_ || !singleInstance_->EndedByOtherCopy()) {
    SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
  }
  saverStateSet_ = false;
  shown_ = false;
  if (session_) session_->Hide();
}

Micros TScreenSaveForm::NextWake() const {
  if (stopping_ || !session_ || session_->Stopped()) return kNever;
  return session_->NextWake();
}

void TScreenSaveForm::RunFrameIfDue() {
  if (stopping_ || !session_) return;
  const Micros now = MonotonicMicros();
  if (now < session_->NextWake()) return;
  const Stage& stage = session_->GetStage();
  for (size_t i = 0; i < stage.ShowCount(); ++i) trainsBefore_[i] = stage.Show(i).Train();
  const Micros preparedBefore = prepareTime_;
  uint64_t copied = 0;
  {
    WindowFrames frames(*this);
    session_->Wake(now, frames);
    copied = frames.copied;
  }
  const ShowCounts& counts = session_->Counts();
  const long stepsThisFrame = counts.steps - stepsCounted_;
  stepsCounted_ = counts.steps;
  for (; trainsCounted_ < counts.trainsDone; ++trainsCounted_)
    if (SoakLogWanted()) ReportTrainEnd();
  if (copied > 0) {
    copiedPixels_ += copied;
    largestCopy_ = std::max(largestCopy_, copied);
  }
  if (stepsThisFrame > 0) {
    // A preparation within the frame is counted on its own.
    const Micros took = MonotonicMicros() - now - (prepareTime_ - preparedBefore);
    ++framesThisTrain_;
    longestFrame_ = std::max(longestFrame_, took);
    for (size_t i = 0; i < stage.ShowCount(); ++i)
      if (!trainsBefore_[i] && stage.Show(i).Train()) runStartFrame_ = std::max(runStartFrame_, took);
  }
  if (session_->Stopped()) EndShowFromFrame();
}

void TScreenSaveForm::PreparationBegins(size_t) { prepareStart_ = MonotonicMicros(); }

void TScreenSaveForm::PreparationEnds(size_t) { prepareTime_ += MonotonicMicros() - prepareStart_; }

void TScreenSaveForm::EndShowFromFrame() {
  if (stopping_) return;
  stopping_ = true;
  session_->Stop();
  PostMessageW(window_, kShowEnded, 0, 0);
}

void TScreenSaveForm::ReportTrainEnd() {
  ++trainsFinished_;
  PROCESS_MEMORY_COUNTERS memory = {};
  memory.cb = sizeof(memory);
  GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof(memory));
  char line[256];
  snprintf(line, sizeof(line),
           "train %d gdi %d workingset %llu private %llu frames %u longest-frame-us %lld run-start-frame-us %lld "
           "prepare-us %lld copied-px %llu largest-copy-px %llu\r\n",
           trainsFinished_, GdiObjectsAlive(), static_cast<unsigned long long>(memory.WorkingSetSize),
           static_cast<unsigned long long>(memory.PagefileUsage), framesThisTrain_,
           static_cast<long long>(longestFrame_), static_cast<long long>(runStartFrame_),
           static_cast<long long>(prepareTime_), static_cast<unsigned long long>(copiedPixels_),
           static_cast<unsigned long long>(largestCopy_));
  AppendSoakLog(line);
  framesThisTrain_ = 0;
  longestFrame_ = 0;
  runStartFrame_ = 0;
  prepareTime_ = 0;
  copiedPixels_ = 0;
  largestCopy_ = 0;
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
  MouseGrace = kMouseAllowance;
  SetMouseTimer(false);
}

void TScreenSaveForm::StopShow() {
  stopping_ = true;
  SetMouseTimer(false);
  if (session_) session_->Stop();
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

  // The show goes on behind the password dialog: its modal loop is not
  // ours, so a window timer asks for the frames meanwhile (coarser, but
  // the pace is the clock's).
  ShowCursor(TRUE);
  SetTimer(window_, kModalFrameTimerId, USER_TIMER_MINIMUM, nullptr);
  {
    using VerifyScreenSavePwdFn = BOOL(WINAPI*)(HWND);
    ScopedLibrary library(SystemDirectoryFile(L"PASSWORD.CPL"));
    auto verify = library.Entry<VerifyScreenSavePwdFn>("VerifyScreenSavePwd");
    // A library that is missing, or that lacks the entry, cannot check a
    // password: the saver ends without one. The dialog takes the activation:
    // that does not end the show.
    passwordDialogUp_ = true;
    const bool right = !verify || (verify(window_) & 0xFF) != 0;
    passwordDialogUp_ = false;
    if (right) Close();
  }
  KillTimer(window_, kModalFrameTimerId);
  MouseGrace = kMouseAllowance;
  ShowCursor(FALSE);
}

void TScreenSaveForm::Deactivated(HWND activated, DWORD thread) {
  if (closed_ || !shown_ || passwordDialogUp_) return;
  if (activated) {
    DWORD process = 0;
    thread = GetWindowThreadProcessId(activated, &process);
    // A window of this program (the password dialog) may have it.
    if (process == GetCurrentProcessId()) return;
  }
  // A second copy on its way out: the first goes on.
  if (thread && ThreadShowsSaver(thread)) return;
  if (singleInstance_ && singleInstance_->NewcomerWithin(kNewcomerGraceMs)) return;
  RequestExit();
}

bool TScreenSaveForm::MouseMoved(POINT point) {
  // Half the drag rectangle (2 pixels by default, more at high DPI): Windows'
  // own measure of a deliberate move; less is the jitter of a sensor or a
  // hovering pen.
  const int dx = std::max(1, GetSystemMetrics(SM_CXDRAG) / 2);
  const int dy = std::max(1, GetSystemMetrics(SM_CYDRAG) / 2);
  if (std::abs(point.x - mouseAnchor_.x) <= dx && std::abs(point.y - mouseAnchor_.y) <= dy) return false;
  mouseAnchor_ = point;
  return true;
}

void TScreenSaveForm::RebuildForScreen() {
  if (closed_ || !shown_ || !session_ || session_->Stopped()) return;
  virtualScreen_ = VirtualScreen();
  if (SoakLogWanted()) {
    char line[96];
    snprintf(line, sizeof(line), "display-change %d %d %d %d\r\n", virtualScreen_.left, virtualScreen_.top,
             virtualScreen_.right, virtualScreen_.bottom);
    AppendSoakLog(line);
  }
  SetWindowPos(window_, HWND_TOPMOST, virtualScreen_.left, virtualScreen_.top, virtualScreen_.Width(),
               virtualScreen_.Height(), SWP_NOACTIVATE);
  GetCursorPos(&mouseAnchor_);
  ScreenToClient(window_, &mouseAnchor_);
  // A new layout starts afresh in the dark (the window covers the desktop
  // now: nothing to start on); either way the window is painted whole.
  try {
    if (session_->Reshape(ScreenNow(QueryDisplayTiming(window_)), MonotonicMicros())) {
      stepsCounted_ = trainsCounted_ = 0;
      trainsBefore_.assign(session_->GetStage().ShowCount(), nullptr);
    }
  } catch (const std::exception&) {
    // No show for the new screen: end cleanly rather than leave part of it
    // uncovered.
    StopShow();
    return;
  }
  InvalidateRect(window_, nullptr, FALSE);
}

void TScreenSaveForm::DisplayPowerChanged(bool on) {
  if (closed_ || !session_ || on != displayOff_) return;
  displayOff_ = !on;
  // No frames while nobody can see them; afterwards the show goes on where
  // it stood, with no burst of what it missed.
  if (displayOff_) {
    session_->Pause(MonotonicMicros());
  } else {
    session_->Resume(MonotonicMicros());
  }
}

LRESULT CALLBACK TScreenSaveForm::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TScreenSaveForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (self) return self->HandleMessage(message, wParam, lParam);
  return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TScreenSaveForm::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      // The pictures and the black parts cover the whole window: painting
      // them is the erase.
      return 1;
    case WM_PALETTECHANGED:
      // Another window changed the system palette: the background palette
      // maps anew, so the window is drawn again. The saver never claims the
      // foreground palette (WM_QUERYNEWPALETTE goes to the default).
      if (palette_ && reinterpret_cast<HWND>(wParam) != window_) InvalidateRect(window_, nullptr, FALSE);
      return 0;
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
      if (MouseMoved(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) MouseActivity();
      return 0;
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
      if (wParam == kModalFrameTimerId) {
        RunFrameIfDue();
        return 0;
      }
      if (wParam == kScreenCheckTimerId) {
        if (!(VirtualScreen() == virtualScreen_)) RebuildForScreen();
        return 0;
      }
      break;
    case kShowEnded:
      StopShow();
      return 0;
    case WM_ACTIVATEAPP:
      // As Windows' default screen-saver procedure does (DefScreenSaverProc):
      // losing the activation ends the show.
      if (!wParam) Deactivated(nullptr, static_cast<DWORD>(lParam));
      break;
    case WM_ACTIVATE:
      // A window of another thread takes it: WM_ACTIVATEAPP tells which.
      if (LOWORD(wParam) == WA_INACTIVE && lParam) Deactivated(reinterpret_cast<HWND>(lParam), 0);
      break;
    case WM_DISPLAYCHANGE:
      RebuildForScreen();
      break;
    case WM_POWERBROADCAST:
      if (wParam == PBT_POWERSETTINGCHANGE && lParam) {
        const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(lParam);
        if (IsEqualGUID(setting->PowerSetting, kConsoleDisplayState) && setting->DataLength >= sizeof(DWORD)) {
          DWORD state = 0;
          memcpy(&state, setting->Data, sizeof(state));
          DisplayPowerChanged(state != 0);  // dimmed still shows the show
        }
        return TRUE;
      }
      break;
    case WM_CLOSE:
      if (!closed_) {
        FormHide();
        ShowWindow(window_, SW_HIDE);
        DestroyWindow(window_);
      }
      return 0;
    case WM_DESTROY:
      stopping_ = true;
      SetMouseTimer(false);
      KillTimer(window_, kModalFrameTimerId);
      closed_ = true;
      if (mainWindow_) PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}

bool TScreenSaveForm::RunUntilClosed(int& quitCode) {
  MSG msg;
  bool messagesWaiting = true;
  while (!closed_) {
    if (messagesWaiting) {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          quitCode = static_cast<int>(msg.wParam);
          return false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (closed_) return true;
      }
    }
    RunFrameIfDue();
    const Micros wake = NextWake();
    DWORD handles = 0, timeout = INFINITE;
    HANDLE timer = nullptr;
    bool dueAlready = false;
    if (wake != kNever && frameTimer_) {
      const Micros delay = wake - MonotonicMicros();
      if (FrameTimer::WaitTimeoutsAreFine()) {
        timeout = WaitTimeoutMs(delay);
      } else {
        frameTimer_->Arm(delay);
        timer = frameTimer_->Handle();
        handles = 1;
        dueAlready = delay <= 0;
      }
    }
    // Input first: a frame never waits behind a burst of messages for long,
    // and the thread going idle here is also when Wine shows what was drawn.
    const DWORD woke =
        MsgWaitForMultipleObjectsEx(handles, handles ? &timer : nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    // Woken by its time (the timeout, or the timer it waited for): no message
    // came (looking would cost a round trip to Wine's server every frame);
    // any that comes meanwhile ends the next wait at once. A timer due before
    // the wait may hide input.
    const bool byTime = handles ? woke == WAIT_OBJECT_0 && !dueAlready : woke == WAIT_TIMEOUT;
    messagesWaiting = !byTime;
  }
  return true;
}

void TScreenSaveForm::Free() {
  stopping_ = true;
  FormHide();
  if (!closed_ && IsWindow(window_)) {
    DestroyWindow(window_);
  }
  UnregisterDisplayStateNotification(powerNotify_);
  powerNotify_ = nullptr;
  session_.reset();
  if (palette_) DeleteObject(palette_);
  palette_ = nullptr;
  frameTimer_.reset();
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
  int quitCode = 0;
  const bool quit = !form->RunUntilClosed(quitCode);
  if (ownerWasEnabled) {
    EnableWindow(owner, TRUE);
    SetForegroundWindow(owner);
  }
  form->Free();
  if (quit) PostQuitMessage(quitCode);
}

}  // namespace kv
