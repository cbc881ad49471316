#include "saver/run/win32/SaverWindow.h"

#include <windowsx.h>

#include <cwchar>
#include <optional>
#include <stdexcept>

#include "saver/graphics/Canvas.h"
#include "saver/graphics/win32/ScreenGdi.h"
#include "saver/run/win32/DisplayPowerNotice.h"
#include "saver/run/win32/DisplayTiming.h"
#include "saver/run/win32/FrameTimer.h"
#include "saver/run/win32/SingleInstance.h"
#include "saver/run/win32/SoakLog.h"
#include "saver/run/win32/SystemScreen.h"
#include "saver/run/win32/Windows9xPassword.h"

namespace kv {
namespace {

constexpr wchar_t kWindowClass[] = L"KestranoScreenSaveForm";
constexpr wchar_t kCaption[] = L"Kestrano VEXA 2001";
// Frames while a modal loop that is not ours runs (the password dialog).
constexpr UINT_PTR kModalFrameTimerId = 2;
// Windows tells a changed screen with WM_DISPLAYCHANGE; Wine does not when
// its X screen changes size, so the window also looks once a second.
constexpr UINT_PTR kScreenCheckTimerId = 3;
constexpr UINT kScreenCheckInterval = 1000;
// Posted by a frame when the show has ended: the window closes once the
// frame is over.
constexpr UINT kShowEnded = WM_APP + 1;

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
}  // namespace

TScreenSaveForm::TScreenSaveForm(const SaverSettings& settings, HWND modalOwner)
    : settings_(settings),
      exitRules_(GetSystemMetrics(SM_CXDRAG), GetSystemMetrics(SM_CYDRAG), &Windows9xPasswordWanted),
      mainWindow_(!modalOwner) {
  RegisterWindowClass();
  InstallPaletteDeviceProbe();
  virtualScreen_ = SystemVirtualScreen();
  window_ = CreateWindowExW(WS_EX_TOPMOST, kWindowClass, kCaption, WS_POPUP, virtualScreen_.left, virtualScreen_.top,
                            virtualScreen_.Width(), virtualScreen_.Height(), modalOwner, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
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
  if (modalOwner && IsWindowEnabled(modalOwner)) {
    EnableWindow(modalOwner, FALSE);
    disabledOwner_ = modalOwner;
  }
}

void TScreenSaveForm::EnableModalOwner() {
  if (!disabledOwner_) return;
  EnableWindow(disabledOwner_, TRUE);
  disabledOwner_ = nullptr;
}

void TScreenSaveForm::FormCreate() {
  // Placed over the virtual screen and sized to it by CreateWindowEx;
  // topmost by its extended style.
  SystemParametersInfoW(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0);
  ShowCursor(FALSE);
  saverStateSet_ = true;
  // Frames on the display's exact rate, locked to its vertical blank where
  // the compositor tells it; seeded from the clock, each logo lands
  // somewhere new.
  const DisplayTiming timing = QueryDisplayTiming(window_);
  session_ = std::make_unique<ShowSession>(settings_, SessionSeed::FromClock(), ScreenNow(timing));
  if (IsPaletteDevice()) palette_.reset(CreateHalftonePalette(ScopedWindowDc(nullptr).get()));
  PlaceMouse();
  powerNotice_ = std::make_unique<DisplayPowerNotice>(window_);
  frameTimer_ = std::make_unique<FrameTimer>();
  soakLog_ = SoakLog::FromEnvironment();
  if (soakLog_) {
    session_->SetObserver(soakLog_.get());
    soakLog_->DisplayRate(timing, frameTimer_->Method());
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
  DesktopCapture desktop(virtualScreen_);
  session_->Start(MonotonicMicros(), &desktop);
  if (soakLog_) soakLog_->ShowsStarted(*session_);
  stopping_ = false;
}

ShowScreen TScreenSaveForm::ScreenNow(const DisplayTiming& timing) const {
  return ShowScreen{SystemMonitors(), virtualScreen_, timing.rate, timing.vblank};
}

// Copies the changed parts the session hands over into the window: through
// the DC being painted, or through one taken for the frame. (A class DC kept
// for the window's life saved that round trip under Wine, but Wine then left
// the parts of a window that lie on no monitor unpainted.)
class TScreenSaveForm::WindowFrames : public FramePresenter {
 public:
  explicit WindowFrames(TScreenSaveForm& form, HDC paintDc = nullptr) : form_(form), paintDc_(paintDc) {}

  void Present(const Stage::Frame& f) override {
    if (HDC dc = Dc()) {
      const Rect& origin = form_.virtualScreen_;
      form_.copy_.Copy(dc, *f.picture, f.changed, f.factor,
                       POINT{f.destination.left - origin.left, f.destination.top - origin.top});
    }
  }

  void FillBlack(const Rect& area) override {
    if (HDC dc = Dc()) {
      const Rect& origin = form_.virtualScreen_;
      const RECT rc = {area.left - origin.left, area.top - origin.top, area.right - origin.left,
                       area.bottom - origin.top};
      ::FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
  }

  void FrameDone() override {
    palette_.reset();
    frameDc_.reset();
  }

 private:
  HDC Dc() {
    HDC dc = paintDc_;
    if (!dc) {
      if (!frameDc_) frameDc_.emplace(form_.window_);
      dc = frameDc_->get();
    }
    if (dc && !palette_) palette_.emplace(dc, form_.palette_.get());
    return dc;
  }

  TScreenSaveForm& form_;
  HDC paintDc_;
  std::optional<ScopedWindowDc> frameDc_;
  std::optional<SelectedPalette> palette_;  // first out, before the DC goes
};

void TScreenSaveForm::FormPaint() {
  const ScopedPaint paint(window_);
  if (!paint.get() || !session_) return;
  WindowFrames frames(*this, paint.get());
  session_->Repaint(frames);
}

void TScreenSaveForm::FormHide() {
  if (!saverStateSet_) return;
  stopping_ = true;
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
  WindowFrames frames(*this);
  if (soakLog_) {
    soakLog_->Wake(*session_, now, frames);
  } else {
    session_->Wake(now, frames);
  }
  if (session_->Stopped()) EndShowFromFrame();
}

void TScreenSaveForm::EndShowFromFrame() {
  if (stopping_) return;
  stopping_ = true;
  session_->Stop();
  PostMessageW(window_, kShowEnded, 0, 0);
}

void TScreenSaveForm::StopShow() {
  stopping_ = true;
  if (session_) session_->Stop();
  Close();
}

void TScreenSaveForm::Close() { PostMessageW(window_, WM_CLOSE, 0, 0); }

void TScreenSaveForm::Follow(ExitAction action) {
  if (closed_) return;
  switch (action) {
    case ExitAction::Ignore:
      break;
    case ExitAction::End:
      StopShow();
      break;
    case ExitAction::AskPassword:
      AskPassword();
      break;
  }
}

void TScreenSaveForm::AskPassword() {
  // The show goes on behind the password dialog: its modal loop is not
  // ours, so a window timer asks for the frames meanwhile (coarser, but
  // the pace is the clock's). The dialog takes the activation: that does
  // not end the show.
  ShowCursor(TRUE);
  SetTimer(window_, kModalFrameTimerId, USER_TIMER_MINIMUM, nullptr);
  exitRules_.PasswordAsked();
  const bool right = Windows9xPasswordRight(window_);
  KillTimer(window_, kModalFrameTimerId);
  ShowCursor(FALSE);
  Follow(exitRules_.PasswordAnswered(right));
}

void TScreenSaveForm::Deactivated(HWND activated, DWORD thread) {
  if (closed_ || !shown_) return;
  ActivationTaker taker = ActivationTaker::OtherProgram;
  DWORD process = 0;
  if (activated) thread = GetWindowThreadProcessId(activated, &process);
  if (activated && process == GetCurrentProcessId()) {
    taker = ActivationTaker::OwnProcess;
  } else if (thread && ThreadShowsSaver(thread)) {
    taker = ActivationTaker::SecondCopy;
  }
  std::optional<Micros> newcomerAgo;
  if (singleInstance_) {
    if (const std::optional<DWORD> ms = singleInstance_->MsSinceNewcomer()) newcomerAgo = Micros{*ms} * 1000;
  }
  Follow(exitRules_.Deactivated(taker, newcomerAgo));
}

void TScreenSaveForm::PlaceMouse() {
  POINT cursor = {};
  GetCursorPos(&cursor);
  ScreenToClient(window_, &cursor);
  exitRules_.PlaceMouse(cursor.x, cursor.y);
}

void TScreenSaveForm::RebuildForScreen() {
  if (closed_ || !shown_ || !session_ || session_->Stopped()) return;
  virtualScreen_ = SystemVirtualScreen();
  if (soakLog_) soakLog_->DisplayChange(virtualScreen_);
  SetWindowPos(window_, HWND_TOPMOST, virtualScreen_.left, virtualScreen_.top, virtualScreen_.Width(),
               virtualScreen_.Height(), SWP_NOACTIVATE);
  PlaceMouse();
  // A new layout starts afresh in the dark (the window covers the desktop
  // now: nothing to start on); either way the window is painted whole.
  try {
    if (session_->Reshape(ScreenNow(QueryDisplayTiming(window_)), MonotonicMicros()) && soakLog_)
      soakLog_->ShowsStarted(*session_);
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
      Follow(exitRules_.KeyOrClick());
      return 0;
    case WM_MOUSEMOVE:
      Follow(exitRules_.MouseMoved(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), MonotonicMicros()));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_XBUTTONUP:
      Follow(exitRules_.ButtonReleased(MonotonicMicros()));
      return 0;
    case WM_TIMER:
      if (wParam == kModalFrameTimerId) {
        RunFrameIfDue();
        return 0;
      }
      if (wParam == kScreenCheckTimerId) {
        if (!(SystemVirtualScreen() == virtualScreen_)) RebuildForScreen();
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
      if (wParam == PBT_POWERSETTINGCHANGE) {
        if (const std::optional<bool> on = DisplayPowerNotice::DisplayOn(wParam, lParam)) DisplayPowerChanged(*on);
        return TRUE;
      }
      break;
    case WM_CLOSE:
      if (!closed_) {
        EnableModalOwner();
        FormHide();
        ShowWindow(window_, SW_HIDE);
        DestroyWindow(window_);
      }
      return 0;
    case WM_DESTROY:
      stopping_ = true;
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
    // Input first: a frame never waits behind a burst of messages for long,
    // and the thread going idle here is also when Wine shows what was drawn.
    // Woken by its time alone, the loop does not look for messages (that
    // would cost a round trip to Wine's server every frame); any that comes
    // meanwhile ends the next wait at once.
    const Micros delay = wake == kNever ? FrameTimer::kForever : wake - MonotonicMicros();
    messagesWaiting = !frameTimer_->WaitForFrameOrMessage(delay);
  }
  return true;
}

TScreenSaveForm::~TScreenSaveForm() {
  stopping_ = true;
  EnableModalOwner();
  FormHide();
  if (!closed_ && IsWindow(window_)) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  powerNotice_.reset();
  session_.reset();
  palette_.reset();
  frameTimer_.reset();
  singleInstance_.reset();
  if (soakLog_) soakLog_->Freed();
}

void ShowSaverModal(HWND owner, const SaverSettings& settings) {
  auto form = std::make_unique<TScreenSaveForm>(settings, owner);
  form->Show();
  int quitCode = 0;
  const bool quit = !form->RunUntilClosed(quitCode);
  form.reset();
  if (owner) SetForegroundWindow(owner);
  if (quit) PostQuitMessage(quitCode);
}

}  // namespace kv
