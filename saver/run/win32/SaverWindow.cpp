#include "saver/run/win32/SaverWindow.h"

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "saver/config/Settings.h"
#include "saver/graphics/MemoryCanvas.h"
#include "saver/graphics/win32/GdiCanvas.h"
#include "saver/run/ShowSequence.h"
#include "saver/run/win32/FrameTimer.h"
#include "saver/run/win32/SingleInstance.h"
#include "saver/run/win32/SystemLibrary.h"

namespace kv {

int32_t MouseGrace = 4;

namespace {

constexpr wchar_t kWindowClass[] = L"KestranoScreenSaveForm";
constexpr wchar_t kCaption[] = L"Kestrano VEXA 2001";
constexpr UINT_PTR kMouseTimerId = 1;
constexpr UINT kMouseTimerInterval = 1000;
// Frames while a modal loop that is not ours runs (the password dialog).
constexpr UINT_PTR kModalFrameTimerId = 2;
// Posted by a frame when the show has ended: the window closes once the
// frame is over.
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

// A top-down 32-bit DIB header for `rows` rows of a bitmap `width` wide.
BITMAPINFO DibHeader(int width, int rows) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -rows;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// Copies rectangle r of the picture to the same place on dc.
void CopyPicture(HDC dc, const Bitmap& picture, const Rect& r) {
  const int left = std::max(r.left, 0), top = std::max(r.top, 0);
  const int right = std::min(r.right, picture.Width()), bottom = std::min(r.bottom, picture.Height());
  if (right <= left || bottom <= top) return;
  // A DIB of exactly the rows needed, starting at the first of them: top-down
  // DIBs read their start row in ways that differ between systems otherwise.
  const int rows = bottom - top;
  BITMAPINFO info = DibHeader(picture.Width(), rows);
  SetDIBitsToDevice(dc, left, top, right - left, rows, left, 0, 0, rows, picture.Row(top), &info, DIB_RGB_COLORS);
}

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
  // Placed at (0, 0) and sized to the screen by CreateWindowEx; topmost by
  // its extended style.
  SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0);
  ShowCursor(FALSE);
  saverStateSet_ = true;
  MouseGrace = 4;
  Canvas* canvas = nullptr;
  if (IsPaletteDevice()) {
    gdiCanvas_ = std::make_unique<GdiCanvas>(window_);
    canvas = gdiCanvas_.get();
  } else {
    RECT client = {};
    GetClientRect(window_, &client);
    picture_ = Bitmap(client.right, client.bottom);
    pictureCanvas_ = std::make_unique<MemoryCanvas>(picture_);
    canvas = pictureCanvas_.get();
  }
  // The show's own creation: order position and logo count 0, and the first
  // train's category.
  show_ = std::make_unique<ShowSequence>(*canvas, Settings());
  eraseBackground_ = false;
  passwordCheck_ = !IsNtPlatform();
  framePeriod_ = DisplayFramePeriod(window_);
  try {
    frameTimer_ = std::make_unique<FrameTimer>();
  } catch (const std::exception&) {
    // Without a timer there are no frames: the show ends when it starts.
  }
}

void TScreenSaveForm::Show() {
  FormShow();
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  UpdateWindow(window_);
}

void TScreenSaveForm::FormShow() {
  shown_ = true;
  const uint32_t first = show_->Start();
  eraseBackground_ = show_->EraseBackground();
  lastMode_ = static_cast<int>(show_->Mode());
  prepareTried_ = false;
  if (pictureCanvas_) {
    // The show runs over what the screen showed unless it is cleared.
    picture_.Fill(kBlack);
    if (!eraseBackground_) CaptureScreen();
    pictureCanvas_->TakeChangedRect();
  }
  // The first train is made before the window appears: a dark pause of
  // 0 seconds leaves no frame for it.
  if (show_->Mode() == ShowMode::Darkness) PrepareAhead();
  const Micros now = MonotonicMicros();
  pacer_.Start(now, first);
  nextFrame_ = now;
  stopping_ = false;
  if (!frameTimer_) EndShowFromFrame();
}

void TScreenSaveForm::CaptureScreen() {
  const int w = picture_.Width(), h = picture_.Height();
  if (w <= 0 || h <= 0) return;
  HDC screen = GetDC(nullptr);
  if (!screen) return;
  HDC memory = CreateCompatibleDC(screen);
  BITMAPINFO info = DibHeader(w, h);
  void* bits = nullptr;
  HBITMAP dib = memory ? CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (dib && bits) {
    HGDIOBJ old = SelectObject(memory, dib);
    RECT where = {};
    GetWindowRect(window_, &where);
    if (BitBlt(memory, 0, 0, w, h, screen, where.left, where.top, SRCCOPY)) {
      GdiFlush();
      const auto* source = static_cast<const uint32_t*>(bits);
      for (int y = 0; y < h; ++y) {
        uint32_t* row = picture_.Row(y);
        for (int x = 0; x < w; ++x) row[x] = ColorOnly(source[static_cast<size_t>(y) * w + x]);
      }
    }
    SelectObject(memory, old);
  }
  if (dib) DeleteObject(dib);
  if (memory) DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

void TScreenSaveForm::FormPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window_, &ps);
  if (dc && show_) {
    if (pictureCanvas_) {
      CopyPicture(dc, picture_, Rect{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom});
    } else {
      gdiCanvas_->Attach(dc);
      show_->Paint();
      gdiCanvas_->Detach();
    }
  }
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
  if (show_) {
    if (gdiCanvas_) {
      TickDc dc(window_, *gdiCanvas_);
      show_->Hide();
    } else {
      show_->Hide();
    }
  }
}

Micros TScreenSaveForm::NextWake() const {
  if (stopping_ || !show_ || pacer_.Stopped()) return kNever;
  // Steps that fall due before the next frame wait for it; a pause sleeps
  // until its end, once the next train is made.
  const Micros due = show_->Mode() == ShowMode::Darkness && !prepareTried_ ? nextFrame_ : pacer_.NextDue();
  return std::max(due, nextFrame_);
}

void TScreenSaveForm::RunFrameIfDue() {
  const Micros now = MonotonicMicros();
  if (now >= NextWake()) RunFrame(now);
}

int TScreenSaveForm::RunDueSteps(Micros now) {
  return pacer_.RunDue(now, [this] {
    const uint32_t next = show_->Tick();
    if (SoakLogWanted()) ReportTrainEnd();
    if (show_->Mode() != ShowMode::Darkness) {
      prepareTried_ = false;
    } else if (next < 2 * framePeriod_ / 1000) {
      // A pause too short to wait for the frame's end: the next train is
      // made now, while the screen is dark.
      PrepareAhead();
    }
    return next;
  });
}

void TScreenSaveForm::RunFrame(Micros now) {
  const TTrain* trainBefore = show_->Train();
  const Micros preparedBefore = prepareTime_;
  int steps = 0;
  if (pictureCanvas_) {
    steps = RunDueSteps(now);
    Present(pictureCanvas_->TakeChangedRect());
  } else {
    TickDc dc(window_, *gdiCanvas_);
    if (dc.Ok()) {
      steps = RunDueSteps(now);
    } else {
      // No device context, no drawing: the show ends as a failed step would.
      show_->Stop();
    }
  }
  if (steps > 0) {
    // A preparation within the frame is counted on its own.
    const Micros took = MonotonicMicros() - now - (prepareTime_ - preparedBefore);
    ++framesThisTrain_;
    longestFrame_ = std::max(longestFrame_, took);
    if (!trainBefore && show_->Train()) runStartFrame_ = took;
  }
  // On a grid of display frames; after a pause or a stall a new grid starts.
  nextFrame_ = nextFrame_ + framePeriod_ > now ? nextFrame_ + framePeriod_ : now + framePeriod_;
  if (show_->Mode() == ShowMode::Stopped || pacer_.Stopped()) {
    EndShowFromFrame();
    return;
  }
  // The dark pause has begun and lasts: the next train is made after this
  // frame is on the screen.
  if (show_->Mode() == ShowMode::Darkness) PrepareAhead();
}

void TScreenSaveForm::Present(const Rect& changed) {
  if (changed.Width() <= 0 || changed.Height() <= 0) return;
  if (HDC dc = GetDC(window_)) {
    CopyPicture(dc, picture_, changed);
    ReleaseDC(window_, dc);
  }
}

void TScreenSaveForm::PrepareAhead() {
  if (prepareTried_) return;
  // Nothing moves in the dark pause: the work is not seen, and the run's
  // first frame only draws.
  prepareTried_ = true;
  const Micros start = MonotonicMicros();
  show_->PrepareNextTrain();
  prepareTime_ += MonotonicMicros() - start;
}

void TScreenSaveForm::EndShowFromFrame() {
  if (stopping_) return;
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
  char line[256];
  snprintf(line, sizeof(line),
           "train %d gdi %d workingset %llu private %llu frames %u longest-frame-us %lld run-start-frame-us %lld "
           "prepare-us %lld\r\n",
           trainsFinished_, GdiObjectsAlive(), static_cast<unsigned long long>(memory.WorkingSetSize),
           static_cast<unsigned long long>(memory.PagefileUsage), framesThisTrain_,
           static_cast<long long>(longestFrame_), static_cast<long long>(runStartFrame_),
           static_cast<long long>(prepareTime_));
  AppendSoakLog(line);
  framesThisTrain_ = 0;
  longestFrame_ = 0;
  runStartFrame_ = 0;
  prepareTime_ = 0;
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
  stopping_ = true;
  SetMouseTimer(false);
  if (show_) show_->Stop();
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
    // password: the saver ends without one.
    if (!verify || (verify(window_) & 0xFF) != 0) Close();
  }
  KillTimer(window_, kModalFrameTimerId);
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
    case WM_ERASEBKGND:
      // The picture covers the whole window: painting it is the erase.
      if (pictureCanvas_ || !eraseBackground_) return pictureCanvas_ ? 1 : 0;
      return DefWindowProcW(window_, message, wParam, lParam);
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
      if (wParam == kModalFrameTimerId) {
        RunFrameIfDue();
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
  while (!closed_) {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        quitCode = static_cast<int>(msg.wParam);
        return false;
      }
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      if (closed_) return true;
    }
    RunFrameIfDue();
    const Micros wake = NextWake();
    DWORD handles = 0;
    HANDLE timer = nullptr;
    if (wake != kNever && frameTimer_) {
      frameTimer_->Arm(wake - MonotonicMicros());
      timer = frameTimer_->Handle();
      handles = 1;
    }
    // Input first: a frame never waits behind a burst of messages for long,
    // and the thread going idle here is also when Wine shows what was drawn.
    MsgWaitForMultipleObjectsEx(handles, handles ? &timer : nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
  return true;
}

void TScreenSaveForm::Free() {
  stopping_ = true;
  FormHide();
  if (!closed_ && IsWindow(window_)) {
    DestroyWindow(window_);
  }
  show_.reset();
  pictureCanvas_.reset();
  gdiCanvas_.reset();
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
