// Draws the same sequence of canvas operations on a real window through
// GdiCanvas and on a bitmap through MemoryCanvas, reads the window's pixels
// back and prints every difference. Stretched copies may resample
// differently: there a pixel passes when it equals the source pixel that the
// in-memory canvas samples for it or one of that pixel's eight neighbours in
// the source. Exit code 0 when everything
// matches (and no GDI object is left), 1 otherwise.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "common/win32/Gdi.h"
#include "saver/graphics/MemoryCanvas.h"
#include "saver/graphics/PngDecoder.h"
#include "saver/graphics/win32/GdiCanvas.h"
#include "tests/common/PngFixtures.h"

namespace {

constexpr int kWidth = 160, kHeight = 100;

kv::Bitmap TestPicture(uint32_t width, uint32_t height) {
  kvtest::IndexedImage im;
  im.width = width;
  im.height = height;
  im.depth = 4;
  im.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF, 0xFFFFFF,
                0x804020, 0x208040, 0x402080, 0x808080, 0xC0C0C0, 0x400000, 0x004000, 0x000040};
  im.indices = kvtest::PatternIndices(width, height, 16, 3);
  im.gamma = 45455;
  const kvtest::Bytes png = kvtest::IndexedPng(im);
  return kv::DecodePng(png.data(), png.size());
}

// One step of the sequence, drawn the same way on either canvas.
using Step = std::function<void(kv::Canvas&)>;

struct Stretched {
  kv::Rect dest;
  const kv::Bitmap* src;
};

std::vector<Step> Sequence(const kv::Bitmap& picture, const kv::Bitmap& tall, std::vector<Stretched>& stretched) {
  std::vector<Step> steps;
  steps.push_back([](kv::Canvas& c) {
    c.SetBrushColor(kv::kBlack);
    c.FillRect(c.ClipRect());
  });
  steps.push_back([&](kv::Canvas& c) {
    const kv::PaletteToken before = c.SelectBackgroundPalette(picture);
    c.CopyBitmap(4, 4, picture);
    c.CopyBitmapPart(40, 4, 20, 20, picture, 10, 6);   // runs beyond the source: black there
    c.CopyBitmapPart(150, 30, 24, 16, picture, 0, 0);  // runs beyond the window
    c.CopyBitmap(-5, 80, picture);                     // and beyond its left edge
    c.RestoreBackgroundPalette(before);
  });
  steps.push_back([](kv::Canvas& c) {
    c.SetBrushColor(kv::Rgb(30, 60, 200));
    c.FillRect(kv::Rect{70, 4, 90, 14});
    c.SetPenColor(kv::Rgb(250, 250, 0));
    c.SetBrushColor(kv::PaletteRgb(0, 128, 64));
    c.Rectangle(kv::Rect{92, 4, 110, 16});
    c.SetPixel(112, 4, kv::Rgb(255, 255, 255));
    c.SetPixel(113, 5, kv::PaletteRgb(255, 0, 0));
    c.SetPixel(200, 5, kv::Rgb(255, 255, 255));  // outside: nothing
  });
  steps.push_back([](kv::Canvas& c) {
    c.SetPenColor(kv::Rgb(200, 200, 200));
    c.MoveTo(4, 30);
    c.LineTo(60, 30);  // a rail
    c.SetPenColor(kv::PaletteRgb(90, 90, 90));
    c.MoveTo(4, 33);
    c.LineTo(60, 33);
    c.LineTo(60, 45);  // continues from the last end point
    c.SetPenColor(kv::Rgb(255, 128, 0));
    c.MoveTo(62, 30);
    c.LineTo(72, 40);  // 45 degrees
    c.MoveTo(155, 60);
    c.LineTo(170, 60);  // into the edge
  });
  // Scroll a band a few pixels each way, once partly outside the window.
  steps.push_back([&](kv::Canvas& c) {
    for (int i = 0; i < 3; ++i) c.ScrollHorizontally(kv::Rect{0, 4, kWidth, 24}, 1);
    c.ScrollHorizontally(kv::Rect{20, 26, 80, 36}, -1);
    c.ScrollHorizontally(kv::Rect{-10, 78, 100, 96}, 1);
    c.ScrollHorizontally(kv::Rect{140, 28, 175, 50}, -1);
  });
  steps.push_back([&](kv::Canvas& c) {
    const kv::PaletteToken before = c.SelectBackgroundPalette(tall);
    c.StretchBitmap(kv::Rect{100, 40, 148, 72}, picture);  // twice the size
    c.StretchBitmap(kv::Rect{76, 50, 93, 61}, picture);    // shrunk
    c.StretchBitmap(kv::Rect{20, 50, 32, 74}, tall);       // thin and tall
    c.RestoreBackgroundPalette(before);
  });
  stretched = {{{100, 40, 148, 72}, &picture}, {{76, 50, 93, 61}, &picture}, {{20, 50, 32, 74}, &tall}};
  return steps;
}

LRESULT CALLBACK WindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    BeginPaint(w, &ps);  // the drawing is ours; painting only validates
    EndPaint(w, &ps);
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

void PumpMessages(int milliseconds) {
  const DWORD end = GetTickCount() + milliseconds;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(10);
  } while (GetTickCount() < end);
}

// The window's client area as 0x00RRGGBB pixels.
std::vector<uint32_t> ReadWindow(HWND window) {
  HDC dc = GetDC(window);
  HDC memory = CreateCompatibleDC(dc);
  const BITMAPINFO info = kv::TopDownDib32(kWidth, kHeight);
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(memory, section);
  BitBlt(memory, 0, 0, kWidth, kHeight, dc, 0, 0, SRCCOPY);
  GdiFlush();
  std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + kWidth * kHeight);
  for (uint32_t& p : pixels) p &= 0x00FFFFFF;
  SelectObject(memory, old);
  DeleteObject(section);
  DeleteDC(memory);
  ReleaseDC(window, dc);
  return pixels;
}

bool Inside(const kv::Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

int wmain() {
  kv::InstallPaletteDeviceProbe();
  const kv::Bitmap picture = TestPicture(24, 16);
  const kv::Bitmap tall = TestPicture(5, 9);
  std::vector<Stretched> stretched;
  const std::vector<Step> steps = Sequence(picture, tall, stretched);

  WNDCLASSW wc = {};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = L"KvCanvasCompare";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"canvas compare", WS_POPUP | WS_VISIBLE, 0, 0,
                                kWidth, kHeight, nullptr, nullptr, wc.hInstance, nullptr);
  if (!window) {
    std::printf("cannot create the window\n");
    return 1;
  }
  PumpMessages(300);

  int objectsDuring = 0;
  {
    kv::GdiCanvas gdi(window);
    const kv::Rect clip = gdi.ClipRect();
    if (clip.Width() != kWidth || clip.Height() != kHeight) {
      std::printf("clip rect %d x %d, expected the client area %d x %d\n", clip.Width(), clip.Height(), kWidth, kHeight);
      return 1;
    }
    // As the saver does: a DC per tick, attached for the tick and released
    // after it; every other step draws with no DC attached.
    for (size_t i = 0; i < steps.size(); ++i) {
      if (i % 2 == 0) {
        HDC dc = GetDC(window);
        gdi.Attach(dc);
        steps[i](gdi);
        gdi.Detach();
        ReleaseDC(window, dc);
      } else {
        steps[i](gdi);
      }
    }
    objectsDuring = kv::GdiObjectsAlive();
  }
  const int objectsAfter = kv::GdiObjectsAlive();
  const std::vector<uint32_t> onScreen = ReadWindow(window);

  kv::Bitmap memory(kWidth, kHeight, kv::Rgb(1, 2, 3));
  kv::MemoryCanvas mem(memory);
  for (const Step& step : steps) step(mem);

  int differences = 0, stretchedExact = 0, stretchedBeyond = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const uint32_t got = onScreen[y * kWidth + x], want = memory.Pixel(x, y);
      if (got == want) continue;
      const Stretched* area = nullptr;
      for (const Stretched& s : stretched)
        if (Inside(s.dest, x, y)) area = &s;
      if (area) {
        ++stretchedExact;
        const kv::Bitmap& src = *area->src;
        const kv::Rect& d = area->dest;
        // The source pixel the in-memory canvas samples (at the centre of the destination pixel).
        const int sx = (2 * (x - d.left) + 1) * src.Width() / (2 * d.Width());
        const int sy = (2 * (y - d.top) + 1) * src.Height() / (2 * d.Height());
        bool closeBy = false;
        for (int ey = -1; ey <= 1; ++ey)
          for (int ex = -1; ex <= 1; ++ex)
            if (sx + ex >= 0 && sx + ex < src.Width() && sy + ey >= 0 && sy + ey < src.Height() &&
                src.Pixel(sx + ex, sy + ey) == got)
              closeBy = true;
        if (closeBy) continue;
        ++stretchedBeyond;
      } else {
        ++differences;
      }
      if (differences + stretchedBeyond <= 30)
        std::printf("differs at %d,%d: gdi %06X memory %06X%s\n", x, y, got, want, area ? " (stretched)" : "");
    }
  }
  std::printf("pixels compared: %d\n", kWidth * kHeight);
  std::printf("differences outside stretched copies: %d\n", differences);
  std::printf("stretched copies: %d pixels differ, %d beyond a neighbouring source pixel\n", stretchedExact, stretchedBeyond);
  std::printf("gdi objects alive: %d while drawing, %d after\n", objectsDuring, objectsAfter);
  DestroyWindow(window);
  return (differences == 0 && stretchedBeyond == 0 && objectsAfter == 0 && objectsDuring > 0) ? 0 : 1;
}
