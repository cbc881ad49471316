// Preview in Screen Saver Settings (/p HWND): as Windows expects of a saver,
// a child window of the given preview area covers its whole client area and
// shows the preview show (kv::PreviewShow) in it. The preview ends within a
// frame when that child is closed or destroyed (Settings closes it before it
// starts the next saver), when the area goes or when it is hidden.
#include <windows.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "common/win32/Gdi.h"
#include "saver/base/Bitmap.h"
#include "saver/graphics/EnlargePixels.h"
#include "saver/run/FrameGrid.h"
#include "saver/run/PreviewShow.h"
#include "saver/run/StepPacer.h"
#include "saver/run/win32/DisplayTiming.h"
#include "saver/run/win32/FrameTimer.h"
#include "saver/run/win32/RunModes.h"

namespace kv {
namespace {

// A handle that names no window can never become visible: give up after this.
constexpr DWORD kMaxWaitForNoWindow = 10000;
constexpr wchar_t kPreviewClass[] = L"KestranoPreview";
// What one strip of enlarged pixels may hold: the copy of a huge area goes
// in pieces of at most 1 MB.
constexpr size_t kMaxStripPixels = 256 * 1024;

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

// Wine 8 shows nothing that a process draws into its own child of another
// process's window (the drawing goes to a surface nobody shows); there the
// preview draws through the top-level window's device context at the
// child's place, which Wine puts on the screen.
bool RunningOnWine() {
  static const bool wine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
  }();
  return wine;
}

// A device context for drawing into the preview child in its own
// coordinates: the child's own, or on Wine the top-level window's, moved and
// clipped to the child.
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

class PreviewWindow {
 public:
  PreviewWindow(HWND parent, int width, int height) : show_(width, height) {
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
  PreviewShow& Show() { return show_; }

  // Copies the picture pixels `part` to the window, enlarged, as far as the
  // window is visible at all.
  void Present(const Rect& part) {
    if (!window_ || part.Empty()) return;
    const PreviewDc dc(window_);
    if (!dc.get()) return;
    RECT clip;
    const int region = GetClipBox(dc.get(), &clip);
    if (region != NULLREGION && region != ERROR)
      CopyEnlarged(dc.get(), part, Rect{clip.left, clip.top, clip.right, clip.bottom});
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
    Rect area{ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right, ps.rcPaint.bottom};
    if (dc && !RunningOnWine()) PaintArea(dc, area);
    EndPaint(window, &ps);
    if (RunningOnWine()) {
      const PreviewDc wineDc(window);
      if (wineDc.get()) PaintArea(wineDc.get(), area);
    }
  }

  void PaintArea(HDC dc, Rect area) {
    RECT clip;
    if (GetClipBox(dc, &clip) != ERROR) area = Intersection(area, Rect{clip.left, clip.top, clip.right, clip.bottom});
    const int f = show_.Factor();
    const Rect part{area.left / f, area.top / f, (area.right + f - 1) / f, (area.bottom + f - 1) / f};
    CopyEnlarged(dc, part, area);
  }

  // The picture pixels `part`, each a factor x factor block, as far as they
  // fall into `visible` (client coordinates); in strips, so that even a huge
  // area needs no buffer of its size.
  void CopyEnlarged(HDC dc, const Rect& part, const Rect& visible) {
    const Bitmap& picture = show_.Picture();
    const int f = show_.Factor();
    const Rect seen{visible.left / f, visible.top / f, (visible.right + f - 1) / f, (visible.bottom + f - 1) / f};
    const Rect r = Intersection(Intersection(part, seen), Rect{0, 0, picture.Width(), picture.Height()});
    if (r.Empty()) return;
    const size_t rowPixels = static_cast<size_t>(r.Width()) * f * f;
    const int stripRows = static_cast<int>(std::max<size_t>(1, kMaxStripPixels / rowPixels));
    const int w = r.Width() * f;
    for (int top = r.top; top < r.bottom; top += stripRows) {
      const int rows = std::min(stripRows, r.bottom - top);
      if (f == 1) {
        BITMAPINFO info = TopDownDib32(picture.Width(), rows);
        SetDIBitsToDevice(dc, r.left, top, r.Width(), rows, r.left, 0, 0, rows, picture.Row(top), &info,
                          DIB_RGB_COLORS);
        continue;
      }
      strip_.SetSize(r.Width(), rows);
      for (int row = 0; row < rows; ++row)
        std::copy_n(picture.Row(top + row) + r.left, r.Width(), strip_.Row(row));
      enlarged_.resize(static_cast<size_t>(w) * rows * f);
      EnlargePixels(strip_, Rect{0, 0, r.Width(), rows}, f, enlarged_.data(), static_cast<size_t>(w));
      BITMAPINFO info = TopDownDib32(w, rows * f);
      SetDIBitsToDevice(dc, r.left * f, top * f, w, rows * f, 0, 0, 0, rows * f, enlarged_.data(), &info,
                        DIB_RGB_COLORS);
    }
  }

  HWND window_ = nullptr;
  PreviewShow show_;
  Bitmap strip_;
  std::vector<uint32_t> enlarged_;
};

bool StillWanted(HWND parent, const PreviewWindow& preview) {
  return preview.Handle() != nullptr && IsWindow(parent) && IsWindowVisible(parent);
}

// The preview's frame loop: every step that is due by the clock (the
// core's StepPacer), then one copy of what changed, on the frame grid of the
// display's exact rate (the frame driver's FrameGrid, locked to the vertical
// blank where the compositor tells it); between frames the thread waits for
// its messages and a timer, so a closed child ends it at once. (The frame
// driver itself runs the shows of a screen layout; the preview's one small
// show is not one of those.)
void RunPreviewFrames(HWND parent, PreviewWindow& preview) {
  FrameTimer timer;
  const DisplayTiming timing = QueryDisplayTiming(preview.Handle());
  const Micros start = MonotonicMicros();
  const FrameGrid grid(timing.rate, timing.vblank.value_or(start));
  StepPacer pacer;
  pacer.Start(start, PreviewShow::kStepMs);
  Micros nextFrame = start;
  while (true) {
    ProcessPendingMessages();
    if (!StillWanted(parent, preview)) return;
    const Micros now = MonotonicMicros();
    if (now >= nextFrame) {
      pacer.RunDue(now, [&preview] { return preview.Show().Step(); });
      preview.Present(preview.Show().TakeChanged());
      nextFrame = grid.NextAfter(now);
    }
    timer.WaitForFrameOrMessage(nextFrame - MonotonicMicros());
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
  RunPreviewFrames(parent, preview);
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
