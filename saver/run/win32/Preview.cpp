// Preview in Screen Saver Settings (/p HWND): as Windows expects of a saver,
// a child window of the given preview area covers its whole client area and
// shows the preview show (kv::PreviewShow, run by a preview ShowSession) in
// it. The child follows the area when the host resizes it, and the show is
// laid out anew for the new size. The preview ends within a frame when that
// child is closed or destroyed (Settings closes it before it starts the next
// saver), when the area goes or when it is hidden.
#include <windows.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "common/win32/Gdi.h"
#include "saver/base/Bitmap.h"
#include "saver/graphics/win32/EnlargedCopy.h"
#include "saver/run/ShowSession.h"
#include "saver/run/StepPacer.h"
#include "saver/run/win32/DisplayTiming.h"
#include "saver/run/win32/FrameTimer.h"
#include "saver/run/win32/RunModes.h"
#include "saver/run/win32/WindowsVersion.h"

namespace kv {
namespace {

// A handle that names no window can never become visible: give up after this.
constexpr DWORD kMaxWaitForNoWindow = 10000;
constexpr wchar_t kPreviewClass[] = L"KestranoPreview";

void ProcessPendingMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Waits until the parent is visible; false when it will not be.
bool WaitUntilVisible(HWND parent) {
  const DWORD start = GetTickCount();
  while (!IsWindowVisible(parent)) {
    ProcessPendingMessages();
    if (!IsWindow(parent) && GetTickCount() - start >= kMaxWaitForNoWindow) return false;
    // Wakes for a message at once, else looks again shortly: no busy loop.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// The thread takes the preview area's DPI awareness, so that its client area
// is measured and the child placed in the area's own coordinates, and the
// child gets the awareness its parent forces on it anyway. Microsoft's
// "Mixed-Mode DPI Scaling and DPI-aware APIs": child windows always have
// their parent's awareness; SetThreadDpiAwarenessContext and
// GetWindowDpiAwarenessContext exist from Windows 10 1607 on.
void AdoptDpiAwarenessOf(HWND parent) {
  using GetContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)(HWND);
  using SetContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)(DPI_AWARENESS_CONTEXT);
  HMODULE user = GetModuleHandleW(L"user32.dll");
  if (!user) return;
  auto get = reinterpret_cast<GetContextFn>(
      reinterpret_cast<void*>(GetProcAddress(user, "GetWindowDpiAwarenessContext")));
  auto set = reinterpret_cast<SetContextFn>(
      reinterpret_cast<void*>(GetProcAddress(user, "SetThreadDpiAwarenessContext")));
  if (!get || !set) return;
  if (DPI_AWARENESS_CONTEXT context = get(parent)) set(context);
}

// A device context for drawing into the preview child in its own
// coordinates: the child's own, or on Wine the top-level window's, moved and
// clipped to the child. (Wine 8 shows nothing that a process draws into its
// own child of another process's window: the drawing goes to a surface
// nobody shows. The top-level window's device context at the child's place
// Wine puts on the screen.)
class PreviewDc {
 public:
  explicit PreviewDc(HWND child) : owner_(child) {
    if (!RunningOnWine()) {
      dc_ = GetDC(child);
      return;
    }
    owner_ = GetAncestor(child, GA_ROOT);
    dc_ = owner_ ? GetDCEx(owner_, nullptr, DCX_CACHE) : nullptr;
    if (!dc_) return;
    POINT origin = {0, 0};
    MapWindowPoints(child, owner_, &origin, 1);
    RECT client;
    GetClientRect(child, &client);
    SetViewportOrgEx(dc_, origin.x, origin.y, nullptr);
    IntersectClipRect(dc_, 0, 0, client.right, client.bottom);
  }
  ~PreviewDc() {
    if (dc_) ReleaseDC(owner_, dc_);
  }
  PreviewDc(const PreviewDc&) = delete;
  PreviewDc& operator=(const PreviewDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND owner_;
  HDC dc_ = nullptr;
};

class PreviewWindow;

// Copies what the session presents into the preview child: through the DC
// being painted, or through one taken for the frame.
class PreviewFrames : public FramePresenter {
 public:
  explicit PreviewFrames(PreviewWindow& window, HDC paintDc = nullptr) : window_(window), paintDc_(paintDc) {}
  void Present(const Stage::Frame& frame) override;
  void FillBlack(const Rect& area) override;

 private:
  HDC Dc();

  PreviewWindow& window_;
  HDC paintDc_;
  std::optional<PreviewDc> frameDc_;
};

class PreviewWindow {
 public:
  PreviewWindow(HWND parent, int width, int height) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = &PreviewWindow::WindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;  // the show paints every pixel
    wc.lpszClassName = kPreviewClass;
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, kPreviewClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, width, height,
                              parent, nullptr, wc.hInstance, this);
  }
  ~PreviewWindow() {
    if (window_) {
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
      DestroyWindow(window_);
    }
  }
  PreviewWindow(const PreviewWindow&) = delete;
  PreviewWindow& operator=(const PreviewWindow&) = delete;

  HWND Handle() const { return window_; }
  // The session a repaint asks for the pictures (none: nothing to paint).
  void SetSession(ShowSession* session) { session_ = session; }

  // The picture pixels `part`, each a factor x factor block from the
  // window's origin, as far as they fall into what `dc` lets be drawn.
  void CopyEnlarged(HDC dc, const Bitmap& picture, const Rect& part, int factor) {
    copy_.Copy(dc, picture, part, factor, POINT{0, 0});
  }

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<PreviewWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT:
        if (self) {
          self->Paint(window);
          return 0;
        }
        break;
      case WM_DESTROY:
        // Settings ends a preview by closing its child (the default closing
        // destroys it); so does the area going.
        if (self) self->window_ = nullptr;
        return 0;
      default:
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  }

  void Paint(HWND window) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (dc && session_ && !RunningOnWine()) {
      PreviewFrames frames(*this, dc);
      session_->Repaint(frames);
    }
    EndPaint(window, &ps);
    if (session_ && RunningOnWine()) {
      PreviewFrames frames(*this);
      session_->Repaint(frames);
    }
  }

  HWND window_ = nullptr;
  ShowSession* session_ = nullptr;
  EnlargedCopy copy_;
};

HDC PreviewFrames::Dc() {
  if (paintDc_) return paintDc_;
  if (!window_.Handle()) return nullptr;
  if (!frameDc_) frameDc_.emplace(window_.Handle());
  return frameDc_->get();
}

void PreviewFrames::Present(const Stage::Frame& frame) {
  if (HDC dc = Dc()) window_.CopyEnlarged(dc, *frame.picture, frame.changed, frame.factor);
}

void PreviewFrames::FillBlack(const Rect& area) {
  if (HDC dc = Dc()) {
    const RECT r = {area.left, area.top, area.right, area.bottom};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
}

bool StillWanted(HWND parent, const PreviewWindow& preview) {
  return preview.Handle() != nullptr && IsWindow(parent) && IsWindowVisible(parent);
}

// The preview area as the session takes it: the parent's client area (from
// 0, 0, as the child covers it) on the display the child is on.
ShowScreen AreaScreen(HWND child, int width, int height) {
  const DisplayTiming timing = QueryDisplayTiming(child);
  return ShowScreen{{MonitorArea{Rect{0, 0, width, height}, true}}, Rect{0, 0, width, height}, timing.rate,
                    timing.vblank};
}

// The preview's frame loop on its session: the steps due by the clock, then
// one copy of what changed, on the frame grid of the display's exact rate
// (locked to the vertical blank where the compositor tells it); between
// frames the thread waits for its messages and a timer, so a closed child
// ends it at once. A host that resizes its area (a dialog laid out anew on
// a monitor of another DPI) gets the child resized to it and the show laid
// out anew.
void RunPreviewFrames(HWND parent, PreviewWindow& preview, int width, int height) {
  FrameTimer timer;
  ShowSession session(SaverSettings{}, SessionSeed::FromClock(), AreaScreen(preview.Handle(), width, height),
                      ShowKind::Preview);
  preview.SetSession(&session);
  struct Forget {
    PreviewWindow& preview;
    ~Forget() { preview.SetSession(nullptr); }
  } forget{preview};
  session.Start(MonotonicMicros());
  while (true) {
    ProcessPendingMessages();
    if (!StillWanted(parent, preview)) return;
    RECT client;
    if (GetClientRect(parent, &client) && client.right > 0 && client.bottom > 0 &&
        (client.right != width || client.bottom != height)) {
      width = client.right;
      height = client.bottom;
      SetWindowPos(preview.Handle(), nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
      session.Reshape(AreaScreen(preview.Handle(), width, height), MonotonicMicros());
    }
    Micros wake;
    {
      PreviewFrames frames(preview);
      wake = session.Wake(MonotonicMicros(), frames);
    }
    if (session.Stopped()) return;
    timer.WaitForFrameOrMessage(wake == FrameDriver::kNever ? FrameTimer::kForever : wake - MonotonicMicros());
  }
}

void DrawPreview(uint32_t parentHandle) {
  HWND parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(parentHandle));
  if (!WaitUntilVisible(parent)) return;
  AdoptDpiAwarenessOf(parent);
  RECT client;
  if (!GetClientRect(parent, &client)) return;
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;
  PreviewWindow preview(parent, width, height);
  if (!preview.Handle()) return;
  RunPreviewFrames(parent, preview, width, height);
}

}  // namespace

void RunPreview(uint32_t parentHandle) {
  // The preview reports nothing to anybody: a picture that cannot be loaded
  // or a system without a timer just ends it.
  try {
    DrawPreview(parentHandle);
  } catch (const std::exception&) {
  }
}

}  // namespace kv
