// Preview in the Display control panel: a small train drives through the
// panel's preview window, one pixel per frame, again and again, until the
// window is hidden or destroyed. No window of our own and no settings.
#include <windows.h>

#include <exception>

#include "common/win32/Gdi.h"
#include "saver/base/Bitmap.h"
#include "saver/base/Random.h"
#include "saver/graphics/MemoryCanvas.h"
#include "saver/graphics/Pictures.h"
#include "saver/run/win32/RunModes.h"

namespace kv {
namespace {

// A handle that names no window can never become visible: give up after this.
constexpr DWORD kMaxWaitForNoWindow = 10000;
constexpr DWORD kFramePause = 8;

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

struct Mover {
  Bitmap picture;
  bool right = false;
  int x = 0;
  int y = 0;
};

// A random preview picture (51, 53, 55 to the left; 52, 54, 56 to the
// right) placed just outside the window on the side it comes in from.
void ChoosePicture(Mover& mover, int width, int height) {
  mover.right = RandomReal() < 0.5;
  const int number = 51 + 2 * static_cast<int>(Random(3)) + (mover.right ? 1 : 0);
  LoadPicture(mover.picture, number);
  const int pw = mover.picture.Width();
  const int ph = mover.picture.Height();
  mover.x = mover.right ? -(pw + 50) : width + 51;
  const int rows = height + 1 - ph;
  mover.y = rows > 0 ? static_cast<int>(Random(static_cast<uint32_t>(rows))) : 0;
}

void DrawPreview(uint32_t parentHandle) {
  HWND parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(parentHandle));
  if (!WaitUntilVisible(parent)) return;

  RECT r;
  if (!GetWindowRect(parent, &r)) return;
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  if (width <= 0 || height <= 0) return;

  const Bitmap background(width + 1, height + 1, kBlack);
  Bitmap frame(width + 1, height + 1, kBlack);
  MemoryCanvas composer(frame);
  const BITMAPINFO info = TopDownDib32(frame.Width(), frame.Height());

  Mover mover;
  ChoosePicture(mover, width, height);
  while (IsWindowVisible(parent)) {
    // Composed off-screen, then put into the window in one copy.
    composer.CopyBitmap(0, 0, background);
    composer.CopyBitmap(mover.x, mover.y, mover.picture);
    if (HDC dc = GetDC(parent)) {
      SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, frame.Height(), frame.Pixels().data(), &info,
                        DIB_RGB_COLORS);
      ReleaseDC(parent, dc);
    }
    Sleep(kFramePause);
    ProcessPendingMessages();
    const bool leftTheWindow = mover.right ? mover.x == width + 1 : mover.x == -mover.picture.Width();
    if (leftTheWindow) ChoosePicture(mover, width, height);
    mover.x += mover.right ? 1 : -1;
  }
}

}  // namespace

void RunPreview(uint32_t parentHandle) {
  // The preview reports nothing to anybody: a picture that cannot be loaded
  // just ends it.
  try {
    DrawPreview(parentHandle);
  } catch (const std::exception&) {
  }
}

}  // namespace kv
